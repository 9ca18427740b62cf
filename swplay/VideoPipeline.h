#pragma once
// The player's video path: the session queues each packet, and one thread of
// a small process-wide set of decode threads decodes it, converts the picture
// into the display and calls its frame hook, all in one go: the picture is
// still in that core's cache when it is converted, and a stream costs no
// thread of its own. Each stream stays on one decode thread for its life (its
// pictures in order, its decoder's buffers on one core); streams are spread
// over the threads, fewest streams first. A slow hook makes pictures drop:
// packets that waited too long are decoded but not shown, unless the newest;
// a decoder too slow for the stream makes the packet queue drop to the next
// key frame.
// queueMutex_ guards the packet queue, controlMutex_ the session pointer;
// the decoder and converter belong to whichever decode thread runs the stream.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "swplay/VideoSink.h"

struct AVFrame;
struct AVPacket;
class VideoDisplayWinBase;

namespace swplay {

class FrameConverter;
class H264Decoder;
class DecodeThreads;
struct DecodeThread;

class VideoPipeline : public VideoSink {
public:
    // display may be null: then packets are not decoded at all.
    explicit VideoPipeline(VideoDisplayWinBase* display);
    ~VideoPipeline() override;
    VideoPipeline(const VideoPipeline&) = delete;
    VideoPipeline& operator=(const VideoPipeline&) = delete;

    void start();
    // From the pipeline's own thread (its frame hook) it only asks it to end.
    void stop();
    bool isOwnThread() const;

    void attachControl(StreamControl* control) override;
    void onStreamStart() override;
    void onVideoSize(int width, int height) override;
    void onVideoPacket(const uint8_t* data, size_t size, uint64_t captureUs, bool keyframe) override;

    long long picturesSoFar() const override { return display_ ? (long long)decoded_.load() : -1; }

    // Counters for tests and benchmarks.
    uint64_t picturesDecoded() const { return decoded_; }
    uint64_t picturesDropped() const { return dropped_; }

private:
    friend class DecodeThreads;
    struct Packet {
        AVPacket* packet;
        uint64_t generation;
        std::chrono::steady_clock::time_point queued;
    };
    // On its decode thread: decodes one queued packet and shows its picture.
    // True while more packets wait.
    bool runOnce();
    void present(AVFrame* frame);
    void failStream(uint64_t generation, const char* why);
    void requestKeyframe();

    VideoDisplayWinBase* const display_;
    std::atomic<bool> stopping_{false};

    std::mutex controlMutex_;
    StreamControl* control_ = nullptr;

    std::mutex queueMutex_;
    std::deque<Packet> queue_;
    size_t queuedBytes_ = 0;
    bool waitKeyframe_ = false;
    uint64_t generation_ = 0;

    // The decode thread's: the stream it is on and its state there.
    std::unique_ptr<H264Decoder> decoder_;
    std::unique_ptr<FrameConverter> converter_;
    uint64_t decoderGeneration_ = 0;
    int withoutPicture_ = 0;
    int errorsInARow_ = 0;
    int refusedInARow_ = 0;
    bool showPicture_ = true;
    // When a picture was last shown: a stream that stays behind still shows
    // one now and then.
    std::chrono::steady_clock::time_point lastShown_{};

    // Set by start(); the fields below are guarded by that thread's mutex.
    DecodeThread* thread_ = nullptr;
    bool member_ = false;
    bool scheduled_ = false;

    std::atomic<uint64_t> decoded_{0};
    std::atomic<uint64_t> dropped_{0};
};

} // namespace swplay
