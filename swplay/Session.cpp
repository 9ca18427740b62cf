/*
 * Runs a phone connection on a thread of its own: run() connects, logs in and serves the link
 * until something ends it, then waits and tries again if the configuration allows. Calls such as
 * send(), abort() and stop() leave a message, a code or a flag and then wake that thread's poll()
 * through an eventfd. Received bytes collect in rx_, handleMessages() cuts them into whole
 * messages, and handle() passes these to the sink and the listener. Messages are accepted for
 * sending only between a good login answer and the end of that connection; the login itself is
 * queued directly. outMutex_ guards the output queue, the accepting flag and the pending abort.
 */
#include "swplay/Session.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "swplay/Log.h"
#include "swplay/SWDataSourceListener.h"
#include "swplay/SWErrors.h"
#include "swplay/ThreadName.h"

namespace swplay {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kMaxOutQueue = 8u * 1024 * 1024;
constexpr size_t kReadChunk = 64 * 1024;
constexpr int kPingIntervalMs = 2000;
// A link that stayed logged in this long counts as working even without a
// picture (a paused video sends none), so the reconnect back-off starts anew.
constexpr int kStableLinkMs = 30000;
// Ends the read loop after a callback stopped the session from inside.
constexpr int kStopped = -1;

// Rounds down, so less than a millisecond left gives 0. The cap of 60000 keeps the value within
// int; callers wait in a loop and ask again, so a longer wait is just split.
int msUntil(Clock::time_point t)
{
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
    return ms < 0 ? 0 : int(std::min<long long>(ms, 60000));
}

// attempt must be at least 1, since it indexes steps[attempt - 1]: attempt 1 waits 200 ms, attempt
// 3 waits 1000 ms, and attempt 4 onwards 2000 ms.
int backoffMs(int attempt)
{
    static const int steps[] = {200, 500, 1000};
    return attempt <= 3 ? steps[attempt - 1] : 2000;
}

// Wall-clock time, because the value leaves the process in a ping. Deadlines use the steady Clock
// instead, so setting the system time cannot move them.
uint64_t nowUs()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count());
}

} // namespace

