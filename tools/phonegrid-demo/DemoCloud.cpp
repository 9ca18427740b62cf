/*
 * Starts a local simcloud process, or attaches to one already running, and talks to it over HTTP.
 * Either start() or attach() must succeed first, as they set the port the requests use. Each
 * request opens its own client and blocks the caller until it ends. Any status but 200 counts as
 * failure, which get() reports as a null document and post() and del() as false.
 */
#include "tools/phonegrid-demo/DemoCloud.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QUrl>

#include <httplib.h>

// After attach() no process was started, so this returns at once and leaves that simcloud running.
DemoCloud::~DemoCloud()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

bool DemoCloud::start(const QString& program, const QString& fixture, QString& error)
{
    process.setProgram(program);
    // Port 0 lets the system pick a free one; the child reports it in its first line of output.
    process.setArguments(
        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--fixture"), fixture});
    // Standard output stays readable for that line, while errors go to our own stderr.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    if (!process.waitForStarted(5000)) {
        error = QStringLiteral("cannot start %1: %2").arg(program, process.errorString());
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    // Waits in short slices, so a child that dies is noticed well before the 15 seconds are up.
    while (!process.canReadLine() && timer.elapsed() < 15000) {
        if (process.state() != QProcess::Running) {
            error = QStringLiteral("simcloud ended before it served");
            return false;
        }
        process.waitForReadyRead(100);
    }
    // If no line came, parsing yields an empty document and toInt() gives 0, which is caught
    // below.
    port = QJsonDocument::fromJson(process.readLine()).object().value(QStringLiteral("http")).toInt();
    if (port <= 0) {
        error = QStringLiteral("simcloud printed no port line");
        return false;
    }
    return true;
}

bool DemoCloud::attach(const QString& baseUrl, QString& error)
{
    const QUrl url(baseUrl);
    // Loopback only: the phones' controls and their session ids are test data.
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.port() <= 0 ||
        (url.host() != QLatin1String("127.0.0.1") && url.host() != QLatin1String("localhost"))) {
        error = QStringLiteral("base URL must be http://127.0.0.1:PORT");
        return false;
    }
    host = QStringLiteral("127.0.0.1");
    port = url.port();
    // Also refuses a server that answers with something other than JSON.
    if (get(QStringLiteral("/sim/phones")).isNull()) {
        error = QStringLiteral("no simcloud answers at %1").arg(baseUrl);
        return false;
    }
    return true;
}

QString DemoCloud::baseUrl() const
{
    return QStringLiteral("http://%1:%2").arg(host).arg(port);
}

QJsonDocument DemoCloud::get(const QString& path) const
{
    httplib::Client client(host.toStdString(), port);
    const httplib::Result result = client.Get(path.toStdString());
    if (!result || result->status != 200)
        return QJsonDocument();
    return QJsonDocument::fromJson(QByteArray::fromStdString(result->body));
}

bool DemoCloud::post(const QString& path, const QJsonObject& body) const
{
    httplib::Client client(host.toStdString(), port);
    const httplib::Result result =
        client.Post(path.toStdString(), QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(),
                    "application/json");
    return result && result->status == 200;
}

bool DemoCloud::del(const QString& path) const
{
    httplib::Client client(host.toStdString(), port);
    const httplib::Result result = client.Delete(path.toStdString());
    return result && result->status == 200;
}

// An empty list can mean no phones or a failed request.
QStringList DemoCloud::phoneIds() const
{
    QStringList ids;
    for (const QJsonValue& phone : get(QStringLiteral("/sim/phones")).array())
        ids << phone.toObject().value(QStringLiteral("id")).toString();
    return ids;
}

QString DemoCloud::connectText(const QString& id) const
{
    return get(QStringLiteral("/sim/phones/%1/connect").arg(id))
        .object()
        .value(QStringLiteral("connect"))
        .toString();
}
