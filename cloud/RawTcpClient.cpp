/*
 * Wraps one platform socket for blocking sends and reads; a negative handle means no connection.
 * connectTo has to succeed before data can flow, and close or the destructor gives the socket
 * back.
 */
#include "cloud/RawTcpClient.h"

#include "platform/TcpSocket.h"

#include <QElapsedTimer>

namespace {

const int blockSize = 4096;

} // namespace

RawTcpClient::~RawTcpClient()
{
    close();
}

bool RawTcpClient::connectTo(const QString& address, int port)
{
    close();
    handle = platform::tcpConnect(address.toStdString(), port);
    return handle >= 0;
}

bool RawTcpClient::send(const QByteArray& data)
{
    return platform::tcpSendAll(handle, data.constData(), static_cast<std::size_t>(data.size()));
}

bool RawTcpClient::sendText(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // Four digits cannot frame more; a cut or wrapped count would desync the peer.
    if (bytes.size() > maxTextBytes)
        return false;
    // The count is in UTF-8 bytes, not characters: "é1" is three bytes and goes out behind "0003".
    return send(QByteArray::number(bytes.size()).rightJustified(4, '0') + bytes);
}

bool RawTcpClient::receive(QByteArray& out, int timeoutMs)
{
    if (handle < 0)
        return false;
    out.clear();
    char block[blockSize];
    for (;;) {
        // The time limit holds for each read, not for the whole call. A message of 5000 bytes
        // arriving in full takes two reads, 4096 and 904, and the shorter one ends the loop.
        const long got = platform::tcpReceive(handle, block, sizeof block, timeoutMs);
        if (got < 0)
            return false;
        out.append(block, static_cast<int>(got));
        if (got < blockSize)
            return true;
    }
}

bool RawTcpClient::receiveExact(int size, QByteArray& out, int timeoutMs)
{
    out.clear();
    if (handle < 0 || size < 0)
        return false;
    QElapsedTimer clock;
    clock.start();
    out.resize(size);
    int have = 0;
    while (have < size) {
        // One deadline covers all reads here, so each gets only the time that is left.
        const int left = timeoutMs - static_cast<int>(clock.elapsed());
        if (left <= 0)
            break;
        const long got =
            platform::tcpReceive(handle, out.data() + have, static_cast<std::size_t>(size - have), left);
        if (got <= 0)
            break;
        have += static_cast<int>(got);
    }
    // After a failure out keeps just the bytes that came.
    out.resize(have);
    return have == size;
}

void RawTcpClient::close()
{
    platform::tcpClose(handle);
    handle = -1;
}
