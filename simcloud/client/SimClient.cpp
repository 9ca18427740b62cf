#include "simcloud/client/SimClient.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QThread>
#include <QUrl>

#include <httplib.h>

namespace {

// The HTTP status is not looked at: an error reply with a JSON body is returned like a success,
// while a failed exchange and a body that is not JSON both give a null document.
QJsonDocument parse(const httplib::Result& result)
{
    if (!result)
        return QJsonDocument();
    return QJsonDocument::fromJson(QByteArray::fromStdString(result->body));
}

// Listening on port 0 lets the system pick a free port, and closing gives it up again. Nothing
// reserves the number afterwards, so use it soon.
int closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

SimClient::SimClient(const QString& fixture) : fixture_(fixture) {}

SimClient::~SimClient()
{
    stop();
}

QString SimClient::defaultProgram()
{
    return QStringLiteral(SIMCLOUD_BIN);
}

bool SimClient::start(QString* error, const QString& program)
{
    return startOn(0, 0, error, program);
}

// Works on the ports the last start stored, which stop leaves in place. An attached client has
// phone port 0 and is refused here.
bool SimClient::restart(QString* error, const QString& program)
{
    if (httpPort_ <= 0 || phonePort_ <= 0) {
        setError(error, QStringLiteral("no earlier start to restart"));
        return false;
    }
    stop();
    // Copied because startOn overwrites both members, with 0 when no port line came; later
    // attempts still need the old numbers.
    const int http = httpPort_;
    const int phones = phonePort_;
    QElapsedTimer timer;
    timer.start();
    // A port may still be held for a moment by what the old process left.
    for (;;) {
        if (startOn(http, phones, error, program))
            return true;
        // Checked only between attempts, and one attempt can itself wait for many seconds. Go by
        // the return value: after a success, error may still hold the text of an earlier failed
        // attempt.
        if (timer.elapsed() > 5000)
            return false;
        QThread::msleep(100);
    }
}

// Port 0 asks for any free port; the real numbers are known only once the port line is read.
bool SimClient::startOn(int httpPort, int phonePort, QString* error, const QString& program)
{
    process_.setProgram(program);
    process_.setArguments({QStringLiteral("--port"), QString::number(httpPort),
                           QStringLiteral("--phone-port"), QString::number(phonePort),
                           QStringLiteral("--fixture"), fixture_});
    if (errorOutput_ == ErrorOutput::Forwarded) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    } else {
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        if (errorOutput_ == ErrorOutput::Discarded)
            process_.setStandardErrorFile(QProcess::nullDevice());
    }
    // canReadLine and readLine below work on the current read channel, which must be the one
    // carrying the port line.
    process_.setReadChannel(QProcess::StandardOutput);
    process_.start();
    if (!process_.waitForStarted(5000)) {
        setError(error, QStringLiteral("cannot start %1: %2").arg(program, process_.errorString()));
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    // A large fixture takes a while to draw its phones' first screens.
    while (!process_.canReadLine() && timer.elapsed() < 15000) {
        if (process_.state() != QProcess::Running) {
            setError(error, QStringLiteral("simcloud ended before it served: %1")
                                .arg(QString::fromLocal8Bit(process_.readAllStandardError())));
            return false;
        }
        // Waits in short slices so that a process that dies early is noticed within about 100 ms
        // instead of after the full 15 seconds.
        process_.waitForReadyRead(100);
    }
    // If the wait above timed out, the line is empty, both ports become 0 and the check below
    // reports it and ends the process.
    const QJsonObject ports = QJsonDocument::fromJson(process_.readLine()).object();
    httpPort_ = ports.value(QStringLiteral("http")).toInt();
    phonePort_ = ports.value(QStringLiteral("phones")).toInt();
    if (httpPort_ <= 0) {
        setError(error, QStringLiteral("simcloud printed no port line"));
        stop();
        return false;
    }
    return true;
}

bool SimClient::attach(const QString& baseUrl, QString* error)
{
    const QUrl url(baseUrl);
    // Loopback only: the phones' controls and their session ids are test data.
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.port() <= 0 ||
        (url.host() != QLatin1String("127.0.0.1") && url.host() != QLatin1String("localhost"))) {
        setError(error, QStringLiteral("base URL must be http://127.0.0.1:PORT"));
        return false;
    }
    httpPort_ = url.port();
    phonePort_ = 0;
    // Needs httpPort_ set first. An empty phone list is still an array and passes; a null document
    // does not.
    if (!get(QStringLiteral("/sim/phones")).isArray()) {
        setError(error, QStringLiteral("no simcloud answers at %1").arg(baseUrl));
        return false;
    }
    return true;
}

// Asks politely first and kills after 3 seconds. An attached client has no process of its own, so
// it returns at once.
void SimClient::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

QString SimClient::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(httpPort_);
}

