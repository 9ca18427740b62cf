/*
 * Serves one phone client over a socket on its own thread. run() first waits for a login, which
 * the resolver turns into a SimPhone, then attaches to that phone and loops over poll(): it writes
 * queued output, hands whole messages to the phone, sends pings, and ends on silence or error.
 * Other threads reach it through queue(), drop() and stop(); output is guarded by outMutex_, and
 * an eventfd wakes the poll. The receive buffer is used by the connection thread alone.
 */
#include "simcloud/phones/PhoneConnection.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "simcloud/phones/SimPhone.h"

namespace simcloud {

namespace proto = swplay::proto;

namespace {
constexpr size_t kVideoBudget = 2u * 1024 * 1024;
constexpr size_t kMaxOut = 16u * 1024 * 1024;
constexpr int kLoginTimeoutMs = 5000;
constexpr int kPingAfterMs = 1000;
constexpr int kIdleTimeoutMs = 30000;

int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

PhoneConnection::PhoneConnection(int fd, Resolver resolver) : fd_(fd), resolver_(std::move(resolver))
{
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

PhoneConnection::~PhoneConnection()
{
    stop();
    if (fd_ >= 0)
        ::close(fd_);
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

void PhoneConnection::start()
{
    thread_ = std::thread(&PhoneConnection::run, this);
}

void PhoneConnection::stop()
{
    stopping_ = true;
    wake();
    // A thread can't join itself, so a stop() made on the connection thread only sets the flag and
    // wakes the poll.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void PhoneConnection::wake()
{
    uint64_t one = 1;
    ssize_t r = ::write(wakeFd_, &one, sizeof one);
    (void)r;
}

// Ends the connection without waiting for its thread. The descriptor is shut down, not closed, so
// its number can't be reused while the thread still polls it.
void PhoneConnection::drop()
{
    stopping_ = true;
    if (fd_ >= 0)
        ::shutdown(fd_, SHUT_RDWR);
    wake();
}

bool PhoneConnection::queue(std::vector<uint8_t> message, bool droppable)
{
    {
        std::lock_guard<std::mutex> lock(outMutex_);
        const size_t pending = out_.pending();
        // With 3 MiB pending a droppable message is refused while a small other one still fits;
        // nothing may take the total above 16 MiB. The caller learns of a refusal by false.
        if (stopping_ || (droppable && pending > kVideoBudget) || pending + message.size() > kMaxOut)
            return false;
        out_.append(message);
        lastQueuedMs_ = nowMs();
    }
    wake();
    return true;
}

bool PhoneConnection::flush()
{
    std::lock_guard<std::mutex> lock(outMutex_);
    return out_.flush(fd_, 256 * 1024);
}

bool PhoneConnection::readSome()
{
    if (rx_.size() - rxLen_ < 64 * 1024)
        rx_.resize(rxLen_ + 64 * 1024);
    ssize_t r = ::recv(fd_, rx_.data() + rxLen_, rx_.size() - rxLen_, MSG_DONTWAIT);
    if (r == 0)
        return false;
    if (r < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    rxLen_ += size_t(r);
    return true;
}

// False has two meanings: with broken unset more bytes are needed, with broken set the stream
// can't be parsed and must end.
bool PhoneConnection::takeMessage(proto::Header& header, std::vector<uint8_t>& payload, bool& broken)
{
    broken = false;
    if (rxLen_ < proto::kHeaderSize)
        return false;
    if (!proto::parseHeader(rx_.data(), header)) {
        broken = true;
        return false;
    }
    size_t whole = proto::kHeaderSize + header.length;
    if (rxLen_ < whole) {
        if (rx_.size() < whole)
            rx_.resize(whole);
        return false;
    }
    payload.assign(rx_.begin() + proto::kHeaderSize, rx_.begin() + long(whole));
    // Moves what follows to the front, since parsing starts at offset 0.
    std::memmove(rx_.data(), rx_.data() + whole, rxLen_ - whole);
    rxLen_ -= whole;
    return true;
}

bool PhoneConnection::readLogin(SimPhone*& phone)
{
    // A fixed deadline for the whole login: a client that sends a byte now and then gets no more
    // time.
    const int64_t deadline = nowMs() + kLoginTimeoutMs;
    while (!stopping_) {
        proto::Header h;
        std::vector<uint8_t> payload;
        bool broken;
        if (takeMessage(h, payload, broken)) {
            proto::LoginMsg login;
            if (h.type != proto::MsgType::Login || !proto::decode(payload.data(), payload.size(), login))
                return false;
            int32_t code = proto::kLoginOk;
            std::string why;
            phone = resolver_(login, code, why);
            if (!phone) {
                // run() doesn't reach its loop after a refusal, so the reply is flushed here.
                queue(proto::encode(proto::LoginResultMsg{code, why}));
                flush();
                return false;
            }
            // Queued before run() attaches to the phone, so it precedes whatever the phone sends.
            queue(proto::encode(proto::LoginResultMsg{proto::kLoginOk, "welcome"}));
            return true;
        }
        if (broken)
            return false;
        int left = int(deadline - nowMs());
        if (left <= 0)
            return false;
        pollfd p[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (poll(p, 2, left) < 0 && errno != EINTR)
            return false;
        if (p[1].revents) {
            uint64_t v;
            while (::read(wakeFd_, &v, sizeof v) > 0) {
            }
        }
        if ((p[0].revents & (POLLIN | POLLHUP | POLLERR)) && !readSome())
            return false;
    }
    return false;
}

void PhoneConnection::run()
{
    SimPhone* phone = nullptr;
    if (readLogin(phone)) {
        // Needs a shared_ptr owner, and keeps this object alive until the thread is done with the
        // phone.
        auto self = shared_from_this();
        phone->attach(self);
        int64_t lastRx = nowMs();
        while (!stopping_) {
            bool haveOut;
            int64_t sinceQueued;
            {
                std::lock_guard<std::mutex> lock(outMutex_);
                haveOut = !out_.empty();
                sinceQueued = nowMs() - lastQueuedMs_;
            }
            // A ping follows a second without queued output, and the 500 ms poll below bounds the
            // delay to about 1.5 s. queue() also wakes that poll, and the next pass then asks for
            // POLLOUT.
            if (sinceQueued >= kPingAfterMs)
                queue(proto::encode(proto::PingMsg{uint64_t(nowMs()) * 1000}));
            // POLLOUT is asked for only with output waiting; a writable socket would otherwise
            // make poll() return at once, over and over.
            pollfd p[2] = {{fd_, short(POLLIN | (haveOut ? POLLOUT : 0)), 0}, {wakeFd_, POLLIN, 0}};
            int n = poll(p, 2, kPingAfterMs / 2);
            if (n < 0 && errno != EINTR)
                break;
            if (p[1].revents) {
                uint64_t v;
                while (::read(wakeFd_, &v, sizeof v) > 0) {
                }
            }
            if ((p[0].revents & POLLOUT) && !flush())
                break;
            if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                if (!readSome())
                    break;
                lastRx = nowMs();
                proto::Header h;
                std::vector<uint8_t> payload;
                bool broken = false;
                while (takeMessage(h, payload, broken))
                    phone->onMessage(*this, h.type, payload);
                if (broken)
                    break;
            }
            // Only received bytes count, so our own pings don't keep a silent client connected
            // beyond 30 s.
            if (nowMs() - lastRx > kIdleTimeoutMs)
                break;
        }
        phone->detach(this);
    }
    stopping_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    // Set last, after the detach and the shutdown, so whoever sees it finds the thread's work
    // done.
    finished_ = true;
}

} // namespace simcloud
