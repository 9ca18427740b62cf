/*
 * Blocking IPv4 TCP over POSIX sockets, with the descriptor passed around as an int and -1 for no
 * connection. tcpConnect yields the handle that tcpSendAll and tcpReceive work on, and tcpClose
 * gives it back.
 */
#include "platform/TcpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

int tcpConnect(const std::string& ipv4, int port)
{
    if (port <= 0 || port > 65535)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    // inet_pton accepts dotted decimal only: a host name such as localhost gives -1, with no
    // lookup.
    if (inet_pton(AF_INET, ipv4.c_str(), &address.sin_addr) != 1)
        return -1;
    const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0)
        return -1;
    int result;
    do
        result = ::connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (result < 0 && errno == EINTR);
    if (result < 0) {
        ::close(handle);
        return -1;
    }
    return handle;
}

bool tcpSendAll(int handle, const char* data, std::size_t size)
{
    if (handle < 0)
        return false;
    while (size > 0) {
        // A peer that went away must give an error here, not end the process.
        const ssize_t sent = ::send(handle, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        // send may take only a part: if 600 of 1000 bytes went out, the next round sends the
        // remaining 400 from offset 600.
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Waits for input, then returns what a single recv delivers, which may be less than size. For a
// size above 0, a result of 0 means the peer closed the connection; -1 stands for a timeout as
// well as an error. A negative timeoutMs checks once without waiting.
long tcpReceive(int handle, char* buffer, std::size_t size, int timeoutMs)
{
    if (handle < 0)
        return -1;
    pollfd watch{handle, POLLIN, 0};
    int ready;
    do
        ready = ::poll(&watch, 1, timeoutMs < 0 ? 0 : timeoutMs);
    while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return -1;
    ssize_t received;
    do
        received = ::recv(handle, buffer, size, 0);
    while (received < 0 && errno == EINTR);
    return received < 0 ? -1 : static_cast<long>(received);
}

void tcpClose(int handle)
{
    if (handle >= 0)
        ::close(handle);
}

} // namespace platform
