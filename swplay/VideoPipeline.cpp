#include "swplay/VideoPipeline.h"

#include <chrono>
#include <cstring>
#include <string>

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
// Pictures up to this many pixels (in and out) are converted on the decode thread.
constexpr long long kInlinePixels = 288 * 512;
// ... while the display's last picture took no longer than this: a slow hook
// runs on the render thread, where it only makes pictures drop.
constexpr int64_t kInlineBudgetUs = 4000;
// A render thread idle this long gives up its conversion context.
constexpr std::chrono::seconds kRenderIdle{2};
} // namespace

VideoPipeline::VideoPipeline(VideoDisplayWinBase* display) : display_(display)
{
    slot_ = av_frame_alloc();
}

VideoPipeline::~VideoPipeline()
{
    stop();
    for (Packet& p : queue_)
        av_packet_free(&p.packet);
    av_frame_free(&slot_);
}

void VideoPipeline::start()
{
    if (!display_)
        return;
    decodeThread_ = std::thread(&VideoPipeline::decodeLoop, this);
    renderThread_ = std::thread(&VideoPipeline::renderLoop, this);
}

bool VideoPipeline::isOwnThread() const
{
    auto self = std::this_thread::get_id();
    return decodeThread_.get_id() == self || renderThread_.get_id() == self;
}

void VideoPipeline::stop()
{
    {
        std::lock_guard<std::mutex> a(queueMutex_);
        std::lock_guard<std::mutex> b(slotMutex_);
        stopping_ = true;
    }
    queueCv_.notify_all();
    slotCv_.notify_all();
    if (isOwnThread())
        return;
    if (decodeThread_.joinable())
        decodeThread_.join();
    if (renderThread_.joinable())
        renderThread_.join();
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
        if (waitKeyframe_ && !keyframe)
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
                queue_.push_back({packet, generation_});
                queuedBytes_ += size;
            } else {
                av_packet_free(&packet);
                overflow = waitKeyframe_ = true;
            }
        }
    }
    queueCv_.notify_one();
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

void VideoPipeline::publish(AVFrame* frame, uint64_t number)
{
    {
        std::lock_guard<std::mutex> lock(slotMutex_);
        if (slotFull_) {
            av_frame_unref(slot_);
            ++dropped_;
        }
        av_frame_move_ref(slot_, frame);
        slotFull_ = true;
        slotNumber_ = number;
    }
    ++decoded_;
    slotCv_.notify_one();
}

bool VideoPipeline::convertsOnDecodeThread(const AVFrame* frame) const
{
    int width = 0;
    int height = 0;
    display_->dstSize(width, height);
    const long long out = width > 0 ? (long long)width * height : (long long)frame->width * frame->height;
    return (long long)frame->width * frame->height <= kInlinePixels && out <= kInlinePixels;
}

void VideoPipeline::presentLocked(AVFrame* frame, uint64_t number, FrameConverter& converter)
{
    // After a switch between the two threads an older picture must not follow a newer one.
    if (number <= shownNumber_)
        return;
    const auto start = std::chrono::steady_clock::now();
    if (display_->storePicture(frame, frame->pts, converter)) {
        shownNumber_ = number;
        display_->render();
        display_->onFrameReady();
    }
    lastPresentUs_ =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
            .count();
}

void VideoPipeline::decodeLoop()
{
    nameThisThread("sw-decode");
    H264Decoder decoder;
    uint64_t generation = 0;
    int withoutPicture = 0;
    int errorsInARow = 0;
    int refusedInARow = 0;
    FrameConverter converter;
    uint64_t number = 0;
    auto onFrame = [this, &converter, &number](AVFrame* f) {
        ++number;
        if (!convertsOnDecodeThread(f) || lastPresentUs_ > kInlineBudgetUs) {
            publish(f, number);
            return;
        }
        // The render thread busy with a picture: this one waits in the slot instead of here.
        std::unique_lock<std::mutex> presenting(presentMutex_, std::try_to_lock);
        if (!presenting.owns_lock()) {
            publish(f, number);
            return;
        }
        {
            // A larger picture still waiting for the render thread is older than this one.
            std::lock_guard<std::mutex> lock(slotMutex_);
            if (slotFull_) {
                av_frame_unref(slot_);
                slotFull_ = false;
                ++dropped_;
            }
        }
        ++decoded_;
        presentLocked(f, number, converter);
    };
    for (;;) {
        Packet p{};
        {
            std::unique_lock<std::mutex> lock(queueMutex_);
            queueCv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            p = queue_.front();
            queue_.pop_front();
            queuedBytes_ -= size_t(p.packet->size);
        }
        if (p.generation != generation) {
            if (generation)
                decoder.reset();
            generation = p.generation;
            withoutPicture = errorsInARow = refusedInARow = 0;
        }
        int rc = decoder.decode(p.packet, onFrame);
        av_packet_free(&p.packet);
        if (rc > 0) {
            withoutPicture = errorsInARow = refusedInARow = 0;
            continue;
        }
        if (rc == H264Decoder::kPictureTooLarge) {
            const SpsSize size = decoder.lastRefused();
            Log::write(Log::Info, "picture of %dx%d refused", size.width, size.height);
            if (++refusedInARow >= kMaxRefusedInARow) {
                const std::string why = "picture too large (" + std::to_string(size.width) + "x" +
                                        std::to_string(size.height) + ")";
                failStream(generation, why.c_str());
                refusedInARow = 0;
            }
            continue;
        }
        ++withoutPicture;
        errorsInARow = rc < 0 ? errorsInARow + 1 : 0;
        if (!decoder.ok()) {
            failStream(generation, "no H.264 decoder");
        } else if (errorsInARow >= kMaxDecodeErrorsInARow) {
            failStream(generation, "decoder errors");
            errorsInARow = withoutPicture = 0;
        } else if (withoutPicture >= kMaxPacketsWithoutPicture) {
            failStream(generation, "no picture in the stream");
            errorsInARow = withoutPicture = 0;
        }
    }
}

void VideoPipeline::renderLoop()
{
    nameThisThread("sw-render");
    FrameConverter converter;
    AVFrame* work = av_frame_alloc();
    for (;;) {
        uint64_t number = 0;
        {
            std::unique_lock<std::mutex> lock(slotMutex_);
            // A stream that went down to a tile's size is converted on the
            // decode thread: the start-size context (scaling tables and line
            // buffers of a 720 x 1280 picture) need not stay.
            while (!slotCv_.wait_for(lock, kRenderIdle, [this] { return stopping_ || slotFull_; }))
                converter.release();
            if (stopping_)
                break;
            av_frame_move_ref(work, slot_);
            slotFull_ = false;
            number = slotNumber_;
        }
        {
            std::lock_guard<std::mutex> lock(presentMutex_);
            presentLocked(work, number, converter);
        }
        av_frame_unref(work);
    }
    av_frame_free(&work);
}

} // namespace swplay
