#pragma once
// Test fixture: runs simcloud on free loopback ports for the life of the
// object and points the client's deployment settings at it (through the
// environment, which the client reads on first use).
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>

class SimCloud {
public:
    // fixture: a file stem under simcloud/fixtures, or a path.
    explicit SimCloud(const QString& fixture = QStringLiteral("default"));
    ~SimCloud();
    SimCloud(const SimCloud&) = delete;
    SimCloud& operator=(const SimCloud&) = delete;

    // Starts simcloud and waits for its port line; false (with a QWARN) when it
    // does not come up within a few seconds.
    bool start();
    void stop();

    int httpPort() const { return httpPort_; }
    int phonePort() const { return phonePort_; }
    QString baseUrl() const;

    // Exchanges with simcloud itself; a null document when it does not answer.
    QJsonDocument get(const QString& path) const;
    QJsonDocument post(const QString& path, const QJsonDocument& body) const;
    QJsonDocument del(const QString& path) const;

    // The logged requests (whole log, or those of one path), then clearing it.
    QJsonArray requests(const QString& path = QString()) const;
    void clearRequests() const;
    // Makes simcloud answer path with status and body (text or JSON), after an
    // optional delay; times < 0 for every request.
    void setCanned(const QString& path, int status, const QByteArray& body, int delayMs = 0,
                   int times = -1) const;
    void setDelay(const QString& path, int delayMs) const;
    void clearCanned() const;

    // The base URL of a loopback port that nothing listens on.
    static QString closedPortUrl();

private:
    QString fixture_;
    QProcess process_;
    int httpPort_ = 0;
    int phonePort_ = 0;
};
