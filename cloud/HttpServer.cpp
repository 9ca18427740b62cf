#include "cloud/HttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

const char* const answeredProperty = "httpAnswered";

const QByteArray okAnswer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nok";
const QByteArray notFoundAnswer = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n\r\nNot Found";

} // namespace

HttpServer::HttpServer(QObject* parent) : QObject(parent), server(new QTcpServer(this))
{
    connect(server, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

bool HttpServer::listen(quint16 port)
{
    return server->listen(QHostAddress::LocalHost, port);
}

void HttpServer::onNewConnection()
{
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        // Bounds what one peer can make us buffer before its first chunk is judged.
        socket->setReadBufferSize(maxRequestBytes);
        connect(socket, &QTcpSocket::readyRead, this, &HttpServer::onReadyRead);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that connects and stays silent must not hold its socket forever.
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, &QAbstractSocket::abort);
        idle->start(idleTimeoutMs);
    }
}

void HttpServer::onReadyRead()
{
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket)
        return;
    const QByteArray chunk = socket->read(maxRequestBytes);
    // The connection is closing after its answer; later chunks get none.
    if (socket->property(answeredProperty).toBool())
        return;
    socket->setProperty(answeredProperty, true);
    // "/update" only answers "ok": an unchecked local peer must not start work.
    socket->write(chunk.contains("GET /update ") ? okAnswer : notFoundAnswer);
    socket->disconnectFromHost();
}
