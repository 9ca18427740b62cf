#include "mainwindow/widgets/DownloadPixmap.h"

#include "foundation/CloudApi.h"
#include "foundation/CurlBounds.h"
#include "foundation/ResponsiveWait.h"

#include <QDebug>

#include <curl/curl.h>

QPixmap downloadPixmap(QString url)
{
    ensureCurlInitialised();
    CURL* curl = curl_easy_init();
    if (!curl)
        return QPixmap();
    const QByteArray address = url.toUtf8();
    QByteArray body;
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    // The address comes from the service: any other scheme (file:, ...)
    // would read local files, for the address itself or a redirect.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    // An error page is not the picture.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, curlWriteToString);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    applyTransferBounds(curl);
    CURLcode result = CURLE_FAILED_INIT;
    runWhileEventsFlow([&] { result = curl_easy_perform(curl); });
    curl_easy_cleanup(curl);
    if (result != CURLE_OK) {
        qDebug().noquote().nospace() << "curl_easy_perform() failed: " << curl_easy_strerror(result);
        return QPixmap();
    }
    QPixmap pixmap;
    if (!body.isEmpty())
        pixmap.loadFromData(body);
    return pixmap;
}
