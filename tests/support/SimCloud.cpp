/*
 * Runs simcloud as a child process and talks to it over blocking HTTP on loopback. start takes the
 * ports from the child's first output line, and every exchange uses the HTTP one, so start must
 * succeed first. The request log and canned answers go through get, post and del, which open a new
 * client for each call.
 */
#include "tests/support/SimCloud.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>
#include <QUrl>

#include <httplib.h>

namespace {

// The result is false only when no HTTP response came; an error status still has its body parsed.
// A body that is not JSON also gives a null document.
QJsonDocument parse(const httplib::Result& result)
{
    if (!result)
        return QJsonDocument();
    return QJsonDocument::fromJson(QByteArray::fromStdString(result->body));
}

} // namespace

SimCloud::SimCloud(const QString& fixture) : fixture_(fixture) {}

SimCloud::~SimCloud()
{
    stop();
}

bool SimCloud::start()
{
    process_.setProgram(QStringLiteral(SIMCLOUD_BIN));
    process_.setArguments(
        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--fixture"), fixture_});
    // Kept apart so that error text cannot mix with the port line.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.setReadChannel(QProcess::StandardOutput);
    process_.start();
    if (!process_.waitForStarted(5000)) {
        qWarning("simcloud did not start: %s", qPrintable(process_.errorString()));
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    // waitForReadyRead takes in the child's output and its end without an event loop; the 100 ms
    // slices let an early exit show long before the 10 s limit.
    while (!process_.canReadLine() && timer.elapsed() < 10000) {
        if (process_.state() != QProcess::Running) {
            qWarning("simcloud ended: %s", process_.readAllStandardError().constData());
            return false;
        }
        process_.waitForReadyRead(100);
    }
    // After a timeout the line is empty or cut short, parses to no object and leaves port 0, which
    // is caught below.
    const QJsonObject ports = QJsonDocument::fromJson(process_.readLine()).object();
    httpPort_ = ports.value(QStringLiteral("http")).toInt();
    phonePort_ = ports.value(QStringLiteral("phones")).toInt();
    if (httpPort_ <= 0) {
        qWarning("simcloud printed no port line");
        return false;
    }
    qputenv("CLOUD_API_BASE_URL", baseUrl().toUtf8());
    qputenv("TOKEN_SERVICE_BASE_URL", baseUrl().toUtf8());
    // The default fixture's map key; other fixtures have no map.
    qputenv("MAP_SERVICE_BASE_URL", baseUrl().toUtf8());
    qputenv("MAP_API_KEY", "map-demo-key");
    return true;
}

void SimCloud::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    // This is only a request, so a child still running after 3 s is killed.
    process_.terminate();
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

QString SimCloud::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(httpPort_);
}

QJsonDocument SimCloud::get(const QString& path) const
{
    httplib::Client client("127.0.0.1", httpPort_);
    return parse(client.Get(path.toStdString()));
}

QJsonDocument SimCloud::post(const QString& path, const QJsonDocument& body) const
{
    httplib::Client client("127.0.0.1", httpPort_);
    return parse(client.Post(path.toStdString(), body.toJson().toStdString(), "application/json"));
}

QJsonDocument SimCloud::del(const QString& path) const
{
    httplib::Client client("127.0.0.1", httpPort_);
    return parse(client.Delete(path.toStdString()));
}

QJsonArray SimCloud::requests(const QString& path) const
{
    // Encoding keeps the path one query value: "/a?b=1" is sent as "?path=%2Fa%3Fb%3D1".
    const QString query = path.isEmpty()
                              ? QString()
                              : QStringLiteral("?path=") + QString::fromUtf8(QUrl::toPercentEncoding(path));
    // No answer gives an empty array, just as an empty log does.
    return get(QStringLiteral("/sim/requests") + query).array();
}

void SimCloud::clearRequests() const
{
    del(QStringLiteral("/sim/requests"));
}

void SimCloud::setCanned(const QString& path, int status, const QByteArray& body, int delayMs,
                         int times) const
{
    // The body travels as a JSON string even when it is itself JSON, so it must be UTF-8 text.
    QJsonObject spec{{QStringLiteral("path"), path},
                     {QStringLiteral("status"), status},
                     {QStringLiteral("body"), QString::fromUtf8(body)},
                     {QStringLiteral("delayMs"), delayMs},
                     {QStringLiteral("times"), times}};
    post(QStringLiteral("/sim/canned"), QJsonDocument(spec));
}

void SimCloud::setDelay(const QString& path, int delayMs) const
{
    post(QStringLiteral("/sim/canned"),
         QJsonDocument(QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("delayMs"), delayMs}}));
}

void SimCloud::clearCanned() const
{
    del(QStringLiteral("/sim/canned"));
}

QString SimCloud::closedPortUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before close, after which serverPort gives 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}
