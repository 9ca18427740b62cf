#include "swplay/VideoPipeline.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "swplay/FrameConverter.h"
#include "swplay/H264Decoder.h"
#include "swplay/Log.h"
#include "swplay/SWErrors.h"
#include "swplay/ThreadName.h"
#include "swplay/VideoDisplayWinBase.h"

namespace swplay {

namespace {
// About two seconds of video at 30 frames per second, or a few large key frames.
constexpr size_t kMaxQueuedPackets = 60;
constexpr size_t kMaxQueuedBytes = 16u * 1024 * 1024;
// A stream that yields no picture for this many packets is not H.264 we can show.
constexpr int kMaxPacketsWithoutPicture = 30;
constexpr int kMaxDecodeErrorsInARow = 10;
// Key frames of a picture beyond any phone screen: a few in a row end the stream.
constexpr int kMaxRefusedInARow = 3;
// A packet that waited this long (behind a slow frame hook) is decoded but
// its picture not shown, unless it is the newest.
constexpr std::chrono::milliseconds kBehind{100};
// A stream whose queue never empties (its thread is overloaded) still shows a
// picture this often; long enough that a slow hook's backlog is still skipped.
constexpr std::chrono::milliseconds kStillShownEvery{500};
} // namespace

struct DecodeThread {
    std::mutex mutex;
    std::condition_variable work; // a stream became ready
    std::condition_variable idle; // a run of a stream ended
    std::deque<VideoPipeline*> ready;
    VideoPipeline* running = nullptr;
    std::thread::id id;
    int streams = 0; // guarded by DecodeThreads::mutex_
    std::thread thread;
};

// The process's decode threads: made as streams need them, up to one per
// core and at most eight, and kept for the process's life.
class DecodeThreads {
public:
    static DecodeThreads& instance()
    {
        // Never destroyed: a pipeline may still stop during the process's exit.
        static DecodeThreads* const threads = new DecodeThreads;
        return *threads;
    }

    void join(VideoPipeline* p)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        DecodeThread* least = nullptr;
        for (auto& t : threads_)
            if (!least || t->streams < least->streams)
                least = t.get();
        if (!least || (least->streams > 0 && threads_.size() < max_)) {
            threads_.push_back(std::make_unique<DecodeThread>());
            least = threads_.back().get();
            least->thread = std::thread(&DecodeThreads::loop, least);
        }
        ++least->streams;
        std::lock_guard<std::mutex> l(least->mutex);
        p->thread_ = least;
        p->member_ = true;
    }

    // Waits for a run of p in progress, unless called from that run.
    void leave(VideoPipeline* p)
    {
        DecodeThread* t = p->thread_;
        if (!t)
            return;
        bool wasMember = false;
        {
            std::unique_lock<std::mutex> lock(t->mutex);
            for (auto it = t->ready.begin(); it != t->ready.end(); ++it)
                if (*it == p) {
                    t->ready.erase(it);
                    break;
                }
            p->scheduled_ = false;
            wasMember = p->member_;
            p->member_ = false;
            if (std::this_thread::get_id() != t->id)
                t->idle.wait(lock, [t, p] { return t->running != p; });
        }
        if (wasMember) {
            std::lock_guard<std::mutex> lock(mutex_);
            --t->streams;
        }
    }

    static void wake(VideoPipeline* p)
    {
        DecodeThread* t = p->thread_;
        if (!t)
            return;
        {
            std::lock_guard<std::mutex> lock(t->mutex);
            if (!p->member_ || p->scheduled_)
                return;
            t->ready.push_back(p);
            p->scheduled_ = true;
        }
        t->work.notify_one();
    }

    static bool runsHere(const VideoPipeline* p)
    {
        DecodeThread* t = p->thread_;
        if (!t)
            return false;
        std::lock_guard<std::mutex> lock(t->mutex);
        return t->running == p && t->id == std::this_thread::get_id();
    }

private:
    DecodeThreads() : max_(std::clamp<size_t>(std::thread::hardware_concurrency(), 2, 8)) {}

    static void loop(DecodeThread* t)
    {
        nameThisThread("sw-decode");
        std::unique_lock<std::mutex> lock(t->mutex);
        t->id = std::this_thread::get_id();
        for (;;) {
            t->work.wait(lock, [t] { return !t->ready.empty(); });
            VideoPipeline* p = t->ready.front();
            t->ready.pop_front();
            p->scheduled_ = false;
            t->running = p;
            lock.unlock();
            const bool more = p->runOnce();
            lock.lock();
            // One packet a turn: the thread's other streams are not kept waiting.
            if (more && p->member_ && !p->scheduled_) {
                t->ready.push_back(p);
                p->scheduled_ = true;
            }
            t->running = nullptr;
            t->idle.notify_all();
        }
    }

    std::mutex mutex_; // threads_ and their stream counts
    std::vector<std::unique_ptr<DecodeThread>> threads_;
    const size_t max_;
};

VideoPipeline::VideoPipeline(VideoDisplayWinBase* display) : display_(display) {}

VideoPipeline::~VideoPipeline()
{
    stop();
    for (Packet& p : queue_)
        av_packet_free(&p.packet);
}

void VideoPipeline::start()
{
    if (!display_ || thread_)
        return;
    decoder_ = std::make_unique<H264Decoder>();
    converter_ = std::make_unique<FrameConverter>();
    DecodeThreads::instance().join(this);
}

