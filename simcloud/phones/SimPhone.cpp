/*
 * Keeps one phone's state behind mutex_ and turns it into a paced H.264 stream. A client passes
 * acceptLogin() and is then put on the connection list by attach(), which wakes run(). Input
 * through onMessage() and the test controls change fields and set dirty_ or forceKeyframe_, and
 * run() picks these up at its next frame time. run() copies the state under the lock, draws and
 * encodes without it, then takes it again to queue the result on each connection. The private
 * helpers take no lock themselves, so their callers must hold mutex_ already.
 */
#include "simcloud/phones/SimPhone.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <QImage>

#include "simcloud/phones/H264Encoder.h"
#include "simcloud/phones/PhoneConnection.h"
#include "simcloud/phones/PhoneScreen.h"

namespace simcloud {

namespace proto = swplay::proto;
using json = nlohmann::json;

namespace {

// Bounds on what a phone remembers. When events, strokes, keys or text overflow, the oldest part
// goes; a stroke that has reached kMaxStrokePoints ignores further points instead.
constexpr size_t kMaxEvents = 20000;
constexpr size_t kMaxStrokes = 8;
constexpr size_t kMaxStrokePoints = 200;
constexpr size_t kMaxKeys = 8;
constexpr size_t kMaxTextChars = 40;
constexpr int64_t kMinForcedKeyIntervalMs = 500;

int64_t epochMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t epochUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

unsigned hueOf(const std::string& id)
{
    // FNV-1a over the id, with unsigned wrap-around, so the same id gives the same hue (0 to 359)
    // on each run.
    unsigned h = 2166136261u;
    for (unsigned char c : id)
        h = (h ^ c) * 16777619u;
    return h % 360;
}

int even(int v)
{
    // Clears the lowest bit, then applies a floor of 16: 563 becomes 562, and 9 becomes 16.
    return std::max(16, v & ~1);
}

std::string hex(const std::vector<uint8_t>& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// Constant-time so a wrong session id tells nothing about the right one.
bool sameSecret(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool sameConfig(const proto::VideoConfigMsg& a, const proto::VideoConfigMsg& b)
{
    // Covers the seven fields configLocked() fills. A field added there must be compared here too,
    // or run() will not tell clients when it changes.
    return a.videoWidth == b.videoWidth && a.videoHeight == b.videoHeight && a.screenWidth == b.screenWidth &&
           a.screenHeight == b.screenHeight && a.rotation == b.rotation && a.fps == b.fps &&
           a.bitrate == b.bitrate;
}

} // namespace

// hue_ is computed from spec_, not from the moved-from parameter. This relies on spec_ being
// declared before hue_ in the class.
SimPhone::SimPhone(PhoneSpec spec) : spec_(std::move(spec)), hue_(hueOf(spec_.deviceId)) {}

SimPhone::~SimPhone()
{
    // Destroying a std::thread that is still joinable ends the process, so the thread is joined
    // here even if the owner did not call stop().
    stop();
}

void SimPhone::start()
{
    thread_ = std::thread(&SimPhone::run, this);
}

void SimPhone::stop()
{
    std::vector<std::shared_ptr<PhoneConnection>> connections;
    {
        // stopping_ is set under the mutex so that run() cannot miss it between testing its wait
        // condition and going to sleep.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        connections = connections_;
    }
    wake_.notify_all();
    for (auto& c : connections)
        c->drop();
    // Joined without holding mutex_, because run() needs the mutex to see stopping_ and leave. The
    // joinable() test makes a second stop(), or one without start(), harmless.
    if (thread_.joinable())
        thread_.join();
}

void SimPhone::record(json event)
{
    // The caller holds mutex_. The event must be a JSON object; a "t" it already has is
    // overwritten.
    event["t"] = epochMs();
    events_.push_back(std::move(event));
    if (events_.size() > kMaxEvents)
        events_.pop_front();
}

bool SimPhone::acceptLogin(const proto::LoginMsg& login, int32_t& code, std::string& why)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Checked before the refusal counter, so a wrong session id neither uses up a planned refusal
    // nor leaves an event; it only raises failedLogins_.
    if (!sameSecret(login.sessionId, spec_.sessionId)) {
        ++failedLogins_;
        code = proto::kLoginBadSession;
        why = "session id does not match";
        return false;
    }
    // After refuseLogins(2), the next two logins with the right session id get kLoginRefused and
    // the third goes through.
    if (refuseLogins_ > 0) {
        --refuseLogins_;
        ++failedLogins_;
        // Timed, so that tests can see how often a client comes back.
        record({{"type", "loginRefused"}});
        code = proto::kLoginRefused;
        why = "phone busy";
        return false;
    }
    ++logins_;
    record({{"type", "login"},
            {"businessType", login.businessType},
            {"userId", login.userId},
            {"flags", login.flags},
            {"screenCast", login.screenCast},
            {"level",
             {{"width", login.level.width},
              {"height", login.level.height},
              {"bitrate", login.level.bitrate},
              {"fps", login.level.fps}}}});
    // A login without a full size keeps the level already in force, which may come from an earlier
    // client.
    if (login.level.width > 0 && login.level.height > 0)
        applyLevel(login.level);
    // paused_ belongs to the phone, not to the connection, so the latest accepted login decides it
    // for all viewers. No wake-up is needed here because attach() sends one.
    paused_ = !login.screenCast;
    return true;
}

void SimPhone::attach(const std::shared_ptr<PhoneConnection>& connection)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A new client has no configuration and no picture to build on, so run() must send it both
        // before any dependent frame.
        connection->needKeyframe = true;
        connection->configSent = false;
        connections_.push_back(connection);
        forceKeyframe_ = true;
        dirty_ = true;
    }
    // With no connections run() sleeps without a time limit, so this notification is what starts
    // the stream.
    wake_.notify_all();
}

