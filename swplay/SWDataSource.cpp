/*
 * Holds the settings of one stream and turns input calls into protocol messages for the running
 * session. Setters store values in Impl under its mutex; open() copies the connection settings
 * into a new Session, which fetches the login through loginMessage() at each connection. Input
 * calls encode their message and go through Impl::send(), which takes a shared reference to the
 * session under the lock and sends outside it. close() takes the session away, so the source can
 * be opened again afterwards.
 */
#include "swplay/SWDataSource.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "swplay/Log.h"
#include "swplay/Protocol.h"
#include "swplay/SWErrors.h"
#include "swplay/Session.h"
#include "swplay/ThreadName.h"

namespace {
constexpr int kDefaultTimeoutSec = 5;
constexpr int kMaxTextBytes = 1024 * 1024;
} // namespace

struct SWDataSource::Impl {
    int playerId = 0;
    SWDataSourceListener* listener = nullptr;
    // Shared with the session, which writes it on its own thread. Shared ownership keeps it valid
    // if the session is released later than this object, and the last rotation stays readable
    // after close().
    std::shared_ptr<std::atomic<int>> rotation = std::make_shared<std::atomic<int>>(0);

    mutable std::mutex mutex; // guards everything below
    std::string address;
    uint16_t port = 0;
    int userId = 0;
    int flags = 0;
    std::string sessionId;
    std::string instanceCode;
    bool reconnectable = false;
    int maxReconnect = 5;
    int connectTimeoutSec = kDefaultTimeoutSec;
    int idleTimeoutSec = kDefaultTimeoutSec;
    bool enableInput = true;
    int businessType = 0;
    swplay::proto::VideoLevelMsg level;
    bool screenCastOn = true;
    // Non-null from open() to close(), even if the session's thread has already given up, so it
    // does not mean connected.
    std::shared_ptr<swplay::Session> session;

    // Runs on the session's thread for each connection, so a level, cast state or login value
    // changed meanwhile goes into the next login. It takes the mutex: whoever holds that must not
    // wait for the session's thread.
    swplay::proto::LoginMsg loginMessage() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        swplay::proto::LoginMsg m;
        m.businessType = uint16_t(businessType);
        m.screenCast = screenCastOn;
        m.userId = userId;
        m.flags = flags;
        m.level = level;
        m.instanceCode = instanceCode;
        m.sessionId = sessionId;
        return m;
    }

    // Returns a counted reference, so a close() on another thread cannot destroy the session while
    // the caller uses it. With input true, null can also mean that input is switched off.
    std::shared_ptr<swplay::Session> currentSession(bool input) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (input && !enableInput)
            return nullptr;
        return session;
    }

    int send(std::vector<uint8_t> message, bool input = true) const
    {
        auto s = currentSession(input);
        if (!s)
            return input && !enableInput ? SW_ERR_NO_INPUT : SW_ERR_NOT_CONNECTED;
        return s->send(std::move(message));
    }
};

SWDataSource::SWDataSource(int playerId, SWDataSourceListener* listener) : d(std::make_unique<Impl>())
{
    d->playerId = playerId;
    d->listener = listener;
}

SWDataSource::~SWDataSource()
{
    close();
}

int SWDataSource::getPlayerId() const
{
    return d->playerId;
}

int SWDataSource::setLoginParams(const char* address, uint16_t port, int userId, const char* sessionId,
                                 const char* instanceCode, int flags)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // A std::string cannot be built from null, so null becomes empty text. A running session keeps
    // the address and port copied in open(), but the login values are read again at its next
    // login.
    d->address = address ? address : "";
    d->port = port;
    d->userId = userId;
    d->sessionId = sessionId ? sessionId : "";
    d->instanceCode = instanceCode ? instanceCode : "";
    d->flags = flags;
    return SW_OK;
}

int SWDataSource::setReconnectable(bool reconnectable)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->reconnectable = reconnectable;
    return SW_OK;
}

int SWDataSource::setPlayParams(const char*, int, int, int, int maxReconnect, int, int, int,
                                int connectTimeoutSec, int idleTimeoutSec, int, int enableInput, int)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // A negative count becomes 0, which the session treats as no limit, so -1 and 0 act alike.
    d->maxReconnect = maxReconnect < 0 ? 0 : maxReconnect;
    d->connectTimeoutSec = connectTimeoutSec > 0 ? connectTimeoutSec : kDefaultTimeoutSec;
    d->idleTimeoutSec = idleTimeoutSec > 0 ? idleTimeoutSec : kDefaultTimeoutSec;
    // Read at each input call, so it acts at once, while the values above wait for the next
    // open().
    d->enableInput = enableInput != 0;
    return SW_OK;
}

int SWDataSource::setBusinessType(int type)
{
    // The login carries the type in 16 bits; 65536 would wrap to 0 in loginMessage().
    if (type < 0 || type > 0xFFFF)
        return SW_ERR_INVALID_ARG;
    std::lock_guard<std::mutex> lock(d->mutex);
    d->businessType = type;
    return SW_OK;
}

