/*
 * Turns message structs into complete framed byte vectors and payloads back into structs. An
 * encode() overload fills a Writer in wire order and passes its buffer to frame(), which puts the
 * header in front; on the way in, parseHeader() checks the header and a decode() overload takes
 * the payload without it. The decoders read fields in exactly the order the encoders write them,
 * so both must change together. Struct decoders finish by checking that no read overran and no
 * byte is left over; a video frame is instead a fixed head followed by picture data of any length.
 */
#pragma once
// The wire format between the streaming library and a cloud phone (simcloud's
// phones speak it too). Header only, no state: any thread may use it.
// Every message is an 8-byte header (magic, type, payload length, all
// big-endian) followed by the payload; swplay/PROTOCOL.md describes each one.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace swplay::proto {

constexpr uint16_t kMagic = 0x5357; // "SW"
constexpr uint16_t kVersion = 1;
constexpr size_t kHeaderSize = 8;
// Larger than any key frame we send; a bigger length means a broken peer.
constexpr uint32_t kMaxPayload = 4u * 1024 * 1024;
constexpr size_t kMaxText = 64 * 1024;
constexpr int kMaxTouchPoints = 10;

// The numbers travel on the wire, so changing one breaks peers built with the old value. Types
// sent by the phone alone have the top bit set.
enum class MsgType : uint16_t {
    // client to phone
    Login = 0x0001,
    Key = 0x0010,
    Touch = 0x0011,
    Text = 0x0012,
    Location = 0x0013,
    Gyro = 0x0014,
    GameController = 0x0015,
    ScreenCast = 0x0016,
    VideoLevel = 0x0017,
    KeyframeRequest = 0x0018,
    // both ways
    Ping = 0x0100,
    // phone to client
    LoginResult = 0x8001,
    VideoConfig = 0x8002,
    VideoFrame = 0x8003,
    Clipboard = 0x8004,
    PlayInfo = 0x8005,
};

// Login result codes sent by the phone.
constexpr int32_t kLoginOk = 0;
constexpr int32_t kLoginUnknownInstance = 404;
constexpr int32_t kLoginBadSession = 401;
constexpr int32_t kLoginBadVersion = 426;
constexpr int32_t kLoginRefused = 503;

// Holds decoded values in host byte order; parseHeader() fills it, and it must not be copied to
// the wire as raw memory.
struct Header {
    uint16_t magic = kMagic;
    MsgType type = MsgType::Ping;
    uint32_t length = 0;
};

// ---- byte helpers ------------------------------------------------------

class Writer {
public:
    void u8(uint8_t v) { buf.push_back(v); }
    // High byte first: 0x5357 is appended as 0x53, 0x57. The wider writers split down to this one,
    // so the output is big-endian whatever the host's byte order.
    void u16(uint16_t v)
    {
        u8(uint8_t(v >> 8));
        u8(uint8_t(v));
    }
    void u32(uint32_t v)
    {
        u16(uint16_t(v >> 16));
        u16(uint16_t(v));
    }
    void u64(uint64_t v)
    {
        u32(uint32_t(v >> 32));
        u32(uint32_t(v));
    }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void f32(float v)
    {
        // Sends the bit pattern, not a converted number: 1.0f goes out as 3F 80 00 00. memcpy
        // avoids reading the float through a pointer of another type.
        uint32_t u;
        std::memcpy(&u, &v, 4);
        u32(u);
    }
    void f64(double v)
    {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        u64(u);
    }
    // Texts longer than 65535 bytes are cut; only ids travel this way.
    void str(const std::string& s)
    {
        // The limit is applied before the prefix is written, so the prefix equals the number of
        // bytes that follow. A size of 65536 cast straight to 16 bits would give 0.
        size_t n = s.size() > 0xFFFF ? 0xFFFF : s.size();
        u16(uint16_t(n));
        bytes(s.data(), n);
    }
    void bytes(const void* p, size_t n)
    {
        auto c = static_cast<const uint8_t*>(p);
        buf.insert(buf.end(), c, c + n);
    }
    std::vector<uint8_t> buf;
};