bool VideoPipeline::isOwnThread() const
{
    return DecodeThreads::runsHere(this);
}

void VideoPipeline::stop()
{
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        stopping_ = true;
    }
    if (thread_)
        DecodeThreads::instance().leave(this);
}

void VideoPipeline::attachControl(StreamControl* control)
{
    std::lock_guard<std::mutex> lock(controlMutex_);
    control_ = control;
}

void VideoPipeline::onStreamStart()
{
    std::lock_guard<std::mutex> lock(queueMutex_);
    ++generation_;
    for (Packet& p : queue_)
        av_packet_free(&p.packet);
    queue_.clear();
    queuedBytes_ = 0;
    waitKeyframe_ = false;
}

void VideoPipeline::onVideoSize(int width, int height)
{
    if (display_)
        display_->setSrcSize(width, height);
}

void VideoPipeline::onVideoPacket(const uint8_t* data, size_t size, uint64_t captureUs, bool keyframe)
{
    if (!display_)
        return;
    bool overflow = false;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (stopping_ || (waitKeyframe_ && !keyframe))
            return;
        waitKeyframe_ = false;
        if (queue_.size() >= kMaxQueuedPackets || queuedBytes_ + size > kMaxQueuedBytes) {
            // The decoder cannot keep up: skip to the next key frame instead of growing.
            dropped_ += queue_.size();
            for (Packet& p : queue_)
                av_packet_free(&p.packet);
            queue_.clear();
            queuedBytes_ = 0;
            overflow = waitKeyframe_ = !keyframe;
        }
        if (!waitKeyframe_) {
            AVPacket* packet = av_packet_alloc();
            if (packet && av_new_packet(packet, int(size)) == 0) {
                std::memcpy(packet->data, data, size);
                packet->pts = int64_t(captureUs);
                if (keyframe)
                    packet->flags |= AV_PKT_FLAG_KEY;
                queue_.push_back({packet, generation_, std::chrono::steady_clock::now()});
                queuedBytes_ += size;
            } else {
                av_packet_free(&packet);
                overflow = waitKeyframe_ = true;
            }
        }
    }
    DecodeThreads::wake(this);
    if (overflow) {
        Log::write(Log::Info, "decoder behind, waiting for a key frame");
        requestKeyframe();
    }
}

void VideoPipeline::requestKeyframe()
{
    std::lock_guard<std::mutex> lock(controlMutex_);
    if (control_)
        control_->requestKeyframe();
}

void VideoPipeline::failStream(uint64_t generation, const char* why)
{
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (generation != generation_)
            return;
    }
    Log::write(Log::Error, "video cannot be decoded: %s", why);
    std::lock_guard<std::mutex> lock(controlMutex_);
    if (control_)
        control_->abort(SW_DISC_DECODE, why);
}

void VideoPipeline::present(AVFrame* frame)
{
    ++decoded_;
    if (!showPicture_ || stopping_) {
        ++dropped_;
        return;
    }
    if (display_->storePicture(frame, frame->pts, *converter_)) {
        lastShown_ = std::chrono::steady_clock::now();
        display_->render();
        display_->onFrameReady();
    }
}

bool VideoPipeline::runOnce()
{
    Packet p{};
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (stopping_ || queue_.empty())
            return false;
        p = queue_.front();
        queue_.pop_front();
        queuedBytes_ -= size_t(p.packet->size);
        const auto now = std::chrono::steady_clock::now();
        showPicture_ = queue_.empty() || now - p.queued < kBehind || now - lastShown_ >= kStillShownEvery;
    }
    if (p.generation != decoderGeneration_) {
        if (decoderGeneration_)
            decoder_->reset();
        decoderGeneration_ = p.generation;
        withoutPicture_ = errorsInARow_ = refusedInARow_ = 0;
    }
    const int rc = decoder_->decode(p.packet, [this](AVFrame* f) { present(f); });
    av_packet_free(&p.packet);
    if (rc > 0) {
        withoutPicture_ = errorsInARow_ = refusedInARow_ = 0;
    } else if (rc == H264Decoder::kPictureTooLarge) {
        const SpsSize size = decoder_->lastRefused();
        Log::write(Log::Info, "picture of %dx%d refused", size.width, size.height);
        if (++refusedInARow_ >= kMaxRefusedInARow) {
            const std::string why =
                "picture too large (" + std::to_string(size.width) + "x" + std::to_string(size.height) + ")";
            failStream(p.generation, why.c_str());
            refusedInARow_ = 0;
        }
    } else {
        ++withoutPicture_;
        errorsInARow_ = rc < 0 ? errorsInARow_ + 1 : 0;
        if (!decoder_->ok()) {
            failStream(p.generation, "no H.264 decoder");
        } else if (errorsInARow_ >= kMaxDecodeErrorsInARow) {
            failStream(p.generation, "decoder errors");
            errorsInARow_ = withoutPicture_ = 0;
        } else if (withoutPicture_ >= kMaxPacketsWithoutPicture) {
            failStream(p.generation, "no picture in the stream");
            errorsInARow_ = withoutPicture_ = 0;
        }
    }
    std::lock_guard<std::mutex> lock(queueMutex_);
    return !stopping_ && !queue_.empty();
}

} // namespace swplay