Session::Session(SessionConfig config, SWDataSourceListener* listener, VideoSink* sink,
                 std::function<proto::LoginMsg()> login, std::shared_ptr<std::atomic<int>> rotation)
    : config_(std::move(config)), listener_(listener), sink_(sink), login_(std::move(login)),
      rotation_(std::move(rotation))
{
    // Non-blocking matters: drainWake() reads until a read fails, and would hang on a blocking
    // descriptor.
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

// stop() comes first because the thread polls both descriptors; they may be closed only once it
// has been joined.
Session::~Session()
{
    stop();
    closeSocket();
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

void Session::start()
{
    // The sink gets its control before the thread exists, so it is in place when the first packet
    // arrives.
    if (sink_)
        sink_->attachControl(this);
    thread_ = std::thread(&Session::run, this);
}

// May be called repeatedly, and also from a listener callback. The flag is set before the wake, so
// the woken thread finds it. On the session's own thread the join is left out, as a thread cannot
// join itself; a later call from another thread, such as the one in the destructor, does it.
void Session::stop()
{
    stopping_ = true;
    wake();
    // Before the join: the pipeline must not call back into a session that is ending.
    if (sink_ && !sinkDetached_.exchange(true))
        sink_->attachControl(nullptr);
    if (thread_.joinable() && !isOwnThread())
        thread_.join();
}

// An eventfd adds up its writes, so several wakes before the next read count as one. The result
// can be ignored: a write refused because the counter is full means the descriptor is already
// readable.
void Session::wake()
{
    if (wakeFd_ >= 0) {
        uint64_t one = 1;
        ssize_t r = ::write(wakeFd_, &one, sizeof one);
        (void)r;
    }
}

void Session::drainWake()
{
    uint64_t v;
    while (::read(wakeFd_, &v, sizeof v) > 0) {
    }
}

// Before start() thread_ holds the id of no thread, which equals no running thread's id, so this
// is false.
bool Session::isOwnThread() const
{
    return thread_.get_id() == std::this_thread::get_id();
}

// Returns true after the full wait and false once the session is stopping. Wakes with another
// cause, such as an abort(), are drained and the wait goes on for the time left.
bool Session::sleepInterruptible(int ms)
{
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!stopping_) {
        int left = msUntil(until);
        if (left == 0)
            return true;
        pollfd p{wakeFd_, POLLIN, 0};
        if (poll(&p, 1, left) > 0)
            drainWake();
    }
    return false;
}

void Session::closeSocket()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

// Callable from any thread. Nothing is kept for a later connection: without a completed login the
// message is refused with SW_ERR_NOT_CONNECTED.
int Session::send(std::vector<uint8_t> message)
{
    {
        std::lock_guard<std::mutex> lock(outMutex_);
        if (stopping_ || !accepting_)
            return SW_ERR_NOT_CONNECTED;
        // Only unsent bytes count. With 8388600 bytes pending, a message of 8 still fits the limit
        // of 8388608, while one of 9 gives SW_ERR_BUSY.
        if (out_.pending() + message.size() > kMaxOutQueue)
            return SW_ERR_BUSY;
        out_.append(message);
    }
    // The thread may be in a poll() that does not ask for POLLOUT; without this wake the message
    // would wait until that poll ends for another reason.
    wake();
    return SW_OK;
}

// The result of send() is dropped, so a request made before the login or with a full queue is
// lost.
void Session::requestKeyframe()
{
    send(proto::frame(proto::MsgType::KeyframeRequest, {}));
}

// The first abort of a connection wins and later ones are ignored, so the reported cause is the
// original one. The code must not be 0, which stands for no abort.
void Session::abort(int code, const char* message)
{
    {
        std::lock_guard<std::mutex> lock(outMutex_);
        if (!abortCode_) {
            abortCode_ = code;
            abortMessage_ = message ? message : "";
        }
    }
    wake();
}

void Session::run()
{
    nameThisThread("sw-session");
    int attempt = 0; // 0: the first try, or the first after losing a working link
    while (!stopping_) {
        if (attempt > 0) {
            Log::write(Log::Info, "[%s] reconnecting, attempt %d", config_.logName.c_str(), attempt);
            if (listener_)
                listener_->onReconnecting(attempt);
            if (stopping_)
                break;
        }
        // Blocks for the whole life of the connection. stopping_ is tested before the result is
        // used, so a stop requested by the owner is not reported as a disconnect.
        Result r = runConnection();
        if (stopping_)
            break;
        // Only a login that led to a picture (or a long-lived link) resets the
        // back-off: a phone that drops every login at once must not be
        // reconnected to without end.
        const bool working = r.gotVideo || r.loggedInMs >= kStableLinkMs;
        // The first loss and the loss of any logged-in link are reported. Retries that never
        // logged in stay silent towards the listener, apart from the onReconnecting() before each.
        const bool report = attempt == 0 || r.loggedIn;
        if (working)
            attempt = 0;
        if (report) {
            Log::write(Log::Info, "[%s] disconnected %d: %s", config_.logName.c_str(), r.code,
                       r.message.c_str());
            if (listener_)
                listener_->onDisconnected(r.code, r.message.c_str());
        }
        if (!config_.reconnectable)
            break;
        // With maxReconnect 3 and no working link, tries 0, 1, 2 and 3 are made, and the failure
        // of try 3 ends the loop here. If that last try had logged in, the listener gets two
        // onDisconnected() calls: the link's own code, then this one.
        if (config_.maxReconnect > 0 && attempt >= config_.maxReconnect) {
            std::string why = "reconnect failed: " + r.message;
            Log::write(Log::Info, "[%s] %s", config_.logName.c_str(), why.c_str());
            if (listener_)
                listener_->onDisconnected(SW_DISC_RECONNECT_FAILED, why.c_str());
            break;
        }
        // After a working link attempt was set to 0, so this makes it 1 and the next wait is the
        // shortest, 200 ms.
        ++attempt;
        if (!sleepInterruptible(backoffMs(attempt)))
            break;
    }
}

// Returns 0 with fd_ connected, or a disconnect code with message filled in, except when stopping.
// On failure fd_ may still be open; runConnection() closes it.
int Session::connectSocket(std::string& message)
{
    sockaddr_storage addr{};
    socklen_t addrLen = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&addr);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&addr);
    if (inet_pton(AF_INET, config_.address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(config_.port);
        addrLen = sizeof *v4;
    } else if (inet_pton(AF_INET6, config_.address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(config_.port);
        addrLen = sizeof *v6;
    } else {
        message = "control address is not an IP address";
        return SW_DISC_BAD_ADDRESS;
    }
    if (config_.port == 0) {
        message = "control port is 0";
        return SW_DISC_BAD_ADDRESS;
    }
    fd_ = ::socket(addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        message = std::string("socket: ") + strerror(errno);
        return SW_DISC_CONNECT_FAILED;
    }
    // On a non-blocking socket EINPROGRESS is the normal answer; the loop below waits for the
    // outcome.
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), addrLen) != 0 && errno != EINPROGRESS) {
        message = std::string("connect: ") + strerror(errno);
        return SW_DISC_CONNECT_FAILED;
    }
    auto deadline = Clock::now() + std::chrono::milliseconds(config_.connectTimeoutMs);
    for (;;) {
        if (stopping_)
            return SW_DISC_CONNECT_FAILED;
        int left = msUntil(deadline);
        if (left == 0) {
            message = "connect: timed out";
            return SW_DISC_CONNECT_FAILED;
        }
        // The wake descriptor is polled too, so stop() ends a connect that is still waiting
        // instead of sitting out the timeout.
        pollfd p[2] = {{fd_, POLLOUT, 0}, {wakeFd_, POLLIN, 0}};
        int n = poll(p, 2, left);
        if (n < 0 && errno != EINTR) {
            message = std::string("poll: ") + strerror(errno);
            return SW_DISC_CONNECT_FAILED;
        }
        if (n > 0 && p[1].revents)
            drainWake();
        if (n > 0 && p[0].revents)
            break;
    }
    // A failed connect also makes the socket ready, so readiness alone proves nothing; SO_ERROR
    // tells whether the connect succeeded.
    int err = 0;
    socklen_t len = sizeof err;
    getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len);
    if (err) {
        message = std::string("connect: ") + strerror(err);
        return SW_DISC_CONNECT_FAILED;
    }
    int one = 1;
    // Turns off Nagle's delay, so that small messages such as input events leave at once.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return 0;
}