// Reads a payload; any read past the end clears ok() and yields zeros.
class Reader {
public:
    // Keeps only the pointer, so the payload must outlive the reader.
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool ok() const { return ok_; }
    // Can be true after a failed read: on an empty payload u8() fails while pos_ and n_ are both
    // 0. That is why decoders test ok() as well.
    bool atEnd() const { return pos_ == n_; }
    size_t remaining() const { return n_ - pos_; }
    const uint8_t* cursor() const { return p_ + pos_; }
    uint8_t u8() { return need(1) ? p_[pos_++] : 0; }
    uint16_t u16()
    {
        if (!need(2))
            return 0;
        uint16_t v = uint16_t(p_[pos_] << 8 | p_[pos_ + 1]);
        pos_ += 2;
        return v;
    }
    uint32_t u32()
    {
        // The high half needs its own statement, because C++ does not fix which operand of | is
        // evaluated first. With three bytes left, hi is real and the low half reads as 0, so a
        // value counts only while ok() holds.
        uint32_t hi = u16();
        return hi << 16 | u16();
    }
    uint64_t u64()
    {
        uint64_t hi = u32();
        return hi << 32 | u32();
    }
    int32_t i32() { return int32_t(u32()); }
    float f32()
    {
        uint32_t u = u32();
        float v;
        std::memcpy(&v, &u, 4);
        return v;
    }
    double f64()
    {
        uint64_t u = u64();
        double v;
        std::memcpy(&v, &u, 8);
        return v;
    }
    std::string str()
    {
        // If the prefix itself cannot be read, n is 0 but ok_ is already false, so need(0) fails
        // too and the result is empty.
        uint16_t n = u16();
        if (!need(n))
            return {};
        std::string s(reinterpret_cast<const char*>(p_ + pos_), n);
        pos_ += n;
        return s;
    }
    std::vector<uint8_t> rest()
    {
        // Does not look at ok_; at the end of the payload it gives an empty vector.
        std::vector<uint8_t> v(p_ + pos_, p_ + n_);
        pos_ = n_;
        return v;
    }

private:
    bool need(size_t k)
    {
        // pos_ never passes n_, so the subtraction cannot wrap, whereas pos_ + k could overflow. A
        // failure is sticky: later reads fail even if enough bytes remain for them, which lets
        // decoders check once at the end.
        if (!ok_ || n_ - pos_ < k) {
            ok_ = false;
            return false;
        }
        return true;
    }
    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// out must have room for kHeaderSize bytes. A Login with a 5-byte payload gives 53 57 00 01 00 00
// 00 05.
inline void putHeader(uint8_t* out, MsgType type, uint32_t length)
{
    out[0] = uint8_t(kMagic >> 8);
    out[1] = uint8_t(kMagic);
    out[2] = uint8_t(uint16_t(type) >> 8);
    out[3] = uint8_t(uint16_t(type));
    out[4] = uint8_t(length >> 24);
    out[5] = uint8_t(length >> 16);
    out[6] = uint8_t(length >> 8);
    out[7] = uint8_t(length);
}

// False for a wrong magic or a length above kMaxPayload.
inline bool parseHeader(const uint8_t* in, Header& h)
{
    // in must hold kHeaderSize bytes. h is filled even when the result is false, and the type is
    // not checked, so it may hold a number that MsgType does not name.
    h.magic = uint16_t(in[0] << 8 | in[1]);
    h.type = MsgType(uint16_t(in[2] << 8 | in[3]));
    // Each byte is widened to unsigned first; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    h.length = uint32_t(in[4]) << 24 | uint32_t(in[5]) << 16 | uint32_t(in[6]) << 8 | uint32_t(in[7]);
    return h.magic == kMagic && h.length <= kMaxPayload;
}

// A whole message: header plus the payload written so far.
inline std::vector<uint8_t> frame(MsgType type, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> out(kHeaderSize + payload.size());
    putHeader(out.data(), type, uint32_t(payload.size()));
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (!payload.empty())
        std::memcpy(out.data() + kHeaderSize, payload.data(), payload.size());
    return out;
}

// ---- messages ----------------------------------------------------------

struct VideoLevelMsg {
    int32_t resolutionLevel = 0;
    int32_t width = 0; // 0: nothing asked for yet
    int32_t height = 0;
    int32_t videoQuality = 0;
    int32_t bitrate = 0; // kbit/s
    int32_t fps = 0;
    // Compares each field, so a field added to the struct must be added here or a change in it
    // goes unnoticed.
    bool operator==(const VideoLevelMsg& o) const
    {
        return resolutionLevel == o.resolutionLevel && width == o.width && height == o.height &&
               videoQuality == o.videoQuality && bitrate == o.bitrate && fps == o.fps;
    }
};

// Login and VideoLevel both embed these 24 bytes, so a change here alters both messages.
inline void writeLevel(Writer& w, const VideoLevelMsg& m)
{
    w.i32(m.resolutionLevel);
    w.i32(m.width);
    w.i32(m.height);
    w.i32(m.videoQuality);
    w.i32(m.bitrate);
    w.i32(m.fps);
}

// Cannot report a short payload itself; the caller has to test r.ok() afterwards.
inline VideoLevelMsg readLevel(Reader& r)
{
    VideoLevelMsg m;
    m.resolutionLevel = r.i32();
    m.width = r.i32();
    m.height = r.i32();
    m.videoQuality = r.i32();
    m.bitrate = r.i32();
    m.fps = r.i32();
    return m;
}

struct LoginMsg {
    uint16_t version = kVersion;
    uint16_t businessType = 0;
    bool screenCast = true; // false: the video starts paused
    int32_t userId = 0;
    int32_t flags = 0;
    VideoLevelMsg level;
    std::string instanceCode;
    std::string sessionId;
};

// The fixed part is 38 bytes, then each text adds 2 plus its length. A 4-character instanceCode
// and an 8-character sessionId make a payload of 38 + 6 + 10 = 54 bytes, 62 with the header.
inline std::vector<uint8_t> encode(const LoginMsg& m)
{
    Writer w;
    w.u16(m.version);
    w.u16(m.businessType);
    w.u8(m.screenCast ? 1 : 0);
    // Filler that decode() reads and ignores; it puts userId at offset 6.
    w.u8(0);
    w.i32(m.userId);
    w.i32(m.flags);
    writeLevel(w, m.level);
    w.str(m.instanceCode);
    w.str(m.sessionId);
    return frame(MsgType::Login, w.buf);
}

// Fields are assigned as they are read, so m may be partly filled when this returns false and must
// then be discarded. The version is passed on without being compared to kVersion.
inline bool decode(const uint8_t* p, size_t n, LoginMsg& m)
{
    Reader r(p, n);
    m.version = r.u16();
    m.businessType = r.u16();
    m.screenCast = r.u8() != 0;
    r.u8();
    m.userId = r.i32();
    m.flags = r.i32();
    m.level = readLevel(r);
    m.instanceCode = r.str();
    m.sessionId = r.str();
    return r.ok() && r.atEnd();
}

struct LoginResultMsg {
    int32_t code = kLoginOk;
    std::string message;
};

inline std::vector<uint8_t> encode(const LoginResultMsg& m)
{
    Writer w;
    w.i32(m.code);
    w.str(m.message);
    return frame(MsgType::LoginResult, w.buf);
}

inline bool decode(const uint8_t* p, size_t n, LoginResultMsg& m)
{
    Reader r(p, n);
    m.code = r.i32();
    m.message = r.str();
    return r.ok() && r.atEnd();
}

struct KeyMsg {
    int32_t action = 0; // 1 down, 2 up, 3 down and up
    int32_t code = 0;
};

inline std::vector<uint8_t> encode(const KeyMsg& m)
{
    Writer w;
    w.i32(m.action);
    w.i32(m.code);
    return frame(MsgType::Key, w.buf);
}

inline bool decode(const uint8_t* p, size_t n, KeyMsg& m)
{
    Reader r(p, n);
    m.action = r.i32();
    m.code = r.i32();
    return r.ok() && r.atEnd();
}

struct TouchPoint {
    int32_t x = 0;
    int32_t y = 0;
    float pressure = 0;
};

// Positions are pixels of a picture of refWidth x refHeight (the video size
// the client knows), so the phone can map them onto its own screen.
struct TouchMsg {
    int32_t action = 0; // 0 down, 1 up, 2 move
    uint16_t refWidth = 0;
    uint16_t refHeight = 0;
    std::vector<TouchPoint> points;
};

// Takes 12 bytes plus 12 for each point, so two points make 36. The number of points is not
// limited here, but decode() refuses more than kMaxTouchPoints, so callers must stay within it.
inline std::vector<uint8_t> encode(const TouchMsg& m)
{
    Writer w;
    w.i32(m.action);
    w.u16(m.refWidth);
    w.u16(m.refHeight);
    w.u16(uint16_t(m.points.size()));
    w.u16(0);
    for (const TouchPoint& t : m.points) {
        w.i32(t.x);
        w.i32(t.y);
        w.f32(t.pressure);
    }
    return frame(MsgType::Touch, w.buf);
}

inline bool decode(const uint8_t* p, size_t n, TouchMsg& m)
{
    Reader r(p, n);
    m.action = r.i32();
    m.refWidth = r.u16();
    m.refHeight = r.u16();
    uint16_t count = r.u16();
    r.u16();
    // Tested before the resize, so a peer's count cannot make the vector grow beyond ten points.
    if (!r.ok() || count > kMaxTouchPoints)
        return false;
    m.points.resize(count);
    for (TouchPoint& t : m.points) {
        t.x = r.i32();
        t.y = r.i32();
        t.pressure = r.f32();
    }
    // Also catches a count that disagrees with the data: too few points clear ok(), too many leave
    // bytes behind.
    return r.ok() && r.atEnd();
}

// Text, Clipboard and PlayInfo carry raw bytes (no terminating zero added).
inline std::vector<uint8_t> encodeBytes(MsgType type, const void* data, size_t n)
{
    // n is not checked against kMaxPayload here; a longer text is framed, but parseHeader()
    // rejects its header on the other side.
    std::vector<uint8_t> out(kHeaderSize + n);
    putHeader(out.data(), type, uint32_t(n));
    if (n)
        std::memcpy(out.data() + kHeaderSize, data, n);
    return out;
}

struct LocationMsg {
    double values[8] = {}; // longitude, latitude, then altitude, speed, bearing, accuracy and two spare
    std::string provider;
};

// Eight doubles take 64 bytes, then the provider text: "gps" adds 2 + 3, for 69 in all.
inline std::vector<uint8_t> encode(const LocationMsg& m)
{
    Writer w;
    for (double v : m.values)
        w.f64(v);
    w.str(m.provider);
    return frame(MsgType::Location, w.buf);
}

inline bool decode(const uint8_t* p, size_t n, LocationMsg& m)
{
    Reader r(p, n);
    for (double& v : m.values)
        v = r.f64();
    m.provider = r.str();
    return r.ok() && r.atEnd();
}

struct GyroMsg {
    float x = 0, y = 0, z = 0;
};

inline std::vector<uint8_t> encode(const GyroMsg& m)
{
    Writer w;
    w.f32(m.x);
    w.f32(m.y);
    w.f32(m.z);
    return frame(MsgType::Gyro, w.buf);
}

inline bool decode(const uint8_t* p, size_t n, GyroMsg& m)
{
    Reader r(p, n);
    m.x = r.f32();
    m.y = r.f32();
    m.z = r.f32();
    return r.ok() && r.atEnd();
}

struct GameControllerMsg {
    uint32_t values[9] = {};
};

// The payload has a fixed size of nine 32-bit values, 36 bytes; decode() rejects any other length.
inline std::vector<uint8_t> encode(const GameControllerMsg& m)
{
    Writer w;
    for (uint32_t v : m.values)
        w.u32(v);
    return frame(MsgType::GameController, w.buf);
}

inline bool decode(const uint8_t* p, size_t n, GameControllerMsg& m)
{
    Reader r(p, n);
    for (uint32_t& v : m.values)
        v = r.u32();
    return r.ok() && r.atEnd();
}

struct ScreenCastMsg {
    bool on = true;
};

inline std::vector<uint8_t> encode(const ScreenCastMsg& m)
{
    Writer w;
    w.u8(m.on ? 1 : 0);
    return frame(MsgType::ScreenCast, w.buf);
}

inline bool decode(const uint8_t* p, size_t n, ScreenCastMsg& m)
{
    Reader r(p, n);
    // Any non-zero byte counts as on, though encode() writes only 0 or 1.
    m.on = r.u8() != 0;
    return r.ok() && r.atEnd();
}

inline std::vector<uint8_t> encode(const VideoLevelMsg& m)
{
    Writer w;
    writeLevel(w, m);
    return frame(MsgType::VideoLevel, w.buf);
}

inline bool decode(const uint8_t* p, size_t n, VideoLevelMsg& m)
{
    Reader r(p, n);
    // m is overwritten even when the payload turns out short, so decode into a temporary if the
    // old level matters.
    m = readLevel(r);
    return r.ok() && r.atEnd();
}

struct PingMsg {
    uint64_t timeUs = 0;
};

inline std::vector<uint8_t> encode(const PingMsg& m)
{
    Writer w;
    w.u64(m.timeUs);
    return frame(MsgType::Ping, w.buf);
}

inline bool decode(const uint8_t* p, size_t n, PingMsg& m)
{
    Reader r(p, n);
    m.timeUs = r.u64();
    return r.ok() && r.atEnd();
}

// What the phone streams: the encoded size (its screen scaled to the asked
// long side), its screen size, rotation (0..3, quarter turns) and rate.
struct VideoConfigMsg {
    uint16_t videoWidth = 0;
    uint16_t videoHeight = 0;
    uint16_t screenWidth = 0;
    uint16_t screenHeight = 0;
    uint8_t rotation = 0;
    uint16_t fps = 0;
    uint32_t bitrate = 0; // kbit/s
};

inline std::vector<uint8_t> encode(const VideoConfigMsg& m)
{
    Writer w;
    w.u16(m.videoWidth);
    w.u16(m.videoHeight);
    w.u16(m.screenWidth);
    w.u16(m.screenHeight);
    w.u8(m.rotation);
    // Filler that puts fps at offset 10 and bitrate at 12, for a payload of 16 bytes. decode()
    // skips it at the same place.
    w.u8(0);
    w.u16(m.fps);
    w.u32(m.bitrate);
    return frame(MsgType::VideoConfig, w.buf);
}

inline bool decode(const uint8_t* p, size_t n, VideoConfigMsg& m)
{
    Reader r(p, n);
    m.videoWidth = r.u16();
    m.videoHeight = r.u16();
    m.screenWidth = r.u16();
    m.screenHeight = r.u16();
    // Values above 3 are not rejected here, so code that uses the rotation has to check its range.
    m.rotation = r.u8();
    r.u8();
    m.fps = r.u16();
    m.bitrate = r.u32();
    return r.ok() && r.atEnd();
}

constexpr uint8_t kFrameKey = 0x01;

// One access unit of H.264 (Annex B) with the phone's capture time in
// microseconds since the Unix epoch.
struct VideoFrameHead {
    uint64_t captureUs = 0;
    uint8_t flags = 0;
};
// Counts wire bytes, 8 for the time and 1 for the flags. sizeof(VideoFrameHead) is usually larger
// because of padding and must not replace it.
constexpr size_t kVideoFrameHeadSize = 9;

// Builds header, head and data in a single allocation, so the picture is copied once and not again
// by frame(). For 1000 bytes of H.264 the length field is 1009 and the vector holds 1017.
inline std::vector<uint8_t> encodeVideoFrame(const VideoFrameHead& h, const uint8_t* data, size_t n)
{
    std::vector<uint8_t> out(kHeaderSize + kVideoFrameHeadSize + n);
    putHeader(out.data(), MsgType::VideoFrame, uint32_t(kVideoFrameHeadSize + n));
    uint8_t* p = out.data() + kHeaderSize;
    // Shifts by 56 for the first byte and 0 for the last, the big-endian order that Reader::u64()
    // expects.
    for (int i = 0; i < 8; ++i)
        p[i] = uint8_t(h.captureUs >> (56 - 8 * i));
    p[8] = h.flags;
    if (n)
        std::memcpy(p + kVideoFrameHeadSize, data, n);
    return out;
}

// On success data/n point at the H.264 bytes inside the payload.
inline bool decodeVideoFrame(const uint8_t* p, size_t n, VideoFrameHead& h, const uint8_t*& data,
                             size_t& dataLen)
{
    // Exactly 9 bytes are accepted and give a dataLen of 0. After this test the two reads below
    // cannot fail, so ok() is not consulted.
    if (n < kVideoFrameHeadSize)
        return false;
    Reader r(p, n);
    h.captureUs = r.u64();
    h.flags = r.u8();
    // Nothing is copied: data stays valid only as long as the buffer behind p.
    data = p + kVideoFrameHeadSize;
    dataLen = n - kVideoFrameHeadSize;
    return true;
}

} // namespace swplay::proto
