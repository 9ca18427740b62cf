#pragma once
// The simcloud the demo takes its phones from: one it starts on free loopback
// ports (and ends with itself), or one already running at a base URL. Its
// /sim/ controls give the phones' list, connect texts, input logs and frame
// counts. Blocking HTTP; GUI thread only.
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class DemoCloud {
public:
    DemoCloud() = default;
    ~DemoCloud();
    DemoCloud(const DemoCloud&) = delete;
    DemoCloud& operator=(const DemoCloud&) = delete;

    bool start(const QString& program, const QString& fixture, QString& error);
    bool attach(const QString& baseUrl, QString& error);
    QString baseUrl() const;

    QJsonDocument get(const QString& path) const;
    bool post(const QString& path, const QJsonObject& body) const;
    bool del(const QString& path) const;

    // The phones' ids in fixture order.
    QStringList phoneIds() const;
    QString connectText(const QString& id) const;

private:
    QProcess process;
    QString host = QStringLiteral("127.0.0.1");
    int port = 0;
};