// Clears what belonged to the previous connection, including an abort that came after it ended.
// rx_ keeps its storage, since rxLen_ alone says how many bytes are valid.
void Session::beginConnection()
{
    rxLen_ = 0;
    videoWidth_ = videoHeight_ = 0;
    gotVideo_ = false;
    std::lock_guard<std::mutex> lock(outMutex_);
    out_.clear();
    accepting_ = false;
    abortCode_ = 0;
    abortMessage_.clear();
}

// Appends to the queue directly, because send() refuses everything until the login is answered.
// login_() is called for each connection, and outside the lock.
void Session::queueLogin()
{
    std::vector<uint8_t> login = proto::encode(login_());
    std::lock_guard<std::mutex> lock(outMutex_);
    out_.clear();
    out_.append(login);
}

// Leaves the abort in place; beginConnection() clears it.
bool Session::takeAbort(int& code, std::string& message)
{
    std::lock_guard<std::mutex> lock(outMutex_);
    if (!abortCode_)
        return false;
    code = abortCode_;
    message = abortMessage_;
    return true;
}

bool Session::haveOutput()
{
    std::lock_guard<std::mutex> lock(outMutex_);
    return !out_.empty();
}

// Does a single recv() per poll round. Bytes left in the socket make the next poll() return at
// once, and pings, output and aborts get their turn in between.
int Session::readOnce(Link& link, std::string& message)
{
    if (rx_.size() - rxLen_ < kReadChunk)
        rx_.resize(rxLen_ + kReadChunk);
    ssize_t r = ::recv(fd_, rx_.data() + rxLen_, rx_.size() - rxLen_, MSG_DONTWAIT);
    if (r == 0) {
        message = rxLen_ ? "connection closed in the middle of a message" : "connection closed by the phone";
        return SW_DISC_CLOSED;
    }
    if (r < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return 0;
        message = std::string("recv: ") + strerror(errno);
        return errno == ECONNRESET ? SW_DISC_CLOSED : SW_DISC_IO;
    }
    rxLen_ += size_t(r);
    const bool wasLoggedIn = link.loggedIn;
    const uint64_t before = completed_;
    const int code = handleMessages(link.loggedIn, message);
    // Only a completed message counts as a sign of life. Parts of one do not, so a message that
    // takes longer than the idle timeout to arrive, with none completed before it, ends the link.
    if (completed_ != before)
        link.lastMessage = Clock::now();
    if (link.loggedIn && !wasLoggedIn) {
        link.loginTime = Clock::now();
        link.picturesAtLogin = sink_ ? sink_->picturesSoFar() : -1;
    }
    return code;
}

