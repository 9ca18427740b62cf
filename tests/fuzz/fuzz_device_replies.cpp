// libFuzzer harness: the two service replies of the device road. Input: one
// byte choosing the reader (even: the device list, odd: the connect
// information), then the reply body.
#include "device/ConnectInfo.h"
#include "device/poll/DeviceListReply.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace {

// Refused input is logged; the log of every run would only slow the harness.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto previous = qInstallMessageHandler(quiet);
    (void)previous;
    if (size < 1 || size > 1024 * 1024)
        return 0;
    const QByteArray body(reinterpret_cast<const char*>(data + 1), int(size - 1));
    if (data[0] % 2 == 0) {
        QList<UpdateDevInfo> records;
        (void)parseDeviceList(QString::fromUtf8(body), records);
    } else {
        QString connectText;
        (void)Device::parseConnectInfo(body, connectText);
    }
    return 0;
}