int SWDataSource::setVideoLevel(int resolutionLevel, int width, int height, int videoQuality, int bitrate,
                                int fps)
{
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || bitrate <= 0 || fps <= 0 || fps > 120)
        return SW_ERR_INVALID_ARG;
    swplay::proto::VideoLevelMsg m{resolutionLevel, width, height, videoQuality, bitrate, fps};
    std::shared_ptr<swplay::Session> s;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->level = m;
        s = d->session;
    }
    // Not connected: the login carries it.
    if (s)
        s->send(swplay::proto::encode(m));
    // A refused send is ignored: the stored level counts as success.
    return SW_OK;
}

int SWDataSource::sendKeyEvent(int action, int code)
{
    return d->send(swplay::proto::encode(swplay::proto::KeyMsg{action, code}));
}

int SWDataSource::sendInputString(const char* bytes, int length)
{
    // Null is accepted with length 0 and gives an empty text message.
    if (length < 0 || length > kMaxTextBytes || (length > 0 && !bytes))
        return SW_ERR_INVALID_ARG;
    return d->send(swplay::proto::encodeBytes(swplay::proto::MsgType::Text, bytes, size_t(length)));
}

int SWDataSource::sendInputLocation(double longitude, double latitude, double altitude, double speed,
                                    double bearing, double accuracy, double spare1, double spare2,
                                    const char* provider)
{
    swplay::proto::LocationMsg m;
    double values[8] = {longitude, latitude, altitude, speed, bearing, accuracy, spare1, spare2};
    std::copy(values, values + 8, m.values);
    m.provider = provider ? provider : "";
    return d->send(swplay::proto::encode(m));
}

int SWDataSource::screenCast(int on)
{
    std::shared_ptr<swplay::Session> s;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->screenCastOn = on != 0;
        s = d->session;
    }
    if (s)
        s->send(swplay::proto::encode(swplay::proto::ScreenCastMsg{on != 0}));
    return SW_OK;
}

int SWDataSource::getScreenRotation()
{
    return *d->rotation;
}

int SWDataSource::sendInputGyro(float x, float y, float z)
{
    return d->send(swplay::proto::encode(swplay::proto::GyroMsg{x, y, z}));
}

int SWDataSource::sendInputGameController(unsigned int type, unsigned int state, unsigned int button,
                                          unsigned int leftX, unsigned int leftY, unsigned int rightX,
                                          unsigned int rightY, unsigned int leftTrigger,
                                          unsigned int rightTrigger)
{
    swplay::proto::GameControllerMsg m{
        {type, state, button, leftX, leftY, rightX, rightY, leftTrigger, rightTrigger}};
    return d->send(swplay::proto::encode(m));
}

int SWDataSource::sendTouchEvent(int action, int count, const int* xs, const int* ys, const float* pressures,
                                 int refWidth, int refHeight)
{
    if (count <= 0 || count > swplay::proto::kMaxTouchPoints || !xs || !ys)
        return SW_ERR_INVALID_ARG;
    swplay::proto::TouchMsg m;
    m.action = action;
    // Out-of-range sizes become 0 rather than wrap: 70000 cast to 16 bits would read as 4464.
    m.refWidth = uint16_t(refWidth > 0 && refWidth <= 0xFFFF ? refWidth : 0);
    m.refHeight = uint16_t(refHeight > 0 && refHeight <= 0xFFFF ? refHeight : 0);
    for (int i = 0; i < count; ++i)
        m.points.push_back({xs[i], ys[i], pressures ? pressures[i] : 0.0f});
    return d->send(swplay::proto::encode(m));
}

bool SWDataSource::isConnected() const
{
    // Passes false so that switched-off input does not make a live session look absent.
    auto s = d->currentSession(false);
    return s && s->loggedIn();
}

int SWDataSource::open(swplay::VideoSink* sink)
{
    std::shared_ptr<swplay::Session> session;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        // A session that ended by itself still counts; close() has to come first.
        if (d->session)
            return SW_ERR_STATE;
        swplay::SessionConfig config;
        config.address = d->address;
        config.port = d->port;
        config.reconnectable = d->reconnectable;
        config.maxReconnect = d->maxReconnect;
        config.connectTimeoutMs = d->connectTimeoutSec * 1000;
        config.idleTimeoutMs = d->idleTimeoutSec * 1000;
        config.logName = d->instanceCode;
        Impl* impl = d.get();
        // The session calls back through the bare impl pointer, so Impl has to outlive the
        // session's thread.
        session = std::make_shared<swplay::Session>(
            config, d->listener, sink, [impl] { return impl->loginMessage(); }, d->rotation);
        d->session = session;
    }
    swplay::Log::write(swplay::Log::Info, "[%s] opening stream to %s:%u", d->instanceCode.c_str(),
                       d->address.c_str(), unsigned(d->port));
    session->start();
    return SW_OK;
}

void SWDataSource::close()
{
    std::shared_ptr<swplay::Session> session;
    {
        // Only the hand-over is locked. stop() may join the session's thread, which could be
        // waiting for this mutex in loginMessage(), so joining under the lock could deadlock.
        std::lock_guard<std::mutex> lock(d->mutex);
        session.swap(d->session);
    }
    if (!session)
        return;
    session->stop();
    // Asked from one of the session's own callbacks: it can only be joined from another thread.
    if (session->isOwnThread())
        std::thread([s = std::move(session)]() mutable {
            swplay::nameThisThread("sw-release");
            // If this is the last reference, ~Session runs here and joins the session's thread.
            s.reset();
        }).detach();
}