void SimPhone::detach(PhoneConnection* connection)
{
    // Detaching a connection that is not on the list changes nothing and records no logout.
    std::lock_guard<std::mutex> lock(mutex_);
    // Tests see a session's end beside its login.
    if (std::any_of(connections_.begin(), connections_.end(),
                    [connection](const auto& c) { return c.get() == connection; }))
        record({{"type", "logout"}});
    connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                      [connection](const auto& c) { return c.get() == connection; }),
                       connections_.end());
}

void SimPhone::applyLevel(const proto::VideoLevelMsg& m)
{
    // The caller holds mutex_. Values are clamped, not rejected: fps 0 becomes 1 and 120 becomes
    // 60. The lower bound on fps also keeps run() from dividing by zero when it computes the frame
    // period.
    level_.width = std::clamp(m.width, 16, 4096);
    level_.height = std::clamp(m.height, 16, 4096);
    level_.fps = std::clamp(m.fps, 1, 60);
    level_.kbps = std::clamp(m.bitrate, 16, 50000);
    dirty_ = true;
}

void SimPhone::onMessage(PhoneConnection&, proto::MsgType type, const std::vector<uint8_t>& payload)
{
    const uint8_t* p = payload.data();
    const size_t n = payload.size();
    bool wakeThread = false;
    // Held for the whole message, so its event and its state change appear together. A payload
    // that fails to decode leaves neither.
    std::lock_guard<std::mutex> lock(mutex_);
    switch (type) {
    case proto::MsgType::Key: {
        proto::KeyMsg m;
        if (!proto::decode(p, n, m))
            break;
        record({{"type", "key"}, {"action", m.action}, {"code", m.code}});
        // Each decoded key action is recorded, but only actions 1 and 3 add the code to the keys
        // shown on screen.
        if (m.action == 1 || m.action == 3) {
            keys_.push_back(m.code);
            if (keys_.size() > kMaxKeys)
                keys_.pop_front();
            dirty_ = true;
        }
        break;
    }
    case proto::MsgType::Touch: {
        proto::TouchMsg m;
        if (!proto::decode(p, n, m) || m.points.empty())
            break;
        json points = json::array();
        for (const auto& t : m.points)
            points.push_back({t.x, t.y, t.pressure});
        const auto& first = m.points.front();
        // Positions refer to the picture the client knows; the screen has its own size.
        double refW = m.refWidth ? m.refWidth : screenWidth_;
        double refH = m.refHeight ? m.refHeight : screenHeight_;
        // Positions are kept as fractions so that strokes survive a change of size. With a 360x640
        // reference and a 720x1280 screen, a touch at (90, 320) gives 0.25 and 0.5, recorded as
        // screenX 180 and screenY 640. A reference of 0 falls back to the screen's own size, and a
        // negative coordinate is recorded as -1.
        double fx = first.x / refW, fy = first.y / refH;
        record({{"type", "touch"},
                {"action", m.action},
                {"count", m.points.size()},
                {"x", first.x},
                {"y", first.y},
                {"pressure", first.pressure},
                {"points", points},
                {"refWidth", m.refWidth},
                {"refHeight", m.refHeight},
                {"screenX", first.x < 0 ? -1 : int(fx * screenWidth_)},
                {"screenY", first.y < 0 ? -1 : int(fy * screenHeight_)}});
        // Action 0 opens a stroke and action 2 extends the newest one; other actions are recorded
        // but add no point. Only the first pointer is drawn.
        if (m.action == 0) {
            trails_.push_back({QPointF(fx, fy)});
            if (trails_.size() > kMaxStrokes)
                trails_.pop_front();
        } else if (m.action == 2 && first.x >= 0 && first.y >= 0) {
            // A move may arrive with no stroke stored, and back() on an empty deque is undefined,
            // so an empty stroke is added first.
            if (trails_.empty())
                trails_.push_back({});
            if (trails_.back().size() < kMaxStrokePoints)
                trails_.back().push_back(QPointF(fx, fy));
        }
        dirty_ = true;
        break;
    }
    case proto::MsgType::Text: {
        // The payload is the text itself, with no message structure to decode. The event keeps the
        // bytes unchanged, also as hex; only the copy for the screen loses its zero bytes.
        std::string bytes(payload.begin(), payload.end());
        record({{"type", "text"}, {"length", n}, {"hex", hex(payload)}, {"text", bytes}});
        std::string shown;
        for (char c : bytes)
            if (c)
                shown += c;
        // Cut as a QString, so the limit counts UTF-16 units and not UTF-8 bytes. With 38 units
        // shown and 5 added, the oldest 3 drop off.
        QString all = QString::fromStdString(text_) + QString::fromUtf8(shown.data(), int(shown.size()));
        text_ = all.right(int(kMaxTextChars)).toStdString();
        dirty_ = true;
        break;
    }
    case proto::MsgType::Location: {
        proto::LocationMsg m;
        if (!proto::decode(p, n, m))
            break;
        record({{"type", "location"},
                {"longitude", m.values[0]},
                {"latitude", m.values[1]},
                {"values", std::vector<double>(m.values, m.values + 8)},
                {"provider", m.provider}});
        hasGps_ = true;
        longitude_ = m.values[0];
        latitude_ = m.values[1];
        dirty_ = true;
        break;
    }
    case proto::MsgType::Gyro: {
        proto::GyroMsg m;
        if (proto::decode(p, n, m))
            record({{"type", "gyro"}, {"x", m.x}, {"y", m.y}, {"z", m.z}});
        break;
    }
    case proto::MsgType::GameController: {
        proto::GameControllerMsg m;
        if (proto::decode(p, n, m))
            record({{"type", "gameController"}, {"values", std::vector<uint32_t>(m.values, m.values + 9)}});
        break;
    }
    case proto::MsgType::ScreenCast: {
        proto::ScreenCastMsg m;
        if (!proto::decode(p, n, m))
            break;
        record({{"type", "screenCast"}, {"on", m.on}});
        // paused_ is the opposite of "on", so equal values mean a real change: paused (true) and
        // on (true) resumes the stream. A repeated request is only recorded.
        if (paused_ == m.on) {
            paused_ = !m.on;
            forceKeyframe_ = dirty_ = true;
            wakeThread = true;
        }
        break;
    }
    case proto::MsgType::VideoLevel: {
        proto::VideoLevelMsg m;
        if (!proto::decode(p, n, m))
            break;
        record({{"type", "videoLevel"},
                {"resolutionLevel", m.resolutionLevel},
                {"width", m.width},
                {"height", m.height},
                {"videoQuality", m.videoQuality},
                {"bitrate", m.bitrate},
                {"fps", m.fps}});
        applyLevel(m);
        break;
    }
    case proto::MsgType::KeyframeRequest:
        record({{"type", "keyframeRequest"}});
        // Served at the next frame time, without the minimum interval that run() applies to key
        // frames it asks for itself.
        forceKeyframe_ = true;
        break;
    case proto::MsgType::Ping:
        break;
    default:
        record({{"type", "unknown"}, {"message", int(type)}, {"length", n}});
        break;
    }
    // Only a change of pause state needs a wake-up, since it can end the untimed wait in run().
    // The timed wait between frames reacts to nothing but stopping_, so other changes are left for
    // the next frame.
    if (wakeThread)
        wake_.notify_all();
}

