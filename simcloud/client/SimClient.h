#pragma once
// The one client of simcloud for tests, the grid demo and the benchmark: starts
// simcloud on free loopback ports (and ends it with itself, or with this
// process however it ends), or attaches to one already running; then its
// /sim/ controls: the phones, their connect texts, the events each phone
// received, phone control, the request log and canned replies. Blocking HTTP
// on the caller's thread; one thread at a time.
#include "platform/ChildProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class SimClient {
public:
    // fixture: a file stem under simcloud/fixtures, or a path.
    explicit SimClient(const QString& fixture = QStringLiteral("default"));
    ~SimClient();
    SimClient(const SimClient&) = delete;
    SimClient& operator=(const SimClient&) = delete;

    // The simcloud program built beside the tree.
    static QString defaultProgram();

    // What becomes of simcloud's error output (the encoder's chatter among
    // it): kept in memory and shown when the start fails (the default, for
    // tests), forwarded to this process's, or discarded (for a program that
    // runs no event loop to drain it).
    enum class ErrorOutput { Kept, Forwarded, Discarded };
    void setErrorOutput(ErrorOutput output) { errorOutput_ = output; }

    // Starts simcloud and waits for its port line; false with error set when
    // it does not come up in time.
    bool start(QString* error = nullptr, const QString& program = defaultProgram());
    // Uses a simcloud already running at a loopback base URL.
    bool attach(const QString& baseUrl, QString* error = nullptr);
    // Ends a simcloud that start began; nothing for an attached one.
    void stop();
    // After stop: starts simcloud again on the ports it had, as the same
    // service coming back after an outage (its state is the fixture's again).
    // Tries for a few seconds while a port is still taken.
    bool restart(QString* error = nullptr, const QString& program = defaultProgram());

    int httpPort() const { return httpPort_; }
    int phonePort() const { return phonePort_; }
    QString baseUrl() const;
    // The started simcloud's process id; 0 when none runs.
    qint64 processId() const;

    // Exchanges with simcloud itself; a null document when it does not answer.
    QJsonDocument get(const QString& path) const;
    QJsonDocument post(const QString& path, const QJsonDocument& body) const;
    QJsonDocument del(const QString& path) const;

    // The device list as the service's group, name and app requests left it.
    QJsonArray devices() const;

    // Simulated phones.
    QJsonArray phones() const;
    QStringList phoneIds() const;
    QJsonObject phone(const QString& id) const;
    QString connectText(const QString& id) const;
    // The events a phone received, all or those of one type, oldest first.
    QJsonArray phoneEvents(const QString& id, const QString& type = QString()) const;
    void clearPhoneEvents(const QString& id) const;
    // The stream levels the phone was asked for, oldest first, each as
    // "WIDTHxHEIGHT/BITRATE/FPS".
    QStringList videoLevels(const QString& id) const;
    // One control action ({"action": ...}); true when the phone took it.
    bool controlPhone(const QString& id, const QJsonObject& body) const;

    // The logged requests (whole log, or those of one path), then clearing it.
    QJsonArray requests(const QString& path = QString()) const;
    void clearRequests() const;
    QJsonObject stats() const;
    // Makes simcloud answer path with status and body (text or JSON), after an
    // optional delay; times < 0 for every request.
    void setCanned(const QString& path, int status, const QByteArray& body, int delayMs = 0,
                   int times = -1) const;
    void setDelay(const QString& path, int delayMs) const;
    void clearCanned() const;

    // The base URL of a loopback port that nothing listens on.
    static QString closedPortUrl();
    // A well-formed connect text whose phone port nothing listens on.
    static QString closedConnectText();

private:
    bool startOn(int httpPort, int phonePort, QString* error, const QString& program);

    QString fixture_;
    platform::ChildProcess process_;
    ErrorOutput errorOutput_ = ErrorOutput::Kept;
    int httpPort_ = 0;
    int phonePort_ = 0;
};
