#pragma once
// A small blocking TCP client with length-prefixed text frames ("0012" and
// 12 bytes). Nothing in the client constructs it yet. One thread at a time;
// it owns its one socket handle. Nothing here throws.
#include <QByteArray>
#include <QString>

class RawTcpClient {
public:
    RawTcpClient() = default;
    ~RawTcpClient();
    RawTcpClient(const RawTcpClient&) = delete;
    RawTcpClient& operator=(const RawTcpClient&) = delete;

    // Closes a held socket, then connects to the dotted IPv4 address.
    bool connectTo(const QString& address, int port);
    // Every byte goes out (partial sends repeat); false on a socket error.
    bool send(const QByteArray& data);
    // The UTF-8 bytes after their count as four decimal digits; false, and
    // nothing sent, when the text needs more than 9999 bytes.
    bool sendText(const QString& text);
    // Blocks of at most 4096 bytes until one is shorter or the peer closes
    // (true); false on an error or time-out, or without a socket.
    bool receive(QByteArray& out, int timeoutMs);
    // Reads until size bytes came or timeoutMs passed; true when exactly size.
    bool receiveExact(int size, QByteArray& out, int timeoutMs);
    void close();
    int socketHandle() const { return handle; }

    static constexpr int maxTextBytes = 9999;

private:
    int handle = -1;
};
