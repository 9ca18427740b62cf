#include "device/ConnectInfo.h"

#include "foundation/CloudApi.h"
#include "foundation/SessionGlobals.h"
#include "foundation/SharedConstants.h"

#include <QDebug>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

namespace Device {

namespace {

// A connect-information reply is a few hundred bytes.
constexpr int maxReplyBytes = 1024 * 1024;

struct BoundedBuffer {
    QByteArray bytes;
};

std::size_t writeBounded(char* data, std::size_t size, std::size_t count, void* userData)
{
    auto* buffer = static_cast<BoundedBuffer*>(userData);
    const std::size_t bytes = size * count;
    if (buffer->bytes.size() + qint64(bytes) > maxReplyBytes)
        return 0;
    return curlWriteToString(data, size, count, &buffer->bytes);
}

bool isHost(const QString& text)
{
    if (!QHostAddress(text).isNull())
        return true;
    static const QRegularExpression hostName(
        QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9.-]{0,251}[A-Za-z0-9])?$"));
    return hostName.match(text).hasMatch();
}

int portOf(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        return number == double(int(number)) ? int(number) : 0;
    }
    if (value.isString()) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
        const QString text = value.toString();
        return digits.match(text).hasMatch() ? text.toInt() : 0;
    }
    return 0;
}

} // namespace

QString httpGetCurl(const QString& url, int timeoutMs)
{
    ensureCurlInitialised();
    CURL* curl = curl_easy_init();
    if (!curl)
        return QString();
    const QByteArray urlBytes = url.toUtf8();
    BoundedBuffer buffer;
    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBounded);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &buffer);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const CURLcode result = curl_easy_perform(curl);
    // The address carries the server token: only curl's text goes to the log.
    if (result != CURLE_OK)
        qDebug().noquote().nospace() << "curl_easy_perform() failed: " << curl_easy_strerror(result) << '\n';
    curl_easy_cleanup(curl);
    return QString::fromUtf8(buffer.bytes);
}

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
    if (!isHost(controlIp) || controlPort < 1 || controlPort > 65535)
        return false;
    connectText = instanceCode + QLatin1Char(',') + controlIp + QLatin1Char(',') +
                  QString::number(controlPort) + QLatin1Char(',') + sessionId;
    return true;
}

bool getPhoneConnectInfo(const QString& serverToken, QString& connectText)
{
    const QString uuid = userInfo.get().UUID;
    const QString url = cloudApiBaseUrl() + QStringLiteral("/api/pulvane/getPhoneConnectInfo?serverToken=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(serverToken)) + QStringLiteral("&uuid=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(uuid));
    const QString body = httpGetCurl(url, 3000);
    return parseConnectInfo(body.toUtf8(), connectText);
}

bool reportScreenCast(std::mutex* mutex, const QString& deviceId, QString& result, bool withType)
{
    QMap<QString, QString> form;
    form.insert(QStringLiteral("device_id"), deviceId);
    if (withType)
        form.insert(QStringLiteral("type"), QStringLiteral("1"));
    QJsonDocument reply;
    QString message;
    if (!requestCloudApi(mutex, QStringLiteral("/api/user/DeviceScreenCast"), &form, &reply, &message)) {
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
