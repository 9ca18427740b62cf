#pragma once
// The local HTTP listener on the loopback interface: "GET /update " gets
// "ok", anything else "Not Found", and each connection closes after its one
// answer. It never emits updateReq itself; the main window's exchange action
// does, to reach its device refresh. GUI thread only. Owns its TCP server;
// each accepted socket (a child of that server) deletes itself once it has
// disconnected.
#include <QObject>

class QTcpServer;

class HttpServer : public QObject {
    Q_OBJECT
public:
    explicit HttpServer(QObject* parent);

    // Listens on 127.0.0.1 only; false when the port cannot be bound.
    bool listen(quint16 port);

    // At most this much of a request's first chunk is read and judged.
    static constexpr int maxRequestBytes = 4096;
    // A connection that sends nothing for this long is dropped.
    static constexpr int idleTimeoutMs = 10000;

signals:
    void updateReq();

public slots:
    void onNewConnection();
    void onReadyRead();

private:
    QTcpServer* server = nullptr;
};
