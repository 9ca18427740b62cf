#pragma once
// A thin blocking IPv4 TCP socket layer over the operating system's sockets,
// for the small raw client. Handles are plain ints, -1 for none. Any thread;
// nothing here throws.
#include <cstddef>
#include <string>

namespace platform {

// A connected stream socket to the dotted IPv4 address and port, or -1.
int tcpConnect(const std::string& ipv4, int port);
// Writes every byte, repeating partial sends; false on a socket error.
bool tcpSendAll(int handle, const char* data, std::size_t size);
// Waits at most timeoutMs for data, then receives at most size bytes:
// the count received, 0 when the peer closed, -1 on an error or time-out.
long tcpReceive(int handle, char* buffer, std::size_t size, int timeoutMs);
void tcpClose(int handle);

} // namespace platform
