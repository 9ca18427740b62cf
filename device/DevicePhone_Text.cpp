// Text pushed to the phone's helper app, which types it on the phone.
#include "device/DevicePhone.h"

#include <QDebug>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

namespace Device {

namespace {

constexpr int pushTries = 3;
constexpr int pushTimeoutMs = 500;
constexpr int pushRetryMs = 1000;

// Blocks the calling thread. With every try timing out it takes about 3 × 500 + 2 × 1000 = 3500
// ms, as there is no wait after the last one.
bool pushText(const QString& deviceId, int port, const QString& str)
{
    if (port <= 0) {
        // No helper port is known; a push to port 0 could only fail.
        qCritical() << deviceId << "text push: no helper port known, text not sent"
                    << "\n";
        return false;
    }
    // Encoding keeps the text inside its one query parameter: "a&b" is sent as "a%26b". The
    // encoded form is pure ASCII, so Latin-1 loses nothing.
    const QString url = QStringLiteral("http://127.0.0.1:%1/put?type=1&text=").arg(port) +
                        QString::fromLatin1(QUrl::toPercentEncoding(str));
    for (int attempt = 1; attempt <= pushTries; ++attempt) {
        if (DevicePhone::httpGetNoProxy(url, pushTimeoutMs) == QLatin1String("OK"))
            return true;
        if (attempt < pushTries)
            QThread::msleep(pushRetryMs);
    }
    qCritical() << deviceId << "text push to the helper app failed after" << pushTries << "tries"
                << "\n";
    return false;
}

} // namespace

bool DevicePhone::sendStr(QString str)
{
    const int port = helperPort;
    if (port <= 0)
        return pushText(id, port, str);
    // Only queued here; whether it arrived is known on the pool thread alone.
    const QString deviceId = id;
    // The lambda takes copies and not the device, so the device may go away while the push is
    // still waiting or retrying.
    QThreadPool::globalInstance()->start([deviceId, port, str] { pushText(deviceId, port, str); });
    return true;
}

// Unlike sendStr, this waits for all tries on the calling thread, and its result tells whether the
// helper answered "OK".
bool DevicePhone::sendStrSlot(QString str)
{
    return pushText(id, helperPort, str);
}

// A local event loop turns the asynchronous request into a blocking one, ended by the reply or the
// timer. Other events of the calling thread are still delivered meanwhile. Failure and an empty
// body both return an empty string.
QString DevicePhone::httpGetNoProxy(const QString& url, int ms)
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QNetworkRequest request{QUrl(url, QUrl::StrictMode)};
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    if (!reply->isFinished())
        loop.exec();
    QString body;
    // After a time-out the reply still reports NoError, so only the finished test tells it from a
    // success.
    if (reply->isFinished() && reply->error() == QNetworkReply::NoError)
        body = QString::fromUtf8(reply->readAll());
    else
        qDebug() << "reply->error():" << reply->error() << "\n";
    reply->abort();
    delete reply;
    return body;
}

} // namespace Device
