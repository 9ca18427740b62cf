#pragma once
// The process-wide WebSocket listener on the loopback interface, port 9800,
// through which local pages and programs notify the client: a pick of the
// GPS map page (gpsChangedSig), "upload" (uploadSig) and texts holding
// "update" (updateSig), each emitted once the socket's own signal has
// returned, so a receiver may open a modal window. It only receives. GUI thread only: created there on
// first use, its sockets deliver their signals there. Owns its server and
// the client sockets: each deletes itself once disconnected, and those still
// connected go with the listener; clients holds guarded references to them.
#include <QList>
#include <QObject>
#include <QPointer>

class QWebSocket;
class QWebSocketCorsAuthenticator;
class QWebSocketServer;

class WSNotice : public QObject {
    Q_OBJECT
public:
    static WSNotice* instance();

    // Connected sockets that are still alive.
    int clientCount() const;
    bool isListening() const;

    static constexpr quint16 port = 9800;
    // Frames and messages past this size close their socket.
    static constexpr int maxMessageBytes = 64 * 1024;
    // "Message received: " logs at most this many characters of a text.
    static constexpr int maxLoggedChars = 512;

signals:
    void messageReceived(QString message);
    void gpsChangedSig(QString message);
    void uploadSig();
    void updateSig();

public slots:
    void onNewConnection();
    void processMessage(QString message);
    void socketDisconnected();

public:
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();

private:
    WSNotice();
    ~WSNotice() override;
    static void destroyInstance();
    void checkOrigin(QWebSocketCorsAuthenticator* authenticator);

    QWebSocketServer* server = nullptr;
    QList<QPointer<QWebSocket>> clients;
};
