#pragma once
// What a session hands its video to (the player's pipeline), and what the
// pipeline may ask of the session. Both sides are called from other threads
// and must be thread-safe.
#include <cstddef>
#include <cstdint>

namespace swplay {

class StreamControl {
public:
    virtual ~StreamControl() = default;
    virtual void requestKeyframe() = 0;
    // Ends the current connection with this code (a reconnect may follow).
    virtual void abort(int code, const char* message) = 0;
};

class VideoSink {
public:
    virtual ~VideoSink() = default;
    // The session attaches itself while it runs and detaches (null) before it ends.
    virtual void attachControl(StreamControl* control) = 0;
    // A new login: the next packet starts a new stream.
    virtual void onStreamStart() = 0;
    virtual void onVideoSize(int width, int height) = 0;
    virtual void onVideoPacket(const uint8_t* data, size_t size, uint64_t captureUs, bool keyframe) = 0;
    // Pictures decoded so far, or -1 for a sink that does not decode.
    virtual long long picturesSoFar() const { return -1; }
};

} // namespace swplay