void SimPhone::videoSize(int& width, int& height) const
{
    // The screen scaled so that its long side is the long side asked for.
    int asked = std::max(level_.width, level_.height);
    int sLong = std::max(screenWidth_, screenHeight_);
    int sShort = std::min(screenWidth_, screenHeight_);
    int vLong = even(asked);
    // Rounded to nearest, then made even: for a 720x1280 screen and an asked long side of 1000,
    // 562.5 rounds to 563 and becomes 562. On a very narrow screen the floor of 16 wins over the
    // aspect ratio.
    int vShort = even(int(double(vLong) * sShort / sLong + 0.5));
    bool portrait = screenHeight_ >= screenWidth_;
    width = portrait ? vShort : vLong;
    height = portrait ? vLong : vShort;
}

proto::VideoConfigMsg SimPhone::configLocked() const
{
    // The caller holds mutex_. The limits in applyLevel() and setSourceSize() keep the values
    // within the 16-bit fields.
    proto::VideoConfigMsg c;
    int w, h;
    videoSize(w, h);
    c.videoWidth = uint16_t(w);
    c.videoHeight = uint16_t(h);
    c.screenWidth = uint16_t(screenWidth_);
    c.screenHeight = uint16_t(screenHeight_);
    c.rotation = uint8_t(rotation_);
    c.fps = uint16_t(level_.fps);
    c.bitrate = uint32_t(level_.kbps);
    return c;
}