int Session::serveLink(Link& link, std::string& message)
{
    const auto loginDeadline = Clock::now() + std::chrono::milliseconds(config_.connectTimeoutMs);
    auto nextPing = Clock::now() + std::chrono::milliseconds(kPingIntervalMs);
    int code = 0;
    while (!stopping_ && !code) {
        if (takeAbort(code, message))
            break;
        // Before the login the deadline is fixed, so pings from the phone do not extend it.
        // Afterwards it moves on with each read that completes a message.
        auto deadline = link.loggedIn ? link.lastMessage + std::chrono::milliseconds(config_.idleTimeoutMs)
                                      : loginDeadline;
        if (Clock::now() >= deadline) {
            message = link.loggedIn ? "nothing received from the phone" : "no login answer";
            return SW_DISC_TIMEOUT;
        }
        if (link.loggedIn && Clock::now() >= nextPing) {
            nextPing = Clock::now() + std::chrono::milliseconds(kPingIntervalMs);
            send(proto::encode(proto::PingMsg{nowUs()}));
        }
        const bool haveOut = haveOutput();
        int timeout = std::min(msUntil(deadline), link.loggedIn ? msUntil(nextPing) : 60000);
        // POLLOUT is asked for only while something is queued: an idle socket is nearly always
        // writable, and poll() would return at once in a busy loop.
        pollfd p[2] = {{fd_, short(POLLIN | (haveOut ? POLLOUT : 0)), 0}, {wakeFd_, POLLIN, 0}};
        // At least 1 ms, as msUntil() gives 0 for the last fraction of a millisecond and the loop
        // would spin through it.
        int n = poll(p, 2, std::max(timeout, 1));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            message = std::string("poll: ") + strerror(errno);
            return SW_DISC_IO;
        }
        if (p[1].revents)
            drainWake();
        // An abort that came during the wait ends the link before another read.
        if (takeAbort(code, message) || stopping_)
            break;
        if ((p[0].revents & POLLOUT) && !flushOut(fd_)) {
            message = std::string("send: ") + strerror(errno);
            return SW_DISC_IO;
        }
        // POLLHUP and POLLERR also lead to a read, because recv() then returns the remaining data,
        // the end of the stream or the error to report.
        if (p[0].revents & (POLLIN | POLLHUP | POLLERR))
            code = readOnce(link, message);
    }
    return code;
}

