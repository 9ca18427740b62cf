// libFuzzer harness: any bytes as a hand-over datagram; what it reads as
// "SHOW" is written back and must read the same.
#include "mainwindow/HandOverDatagram.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Refused input is logged; the log of every run would only slow the harness.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto previous = qInstallMessageHandler(quiet);
    (void)previous;
    const HandOverDatagram datagram =
        HandOverDatagram::parse(QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    if (datagram.kind == HandOverDatagram::Show) {
        const HandOverDatagram back =
            HandOverDatagram::parse(HandOverDatagram::showText(datagram.geometry, datagram.maximised));
        if (back.kind != HandOverDatagram::Show || back.geometry != datagram.geometry ||
            back.maximised != datagram.maximised)
            std::abort();
    }
    return 0;
}