qint64 SimClient::processId() const
{
    return process_.state() == QProcess::NotRunning ? 0 : process_.processId();
}

QJsonDocument SimClient::get(const QString& path) const
{
    httplib::Client client("127.0.0.1", httpPort_);
    return parse(client.Get(path.toStdString()));
}

QJsonDocument SimClient::post(const QString& path, const QJsonDocument& body) const
{
    httplib::Client client("127.0.0.1", httpPort_);
    return parse(client.Post(path.toStdString(), body.toJson(QJsonDocument::Compact).toStdString(),
                             "application/json"));
}

QJsonDocument SimClient::del(const QString& path) const
{
    httplib::Client client("127.0.0.1", httpPort_);
    return parse(client.Delete(path.toStdString()));
}

QJsonArray SimClient::devices() const
{
    return get(QStringLiteral("/sim/devices")).array();
}

QJsonArray SimClient::phones() const
{
    return get(QStringLiteral("/sim/phones")).array();
}

QStringList SimClient::phoneIds() const
{
    QStringList ids;
    for (const QJsonValue& phone : phones())
        ids << phone.toObject().value(QStringLiteral("id")).toString();
    return ids;
}

QJsonObject SimClient::phone(const QString& id) const
{
    return get(QStringLiteral("/sim/phones/%1").arg(id)).object();
}

// Empty when the reply has no connect text or none came.
QString SimClient::connectText(const QString& id) const
{
    return get(QStringLiteral("/sim/phones/%1/connect").arg(id))
        .object()
        .value(QStringLiteral("connect"))
        .toString();
}

// Only type is percent-encoded; id goes into the path as it is.
QJsonArray SimClient::phoneEvents(const QString& id, const QString& type) const
{
    QString path = QStringLiteral("/sim/phones/%1/events").arg(id);
    if (!type.isEmpty())
        path += QStringLiteral("?type=") + QString::fromUtf8(QUrl::toPercentEncoding(type));
    return get(path).array();
}

void SimClient::clearPhoneEvents(const QString& id) const
{
    del(QStringLiteral("/sim/phones/%1/events").arg(id));
}

// Repeats are kept and a missing number reads as 0. An event with width 720, height 1280, bitrate
// 2000000 and fps 30 gives "720x1280/2000000/30".
QStringList SimClient::videoLevels(const QString& id) const
{
    QStringList seen;
    for (const QJsonValue& v : phoneEvents(id, QStringLiteral("videoLevel"))) {
        const QJsonObject o = v.toObject();
        seen << QStringLiteral("%1x%2/%3/%4")
                    .arg(o.value("width").toInt())
                    .arg(o.value("height").toInt())
                    .arg(o.value("bitrate").toInt())
                    .arg(o.value("fps").toInt());
    }
    return seen;
}

bool SimClient::controlPhone(const QString& id, const QJsonObject& body) const
{
    return post(QStringLiteral("/sim/phones/%1/control").arg(id), QJsonDocument(body))
        .object()
        .value(QStringLiteral("ok"))
        .toBool();
}

QJsonArray SimClient::requests(const QString& path) const
{
    // Encoded so that characters such as & or # in path stay part of the value: "/sim/x" is sent
    // as "%2Fsim%2Fx".
    const QString query = path.isEmpty()
                              ? QString()
                              : QStringLiteral("?path=") + QString::fromUtf8(QUrl::toPercentEncoding(path));
    return get(QStringLiteral("/sim/requests") + query).array();
}

void SimClient::clearRequests() const
{
    del(QStringLiteral("/sim/requests"));
}

QJsonObject SimClient::stats() const
{
    return get(QStringLiteral("/sim/stats")).object();
}

// The body travels as a JSON string, even when it is JSON itself, so it has to be valid UTF-8 to
// arrive unchanged.
void SimClient::setCanned(const QString& path, int status, const QByteArray& body, int delayMs,
                          int times) const
{
    QJsonObject spec{{QStringLiteral("path"), path},
                     {QStringLiteral("status"), status},
                     {QStringLiteral("body"), QString::fromUtf8(body)},
                     {QStringLiteral("delayMs"), delayMs},
                     {QStringLiteral("times"), times}};
    post(QStringLiteral("/sim/canned"), QJsonDocument(spec));
}

// Sends no status or body, unlike setCanned, so the path is only slowed and then answered as
// usual.
void SimClient::setDelay(const QString& path, int delayMs) const
{
    post(QStringLiteral("/sim/canned"),
         QJsonDocument(QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("delayMs"), delayMs}}));
}

void SimClient::clearCanned() const
{
    del(QStringLiteral("/sim/canned"));
}

QString SimClient::closedPortUrl()
{
    return QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
}

QString SimClient::closedConnectText()
{
    // Instance code, phone host, phone port, session id.
    return QStringLiteral("i,127.0.0.1,%1,s").arg(closedPort());
}
