#include "device/ConnectInfo.h"

#include "foundation/CloudApi.h"
#include "foundation/HttpTransport.h"
#include "foundation/SessionGlobals.h"
#include "foundation/SharedConstants.h"
#include "foundation/WireRange.h"

#include <QDebug>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QUrl>

namespace Device {

namespace {

bool isHost(const QString& text)
{
    // Literal addresses are tried first, because the colons of an IPv6 address would fail the name
    // pattern below.
    if (!QHostAddress(text).isNull())
        return true;
    static const QRegularExpression hostName(
        QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9.-]{0,251}[A-Za-z0-9])?$"));
    return hostName.match(text).hasMatch();
}

// 0 for a port that is missing, no whole number, or outside 1..65535.
int portOf(const QJsonValue& value)
{
    if (value.isString()) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
        if (!digits.match(value.toString()).hasMatch())
            return 0;
    }
    return int(wire::wholeNumber(value, wire::minPort, wire::maxPort).value_or(0));
}

} // namespace

bool parseConnectInfo(const QByteArray& reply, QString& connectText)
{
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    if (!document.isObject())
        return false;
    QJsonObject info = document.object();
    const QJsonValue data = info.value(QStringLiteral("data"));
    if (data.isObject())
        info = data.toObject();
    const QString sessionId = info.value(QStringLiteral("sessionId")).toString();
    const QString instanceCode = info.value(QStringLiteral("instanceCode")).toString();
    const QString controlIp = info.value(QStringLiteral("controlIp")).toString();
    const int controlPort = portOf(info.value(QStringLiteral("controlPort")));
    if (sessionId.isEmpty() || instanceCode.isEmpty() || controlIp.isEmpty())
        return false;
    // The connect text is split at commas: a value holding one would shift the others.
    if (sessionId.contains(QLatin1Char(',')) || instanceCode.contains(QLatin1Char(',')))
        return false;
    if (!isHost(controlIp))
        return false;
    if (controlPort == 0) {
        // The value itself is no secret; cut short all the same.
        const QJsonValue port = info.value(QStringLiteral("controlPort"));
        qDebug().noquote().nospace()
            << "getPhoneConnectInfo: refused a reply whose controlPort is no port (1-65535): "
            << (port.isString() ? port.toString().left(32) : QString::number(port.toDouble(), 'g', 17))
            << '\n';
        return false;
    }
    connectText = instanceCode + QLatin1Char(',') + controlIp + QLatin1Char(',') +
                  QString::number(controlPort) + QLatin1Char(',') + sessionId;
    return true;
}

bool getPhoneConnectInfo(const QString& serverToken, QString& connectText, bool* answered)
{
    const QString uuid = userInfo.get().UUID;
    const QString url = cloudApiBaseUrl() + QStringLiteral("/api/pulvane/getPhoneConnectInfo?serverToken=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(serverToken)) + QStringLiteral("&uuid=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(uuid));
    const QString body = httpGetCurl(url, 3000, answered);
    return parseConnectInfo(body.toUtf8(), connectText);
}

bool reportScreenCast(std::mutex* mutex, const QString& deviceId, QString& result, bool withType,
                      bool* answered)
{
    QMap<QString, QString> form;
    form.insert(QStringLiteral("device_id"), deviceId);
    if (withType)
        form.insert(QStringLiteral("type"), QStringLiteral("1"));
    QJsonDocument reply;
    QString message;
    const bool ok =
        requestCloudApi(mutex, QStringLiteral("/api/user/DeviceScreenCast"), &form, &reply, &message);
    if (answered)
        *answered = reply.isObject();
    if (!ok) {
        result = message;
        return false;
    }
    message = reply.object().value(QStringLiteral("message")).toString();
    if (!message.isEmpty()) {
        result = message;
        return false;
    }
    result = reply.object().value(QStringLiteral("data")).toArray().at(0).toString();
    return true;
}

} // namespace Device