void SimPhone::sendToAll(const std::vector<uint8_t>& message)
{
    // The caller holds mutex_. These messages are not droppable, so the video budget does not hold
    // them back.
    for (auto& c : connections_)
        c->queue(message);
}

void SimPhone::run()
{
    using Clock = std::chrono::steady_clock;
    // The encoder, picture and packet buffer belong to this thread alone, which is why they can be
    // used while the mutex is released.
    H264Encoder encoder;
    QImage image;
    std::vector<uint8_t> packet;
    int64_t lastSecond = -1;
    // Pacing uses the steady clock, so setting the system clock does not stall or rush the frames.
    // The time shown on screen and the capture stamp use the system clock.
    auto next = Clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (connections_.empty() || paused_) {
            wake_.wait(lock, [this] { return stopping_ || (!connections_.empty() && !paused_); });
            // Restarts the schedule after an idle spell; otherwise the first frame would be
            // measured against a time long past.
            next = Clock::now();
            continue;
        }
        if (Clock::now() < next) {
            // Changes that arrive during this wait are gathered into one frame, so fast input
            // cannot push the rate above the level's fps.
            wake_.wait_until(lock, next, [this] { return stopping_; });
            continue;
        }
        const auto period = std::chrono::microseconds(1000000 / level_.fps);
        next += period;
        // When drawing took longer than a period, the missed slots are skipped, not made up in a
        // burst. At 20 fps the period is 50 ms, so a thread 120 ms late aims for 50 ms from now.
        if (next < Clock::now())
            next = Clock::now() + period;

        const int64_t nowMs = epochMs();
        // An unchanged screen is drawn again only when the second changes, as from 1999 ms to 2000
        // ms, to keep its clock running.
        if (!dirty_ && !animate_ && !forceKeyframe_ && nowMs / 1000 == lastSecond)
            continue;
        lastSecond = nowMs / 1000;

        ScreenState state;
        state.name = QString::fromStdString(spec_.name);
        // frames_ itself goes up only after encoding succeeds, so a failed frame's number is used
        // again.
        state.frame = frames_ + 1;
        state.rotation = rotation_;
        state.captureMs = nowMs;
        state.trails.assign(trails_.begin(), trails_.end());
        for (int k : keys_)
            state.keys += QString::number(k) + ' ';
        state.text = QString::fromStdString(text_);
        state.hasGps = hasGps_;
        state.longitude = longitude_;
        state.latitude = latitude_;
        state.screenWidth = screenWidth_;
        state.screenHeight = screenHeight_;
        state.fps = level_.fps;
        state.kbps = level_.kbps;
        state.animate = animate_;
        state.hue = hue_;
        const proto::VideoConfigMsg config = configLocked();
        // The flags are taken and cleared before the mutex is released. A change made while this
        // frame is being drawn sets them again and so reaches the next frame; clearing them
        // afterwards would lose it.
        bool forceKey = forceKeyframe_;
        forceKeyframe_ = false;
        dirty_ = false;
        lock.unlock();

        const int64_t captureUs = epochUs();
        if (image.width() != config.videoWidth || image.height() != config.videoHeight)
            image = QImage(config.videoWidth, config.videoHeight, QImage::Format_RGB32);
        PhoneScreen::draw(image, state);
        bool keyframe = false;
        bool encoded =
            encoder.configure(config.videoWidth, config.videoHeight, config.fps, int(config.bitrate)) &&
            encoder.encode(image.constBits(), image.bytesPerLine(), forceKey, packet, keyframe);
        std::vector<uint8_t> message;
        if (encoded && !packet.empty())
            message = proto::encodeVideoFrame({uint64_t(captureUs), uint8_t(keyframe ? proto::kFrameKey : 0)},
                                              packet.data(), packet.size());

        // The connection list may have changed during encoding. A client attached meanwhile still
        // has needKeyframe set, so the loop below holds back this frame from it unless it is a key
        // frame.
        lock.lock();
        if (message.empty()) {
            if (!encoded)
                std::fprintf(stderr, "simcloud: phone %s cannot encode %dx%d\n", spec_.deviceId.c_str(),
                             config.videoWidth, config.videoHeight);
            continue;
        }
        ++frames_;
        bool wantKey = false;
        for (auto& c : connections_) {
            // Queued ahead of the frame, so a client learns of a new size, rotation or rate before
            // the first picture that has it.
            if (!c->configSent || !sameConfig(c->sentConfig, config)) {
                c->queue(proto::encode(config));
                c->sentConfig = config;
                c->configSent = true;
            }
            // Without a key frame this client could not decode a dependent frame, so it gets none
            // and a key frame is requested.
            if (c->needKeyframe && !keyframe) {
                wantKey = true;
                continue;
            }
            // An accepted key frame clears needKeyframe, and an accepted dependent frame leaves it
            // false. A refused frame breaks the chain of references, so the client must wait for a
            // key frame again.
            if (c->queue(message, true))
                c->needKeyframe = c->needKeyframe && !keyframe;
            else
                wantKey = c->needKeyframe = true;
        }
        // A client that fell behind gets a fresh key frame, but not on every frame.
        if (wantKey && nowMs - lastForcedKeyMs_ >= kMinForcedKeyIntervalMs) {
            forceKeyframe_ = true;
            lastForcedKeyMs_ = nowMs;
        } else if (wantKey) {
            // Keeps frames coming until the interval has passed, even on a still screen. If the
            // last request was at 1000 ms and a client falls behind at 1050 ms, the next one is
            // made by the first frame at or after 1500 ms.
            dirty_ = true;
        }
    }
}

