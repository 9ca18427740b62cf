/*
 * Fetches text over HTTP in two ways, each call building and dropping its own connection objects,
 * so calls share no state here. The GET blocks inside libcurl; the POST waits in a nested event
 * loop, so other slots may run before it returns. Neither result tells a time-out from a short
 * reply.
 */
#include "cloud/HttpTransport.h"

#include "foundation/CloudApi.h"

#include <QDebug>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <curl/curl.h>

QString httpGetCurl(const QString& url, int timeoutMs)
{
    ensureCurlInitialised();
    CURL* curl = curl_easy_init();
    if (!curl)
        return QString();
    const QByteArray address = url.toUtf8();
    QByteArray body;
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, curlWriteToString);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    // libcurl reads this variadic argument as a long, hence the cast. A value of 0 would mean no
    // time limit.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    // Time-outs must not raise signals in a program with many threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const CURLcode result = curl_easy_perform(curl);
    // The address is not logged: it may carry the session token.
    if (result != CURLE_OK)
        qDebug().noquote().nospace() << "curl_easy_perform() failed: " << curl_easy_strerror(result) << '\n';
    // A failed transfer still returns the bytes that came before it broke off, so callers have to
    // check the text.
    curl_easy_cleanup(curl);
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
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timeout.start(timeoutMs);
    // A reply that has already finished would not signal again, and the loop would then sit until
    // the time-out.
    if (!reply->isFinished())
        loop.exec();

    // After a time-out this takes what has arrived so far. The reply is a child of the local
    // manager and ends with it at the latest.
    const QByteArray bytes = reply->readAll();
    reply->deleteLater();
    return QString::fromUtf8(bytes);
}