void Session::endConnection()
{
    {
        // Both steps share one lock, so no send() can slip a message in after the queue is
        // emptied.
        std::lock_guard<std::mutex> lock(outMutex_);
        accepting_ = false;
        out_.clear();
    }
    loggedIn_ = false;
    closeSocket();
    // A buffer grown beyond 256 KiB by a large message is given back rather than held through the
    // reconnect wait.
    if (rx_.size() > 4 * kReadChunk) {
        rx_.clear();
        rx_.shrink_to_fit();
    }
}

Session::Result Session::runConnection()
{
    Result res;
    beginConnection();
    res.code = connectSocket(res.message);
    if (res.code) {
        closeSocket();
        return res;
    }
    Log::write(Log::Detail, "[%s] socket connected, logging in", config_.logName.c_str());
    queueLogin();
    Link link;
    link.lastMessage = link.loginTime = Clock::now();
    res.code = serveLink(link, res.message);
    endConnection();
    res.loggedIn = link.loggedIn;
    // A decoding sink must have shown a picture; without one a frame counts.
    const long long pictures = sink_ ? sink_->picturesSoFar() : -1;
    // The sink's count runs on across connections, so it is compared with its value at login: 120
    // then and 120 now means this link showed nothing, even if frames arrived.
    res.gotVideo = link.picturesAtLogin >= 0 ? pictures > link.picturesAtLogin : gotVideo_;
    if (link.loggedIn)
        res.loggedInMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - link.loginTime).count();
    return res;
}

// Takes the same path as readOnce() without a socket. Input is copied in pieces that fit the free
// space, which is at least 64 KiB, so each round makes progress.
int Session::feedForFuzzing(const uint8_t* data, size_t size, bool& loggedIn, std::string& message)
{
    while (size > 0) {
        if (rx_.size() - rxLen_ < kReadChunk)
            rx_.resize(rxLen_ + kReadChunk);
        const size_t take = std::min(size, rx_.size() - rxLen_);
        std::memcpy(rx_.data() + rxLen_, data, take);
        rxLen_ += take;
        data += take;
        size -= take;
        if (int code = handleMessages(loggedIn, message))
            return code;
    }
    return 0;
}

// The lock is held while sending, which is short because the queue never waits for the socket. The
// sent front is cut off once it exceeds 64 KiB.
bool Session::flushOut(int fd)
{
    std::lock_guard<std::mutex> lock(outMutex_);
    return out_.flush(fd, kReadChunk);
}

// Handles every whole message in rx_ and moves the incomplete rest to the front. With messages of
// 100 and 50 bytes and 30 bytes of a third, pos ends at 150 and rxLen_ becomes 30. A nonzero code
// stops at once, leaving later messages unhandled.
int Session::handleMessages(bool& loggedInNow, std::string& message)
{
    size_t pos = 0;
    int code = 0;
    while (!code && rxLen_ - pos >= proto::kHeaderSize) {
        proto::Header h;
        if (!proto::parseHeader(rx_.data() + pos, h)) {
            message = h.magic != proto::kMagic ? "not a phone stream (bad magic)"
                                               : "impossible message length " + std::to_string(h.length);
            return SW_DISC_PROTOCOL;
        }
        size_t whole = proto::kHeaderSize + h.length;
        if (rxLen_ - pos < whole)
            break;
        // The payload points into rx_ and is valid only during this call, as the bytes are moved
        // and the buffer may be resized afterwards.
        code = handle(h.type, rx_.data() + pos + proto::kHeaderSize, h.length, loggedInNow, message);
        pos += whole;
        ++completed_;
    }
    if (pos) {
        std::memmove(rx_.data(), rx_.data() + pos, rxLen_ - pos);
        rxLen_ -= pos;
    }
    // Room for the whole pending message, so a large key frame is read in one
    // piece; only for a header that passed its checks, and never once the
    // connection is judged ended.
    if (!code && rxLen_ >= proto::kHeaderSize) {
        proto::Header h;
        if (!proto::parseHeader(rx_.data(), h)) {
            message = h.magic != proto::kMagic ? "not a phone stream (bad magic)"
                                               : "impossible message length " + std::to_string(h.length);
            return SW_DISC_PROTOCOL;
        }
        size_t whole = proto::kHeaderSize + h.length;
        if (rx_.size() < whole)
            rx_.resize(whole);
    }
    return code;
}