json SimPhone::describe() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Worked out from the current settings, so it is the size the next frame will have, which may
    // differ from the last one sent.
    proto::VideoConfigMsg c = configLocked();
    return {
        {"id", spec_.deviceId},
        {"name", spec_.name},
        {"instanceCode", spec_.instanceCode},
        {"sessionId", spec_.sessionId},
        {"connected", connections_.size()},
        {"logins", logins_},
        {"failedLogins", failedLogins_},
        {"paused", paused_},
        {"animate", animate_},
        {"rotation", rotation_},
        {"screen", {{"width", screenWidth_}, {"height", screenHeight_}}},
        {"level",
         {{"width", level_.width}, {"height", level_.height}, {"fps", level_.fps}, {"bitrate", level_.kbps}}},
        {"video", {{"width", c.videoWidth}, {"height", c.videoHeight}}},
        {"framesEncoded", frames_}};
}

json SimPhone::events(const std::string& type) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    json out = json::array();
    // An empty type matches each event. The result is a copy, oldest first.
    for (const auto& e : events_)
        if (type.empty() || e.value("type", "") == type)
            out.push_back(e);
    return out;
}

void SimPhone::clearEvents()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the list is emptied; the login and frame counters go on.
    events_.clear();
}

void SimPhone::recordServiceEvent(json event)
{
    // record() does not lock, and std::mutex is not recursive, so code that already holds mutex_
    // must call record() directly.
    std::lock_guard<std::mutex> lock(mutex_);
    record(std::move(event));
}

