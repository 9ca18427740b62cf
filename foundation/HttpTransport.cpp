#include "foundation/HttpTransport.h"

#include "foundation/CloudApi.h"
#include "foundation/CurlBounds.h"
#include "foundation/ResponsiveWait.h"

#include <QDebug>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

// An address fit for the log: the query (which may carry tokens) is cut off.
QString loggableAddress(const QString& url)
{
    const int query = url.indexOf(QLatin1Char('?'));
    return query < 0 ? url : url.left(query);
}

} // namespace

QString httpGetCurl(const QString& url, int timeoutMs, bool* answered)
{
    if (answered)
        *answered = false;
    ensureCurlInitialised();
    CURL* curl = curl_easy_init();
    if (!curl)
        return QString();
    const QByteArray address = url.toUtf8();
    QByteArray body;
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, curlWriteToString);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    applyTransferBounds(curl);
    CURLcode result = CURLE_FAILED_INIT;
    long status = 0;
    runWhileEventsFlow([&] {
        result = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    });
    curl_easy_cleanup(curl);
    if (answered)
        *answered = result == CURLE_OK || replyWasTooLarge(result);
    // The query is not logged: it may carry the session token.
    if (result != CURLE_OK) {
        qDebug().noquote().nospace() << "curl_easy_perform() failed: "
                                     << (replyWasTooLarge(result)
                                             ? replyTooLargeMessage()
                                             : QString::fromUtf8(curl_easy_strerror(result)))
                                     << '\n';
        return QString();
    }
    // An error status is a failure whatever its body says.
    if (status < 200 || status > 299) {
        qDebug().noquote().nospace() << "GET " << loggableAddress(url) << " answered HTTP " << status << '\n';
        return QString();
    }
    return QString::fromUtf8(body);
}

QString httpPostForm(const QString& url, const QString& body, int timeoutMs)
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = manager.post(request, body.toUtf8());

    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    bool tooLarge = false;
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // total is -1 while the length is unknown, so the received count is tested too. A declared
    // length above the cap ends the wait before the body has arrived; a body of exactly
    // maxReplyBytes still passes.
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        if (received > maxReplyBytes || total > maxReplyBytes) {
            tooLarge = true;
            loop.quit();
        }
    });
    // The timer runs from here to the end of the exchange and is not restarted by progress, so a
    // slow but steady reply is cut off as well.
    timeout.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec();

    QString failure;
    if (tooLarge)
        failure = replyTooLargeMessage();
    else if (!reply->isFinished())
        failure = QStringLiteral("no reply within %1 ms").arg(timeoutMs);
    // Without a status line the attribute is invalid and converts to 0, and only then is Qt's own
    // error text used. Qt reports 4xx and 5xx as errors too, but those are logged by number, such
    // as "HTTP 404".
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (failure.isEmpty() && reply->error() != QNetworkReply::NoError && status == 0)
        failure = reply->errorString();
    else if (failure.isEmpty() && (status < 200 || status > 299))
        failure = QStringLiteral("HTTP %1").arg(status);
    if (!failure.isEmpty()) {
        // Aborting an unfinished reply emits finished; the loop has already been left, so the
        // connected quit has no effect.
        reply->abort();
        reply->deleteLater();
        qDebug().noquote().nospace() << "POST " << loggableAddress(url) << " failed: " << failure << '\n';
        return QString();
    }
    const QByteArray bytes = reply->readAll();
    reply->deleteLater();
    return QString::fromUtf8(bytes);
}