int Session::handle(proto::MsgType type, const uint8_t* payload, size_t size, bool& loggedInNow,
                    std::string& message)
{
    using proto::MsgType;
    if (!loggedInNow && type != MsgType::LoginResult && type != MsgType::Ping) {
        message = "message before the login answer";
        return SW_DISC_PROTOCOL;
    }
    switch (type) {
    case MsgType::LoginResult: {
        proto::LoginResultMsg m;
        if (!proto::decode(payload, size, m)) {
            message = "bad login answer";
            return SW_DISC_PROTOCOL;
        }
        // A repeated login answer is ignored, so the sink's stream start and onConnected() happen
        // once per connection.
        if (loggedInNow)
            return 0;
        if (m.code != proto::kLoginOk) {
            message = "login refused (" + std::to_string(m.code) + "): " + m.message;
            return SW_DISC_LOGIN_REFUSED;
        }
        loggedInNow = true;
        loggedIn_ = true;
        {
            std::lock_guard<std::mutex> lock(outMutex_);
            // Set before onConnected(), so input sent from inside that callback is accepted. The
            // lock ends with this block, since send() takes the same mutex.
            accepting_ = true;
        }
        if (sink_)
            sink_->onStreamStart();
        Log::write(Log::Info, "[%s] connected", config_.logName.c_str());
        if (listener_)
            listener_->onConnected();
        // A callback may have called stop(). The nonzero code then keeps messages already buffered
        // from reaching the listener; run() sees stopping_ and does not report it.
        return stopping_ ? kStopped : 0;
    }
    case MsgType::VideoConfig: {
        proto::VideoConfigMsg m;
        if (!proto::decode(payload, size, m) || m.rotation > 3) {
            message = "bad video configuration";
            return SW_DISC_PROTOCOL;
        }
        // rotation_ is shared with the session's creator and not reset here, so an unchanged
        // rotation is not announced again after a reconnect. The video size is reset per
        // connection, so it is.
        if (rotation_->exchange(m.rotation) != m.rotation && listener_)
            listener_->onScreenRotation(m.rotation);
        if (stopping_)
            return kStopped;
        if (m.videoWidth != videoWidth_ || m.videoHeight != videoHeight_) {
            videoWidth_ = m.videoWidth;
            videoHeight_ = m.videoHeight;
            if (sink_)
                sink_->onVideoSize(m.videoWidth, m.videoHeight);
            if (listener_)
                listener_->onVideoSizeChanged(m.videoWidth, m.videoHeight);
        }
        return stopping_ ? kStopped : 0;
    }
    case MsgType::VideoFrame: {
        proto::VideoFrameHead head;
        const uint8_t* data = nullptr;
        size_t len = 0;
        if (!proto::decodeVideoFrame(payload, size, head, data, len)) {
            message = "bad video frame";
            return SW_DISC_PROTOCOL;
        }
        // A frame without data is accepted, but neither counts as video nor reaches the sink.
        if (len)
            gotVideo_ = true;
        if (sink_ && len)
            sink_->onVideoPacket(data, len, head.captureUs, head.flags & proto::kFrameKey);
        return 0;
    }
    case MsgType::Clipboard:
    case MsgType::PlayInfo: {
        // The payload has no terminating zero of its own; the copy supplies one for the callbacks,
        // and the length passed on leaves it out.
        std::string text(reinterpret_cast<const char*>(payload), size);
        if (listener_) {
            if (type == MsgType::Clipboard)
                listener_->onCopyFromRemote(text.c_str(), int(text.size()));
            else
                listener_->onPlayInfo(text.c_str());
        }
        return stopping_ ? kStopped : 0;
    }
    default:
        // Pings and kinds a newer phone may send.
        return 0;
    }
}

} // namespace swplay
