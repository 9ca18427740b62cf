// The fetch of the service's device list and the group-name lookup.
#include "device/poll/ScanThread.h"

#include "device/poll/DeviceListReply.h"

#include "foundation/CloudApi.h"
#include "foundation/CurlBounds.h"
#include "foundation/SessionGlobals.h"
#include "foundation/SharedConstants.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSettings>
#include <QUrl>

#include <curl/curl.h>

namespace {

// Scans can run on the poll thread or the GUI thread, so the kept reply is touched only under this
// mutex.
QMutex lastReplyMutex;
// The last valid list reply, used again when the service cannot be reached.
QString& lastDeviceListReply()
{
    static QString reply;
    return reply;
}

} // namespace

QString ScanThread::httpPostCurl(const QString& url, const QString& body, int timeoutMs)
{
    ensureCurlInitialised();
    CURL* curl = curl_easy_init();
    if (!curl)
        return QString();
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray bodyBytes = body.toUtf8();
    QByteArray reply;
    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(bodyBytes.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, bodyBytes.constData());
    // A device list past the reply cap is no device list.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, curlWriteToString);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    applyTransferBounds(curl);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK) {
        qDebug().noquote().nospace() << "curl_easy_perform() failed: " << curl_easy_strerror(result) << '\n';
        return QString();
    }
    // An error page is no reply of the service.
    if (status < 200 || status > 299) {
        qDebug().noquote().nospace() << "httpPostCurl: HTTP " << status << '\n';
        return QString();
    }
    return QString::fromUtf8(reply);
}

// Tries three times without a pause, so an unreachable service can hold the thread for about 9
// seconds. True also covers a list parsed from the kept reply, so callers can't tell a fresh list
// from an old one.
bool ScanThread::fetchCloudDevices(QList<UpdateDevInfo>& out)
{
    out.clear();
    const QString url = cloudApiBaseUrl() + QStringLiteral("/api/user/GetDevicesList");
    // Encoding keeps characters such as "&" or "+" in the token from being read as form syntax.
    const QString body =
        QStringLiteral("token=") + QString::fromLatin1(QUrl::toPercentEncoding(sessionToken.get()));

    QString reply;
    bool valid = false;
    for (int attempt = 0; attempt < 3 && !valid; ++attempt) {
        reply = httpPostCurl(url, body, 3000);
        valid = parseDeviceList(reply, out);
    }
    // Locked only after the network tries, so a slow service doesn't hold the mutex.
    QMutexLocker lock(&lastReplyMutex);
    if (valid) {
        lastDeviceListReply() = reply;
        return true;
    }
    // Before the first valid reply the kept text is empty, which parses as no list and leaves out
    // empty.
    if (!parseDeviceList(lastDeviceListReply(), out)) {
        qCritical().noquote().nospace() << "GetDevicesList: no device list from the service" << '\n';
        return false;
    }
    qCritical().noquote().nospace() << "GetDevicesList: no reply, using the last device list" << '\n';
    return true;
}

// Searches the groups array in order and returns the first match, or an empty name when the id
// isn't listed.
QString ScanThread::getGroupName(int id)
{
    // The relative file name is resolved against the process's working directory.
    QSettings settings(QStringLiteral("set_cloud.ini"), QSettings::IniFormat);
    const int count = settings.beginReadArray(QStringLiteral("groups"));
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        if (settings.value(QStringLiteral("id"), 0).toInt() == id)
            return settings.value(QStringLiteral("name")).toString();
    }
    settings.endArray();
    return QString();
}
