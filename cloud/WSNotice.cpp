#include "cloud/WSNotice.h"

#include "foundation/AfterHandler.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

#include <mutex>

namespace {

WSNotice* theNotice = nullptr;

// The text fit for one log line: control characters escaped, cut short.
QString loggable(const QString& message)
{
    QString out;
    const QString shown = message.left(WSNotice::maxLoggedChars);
    for (const QChar c : shown) {
        if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    if (message.size() > shown.size())
        out += QStringLiteral("... (%1 characters)").arg(message.size());
    return out;
}

// The value of a text that is one JSON string literal as a whole; null otherwise.
QString decodedStringLiteral(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('"')) || !trimmed.endsWith(QLatin1Char('"')))
        return QString();
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + trimmed.toUtf8() + "]");
    const QJsonArray array = wrapped.array();
    if (array.size() != 1 || !array.at(0).isString())
        return QString();
    return array.at(0).toString();
}

// Whether a handshake comes from the client's own pages (the resource bundle)
// or from a local program, which sends no Origin.
bool isOwnOrigin(const QString& origin)
{
    return origin.isEmpty() || origin.startsWith(QLatin1String("qrc:"));
}

} // namespace

WSNotice* WSNotice::instance()
{
    static std::once_flag once;
    std::call_once(once, [] {
        theNotice = new WSNotice;
        // Deleted with the application object, while its event machinery still exists.
        qAddPostRoutine(&WSNotice::destroyInstance);
    });
    return theNotice;
}

void WSNotice::destroyInstance()
{
    delete theNotice;
    theNotice = nullptr;
}

WSNotice::WSNotice()
    : server(new QWebSocketServer(QStringLiteral("WSNotice Server"), QWebSocketServer::NonSecureMode, this))
{
    // Must be direct: the server reads the verdict right after the emit.
    connect(server, &QWebSocketServer::originAuthenticationRequired, this, &WSNotice::checkOrigin,
            Qt::DirectConnection);
}

WSNotice::~WSNotice()
{
    server->close();
    // A socket still connected at the end is no child of the server.
    for (const QPointer<QWebSocket>& client : clients)
        delete client.data();
    clients.clear();
}

int WSNotice::clientCount() const
{
    int count = 0;
    for (const QPointer<QWebSocket>& client : clients)
        if (client)
            ++count;
    return count;
}

bool WSNotice::isListening() const
{
    return server->isListening();
}

void WSNotice::start()
{
    if (server->isListening())
        return;
    if (server->listen(QHostAddress::LocalHost, port)) {
        connect(server, &QWebSocketServer::newConnection, this, &WSNotice::onNewConnection,
                Qt::UniqueConnection);
        qDebug().noquote().nospace() << "Server started on port " << port << '\n';
    } else {
        qDebug().noquote().nospace() << "Failed to start server: " << server->errorString() << '\n';
    }
}

void WSNotice::stop()
{
    server->close();
    for (const QPointer<QWebSocket>& client : clients)
        if (client)
            client->deleteLater();
    clients.clear();
    qDebug().noquote().nospace() << "Server stopped" << '\n';
}

void WSNotice::checkOrigin(QWebSocketCorsAuthenticator* authenticator)
{
    const bool allowed = isOwnOrigin(authenticator->origin());
    if (!allowed)
        qWarning().noquote().nospace()
            << "WSNotice: refused a connection from origin " << loggable(authenticator->origin()) << '\n';
    authenticator->setAllowed(allowed);
}

void WSNotice::onNewConnection()
{
    while (QWebSocket* socket = server->nextPendingConnection()) {
        // The page sends a few hundred bytes a pick; anything far larger is not ours.
        socket->setMaxAllowedIncomingFrameSize(maxMessageBytes);
        socket->setMaxAllowedIncomingMessageSize(maxMessageBytes);
        connect(socket, &QWebSocket::textMessageReceived, this, &WSNotice::processMessage);
        connect(socket, &QWebSocket::disconnected, this, &WSNotice::socketDisconnected);
        clients.append(socket);
    }
}

// The signals go out once the socket's delivery has returned: a receiver may
// open a file chooser or a message box, whose loop would otherwise run the
// closed socket's events, and its deletion, inside that delivery.
void WSNotice::processMessage(QString message)
{
    qDebug().noquote().nospace() << "Message received: " << loggable(message) << '\n';
    if (message.contains(QLatin1String("lng")) && message.contains(QLatin1String("lat"))) {
        // The page sends its object as a JSON string literal; decoding it keeps
        // quotes and escapes inside the address fields intact.
        QString gps = decodedStringLiteral(message);
        if (gps.isNull()) {
            gps = message;
            gps.remove(QLatin1Char('\\'));
            static const QRegularExpression quoteBeforeBrace(QStringLiteral("\"(?=\\{)"));
            static const QRegularExpression quoteAfterBrace(QStringLiteral("(?<=\\})\""));
            gps.remove(quoteBeforeBrace);
            gps.remove(quoteAfterBrace);
        }
        runAfterHandler(this, [this, gps] { emit gpsChangedSig(gps); });
    } else if (message == QLatin1String("upload")) {
        runAfterHandler(this, [this] { emit uploadSig(); });
    } else if (message.contains(QLatin1String("update"))) {
        runAfterHandler(this, [this] { emit updateSig(); });
    }
}

void WSNotice::socketDisconnected()
{
    auto* socket = qobject_cast<QWebSocket*>(sender());
    if (!socket)
        return;
    clients.removeAll(QPointer<QWebSocket>(socket));
    socket->deleteLater();
}
