#pragma once
// The player's video path: a decode thread decodes every packet of the
// session, keeps only the newest picture in one slot, and a render thread
// converts that picture into the display and calls its frame hook. A slow
// hook only makes pictures drop; a slow decoder makes the packet queue drop
// to the next key frame. A small picture (a tile's) is converted and handed
// to the hook on the decode thread itself while the hook is quick: waking
// the render thread and reading the picture on another core costs more than
// converting it.
// queueMutex_ guards the packet queue, slotMutex_ the picture slot and its
// number, controlMutex_ the session pointer, presentMutex_ the display's
// buffer filling, its hooks and the number of the picture shown last.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "swplay/VideoSink.h"

struct AVFrame;
struct AVPacket;
class VideoDisplayWinBase;

namespace swplay {

class FrameConverter;

class VideoPipeline : public VideoSink {
public:
    // display may be null: then packets are not decoded at all.
    explicit VideoPipeline(VideoDisplayWinBase* display);
    ~VideoPipeline() override;
    VideoPipeline(const VideoPipeline&) = delete;
    VideoPipeline& operator=(const VideoPipeline&) = delete;

    void start();
    // From one of the pipeline's own threads it only asks them to end.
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
    struct Packet {
        AVPacket* packet;
        uint64_t generation;
    };
    void decodeLoop();
    void renderLoop();
    void publish(AVFrame* frame, uint64_t number);
    // Under presentMutex_: converts into the display and calls its hooks
    // unless a newer picture is shown already; times it.
    void presentLocked(AVFrame* frame, uint64_t number, swplay::FrameConverter& converter);
    bool convertsOnDecodeThread(const AVFrame* frame) const;
    void failStream(uint64_t generation, const char* why);
    void requestKeyframe();

    VideoDisplayWinBase* const display_;
    std::atomic<bool> stopping_{false};

    std::mutex controlMutex_;
    StreamControl* control_ = nullptr;

    std::mutex queueMutex_;
    std::condition_variable queueCv_;
    std::deque<Packet> queue_;
    size_t queuedBytes_ = 0;
    bool waitKeyframe_ = false;
    uint64_t generation_ = 0;

    std::mutex slotMutex_;
    std::condition_variable slotCv_;
    AVFrame* slot_ = nullptr;
    bool slotFull_ = false;
    uint64_t slotNumber_ = 0;

    std::mutex presentMutex_;
    uint64_t shownNumber_ = 0;
    std::atomic<int64_t> lastPresentUs_{0};

    std::atomic<uint64_t> decoded_{0};
    std::atomic<uint64_t> dropped_{0};

    std::thread decodeThread_;
    std::thread renderThread_;
};

} // namespace swplay
