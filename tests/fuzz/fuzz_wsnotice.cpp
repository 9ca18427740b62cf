// libFuzzer harness: any bytes as a text message of the WebSocket notice
// listener (GPS test, literal decoding, cleaning, the bounded log line).
#include "cloud/WSNotice.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_wsnotice";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static const auto previous = qInstallMessageHandler(quiet);
    (void)previous;
    WSNotice::instance()->processMessage(
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    // The listener's signals go out once the handler has returned.
    QCoreApplication::sendPostedEvents();
    return 0;
}
