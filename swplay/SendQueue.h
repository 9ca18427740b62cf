#pragma once
// Bytes waiting to go out on a non-blocking socket, sent as far as the socket
// takes them. Both ends of the streaming protocol use it; the owner guards it
// with its own mutex.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <sys/socket.h>

namespace swplay {

class SendQueue {
public:
    size_t pending() const { return bytes_.size() - sent_; }
    bool empty() const { return pending() == 0; }

    void append(const std::vector<uint8_t>& message)
    {
        bytes_.insert(bytes_.end(), message.begin(), message.end());
    }
    void clear()
    {
        bytes_.clear();
        sent_ = 0;
    }

    // Sends what the socket takes now; false on a socket error. The sent
    // front is dropped once it grows past compactAfter bytes.
    bool flush(int fd, size_t compactAfter)
    {
        while (sent_ < bytes_.size()) {
            const ssize_t n =
                ::send(fd, bytes_.data() + sent_, bytes_.size() - sent_, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                    break;
                return false;
            }
            sent_ += size_t(n);
        }
        if (sent_ == bytes_.size()) {
            clear();
        } else if (sent_ > compactAfter) {
            bytes_.erase(bytes_.begin(), bytes_.begin() + long(sent_));
            sent_ = 0;
        }
        return true;
    }

private:
    std::vector<uint8_t> bytes_;
    size_t sent_ = 0;
};

} // namespace swplay