void SimPhone::dropConnections()
{
    std::vector<std::shared_ptr<PhoneConnection>> connections;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The copied pointers keep each connection alive while it is dropped, even if detach()
        // removes it meanwhile. The list is left for detach() to update, and the phone keeps
        // running for clients that come back.
        connections = connections_;
    }
    for (auto& c : connections)
        c->drop();
}

void SimPhone::sendClipboard(const std::string& text)
{
    // dump() throws on invalid UTF-8 by default; with this handler the bad bytes become
    // replacement characters.
    std::string body = json{{"opType", "clipboardChanged"}, {"content", text}}.dump(
        -1, ' ', false, json::error_handler_t::replace);
    std::lock_guard<std::mutex> lock(mutex_);
    sendToAll(proto::encodeBytes(proto::MsgType::Clipboard, body.data(), body.size()));
}

void SimPhone::sendPlayInfo(const std::string& text)
{
    // Unlike clipboard text, this goes out exactly as given, with no JSON around it.
    std::lock_guard<std::mutex> lock(mutex_);
    sendToAll(proto::encodeBytes(proto::MsgType::PlayInfo, text.data(), text.size()));
}

bool SimPhone::setRotation(int rotation)
{
    // Quarter turns, 0 to 3; another value is refused and changes nothing. The encoded size does
    // not depend on rotation, so clients learn of a turn through the configuration message.
    if (rotation < 0 || rotation > 3)
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    rotation_ = rotation;
    dirty_ = true;
    return true;
}

bool SimPhone::setSourceSize(int width, int height)
{
    // The lower bound also keeps zero out of the divisions in videoSize() and the touch handling.
    // With the default level, 1280x720 gives a 1280x720 video and 720x1280 gives 720x1280.
    if (width < 16 || height < 16 || width > 4096 || height > 4096)
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    screenWidth_ = width;
    screenHeight_ = height;
    dirty_ = true;
    return true;
}

void SimPhone::setAnimate(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    animate_ = on;
    // Also set when animation is switched off, so that one more frame shows the still screen.
    dirty_ = true;
}

void SimPhone::refuseLogins(int count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces the remaining count instead of adding to it; zero or a negative number ends the
    // refusals.
    refuseLogins_ = std::max(0, count);
}

} // namespace simcloud
