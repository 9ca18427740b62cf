// libFuzzer harness: the judging of a web-API reply and the records read from
// its "data" (user and software information). Input: two bytes of HTTP status (big-endian, 0 for a failed
// transfer), then the body.
#include "cloud/AccountInfo.h"
#include "foundation/CloudApi.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > size_t(maxReplyBytes))
        return 0;
    const long status = long(data[0] << 8 | data[1]) % 600;
    const QByteArray body(reinterpret_cast<const char*>(data + 2), int(size - 2));
    QJsonDocument reply;
    QString message;
    if (!judgeCloudReply(status != 0, status, body, &reply, &message)) {
        (void)clipReplyText(message);
        return 0;
    }
    const QJsonValue payload = reply.object().value(QStringLiteral("data"));
    (void)userInfoFromData(payload.toObject());
    (void)softwareInfoFromData(payload.toObject());
    return 0;
}
