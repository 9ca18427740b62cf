/*
 * Holds two pixel buffers, one for readers and one being filled. storePicture converts into back
 * without the lock, then swaps it with front under bufferMutex, so readers wait only for the swap.
 * The wanted and the source size live outside the lock as single atomics, which lets the setters
 * run during a conversion.
 */
#include "swplay/VideoDisplayWinBase.h"

#include <atomic>
#include <mutex>
#include <new>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

#include "swplay/FrameConverter.h"
#include "swplay/SWErrors.h"

namespace {
// Both sides share one 64-bit value, so one atomic load cannot mix an old width with a new height.
// The casts to uint32_t keep a negative height from spilling into the width half.
uint64_t packSize(int width, int height)
{
    return uint64_t(uint32_t(width)) << 32 | uint32_t(height);
}
int packedWidth(uint64_t v)
{
    return int(uint32_t(v >> 32));
}
int packedHeight(uint64_t v)
{
    return int(uint32_t(v));
}
} // namespace

struct VideoDisplayWinBase::Impl {
    std::mutex bufferMutex;
    std::vector<uint32_t> front; // guarded by bufferMutex
    int frameWidth = 0;          // guarded by bufferMutex
    int frameHeight = 0;         // guarded by bufferMutex
    bool havePic = false;        // guarded by bufferMutex
    int64_t captureUs = 0;       // guarded by bufferMutex
    std::vector<uint32_t> back;  // the pipeline's thread filling the buffer only
    std::atomic<uint64_t> dstSize{0};
    std::atomic<uint64_t> srcSize{0};
};

VideoDisplayWinBase::VideoDisplayWinBase() : d(std::make_unique<Impl>()) {}

VideoDisplayWinBase::~VideoDisplayWinBase() = default;

int VideoDisplayWinBase::setDstFormat(int format, int width, int height, int)
{
    if (format != -1 || width > 8192 || height > 8192)
        return SW_ERR_INVALID_ARG;
    // Zero stands for the video's own size; storePicture tests for it.
    d->dstSize = width > 0 && height > 0 ? packSize(width, height) : 0;
    return SW_OK;
}

bool VideoDisplayWinBase::havePic()
{
    // Takes the buffer lock itself, so calling it between lockFrameBuffer and unlockFrameBuffer
    // would deadlock.
    std::lock_guard<std::mutex> lock(d->bufferMutex);
    return d->havePic;
}

void VideoDisplayWinBase::lockFrameBuffer()
{
    d->bufferMutex.lock();
}
void VideoDisplayWinBase::unlockFrameBuffer()
{
    d->bufferMutex.unlock();
}

unsigned char* VideoDisplayWinBase::getFrameBuffer()
{
    // Takes no lock: the caller holds it, and the pointer is good only until unlocking, since the
    // next picture swaps the buffers.
    return d->havePic ? reinterpret_cast<unsigned char*>(d->front.data()) : nullptr;
}

int VideoDisplayWinBase::getFrameWidth()
{
    return d->frameWidth;
}
int VideoDisplayWinBase::getFrameHeight()
{
    return d->frameHeight;
}
int64_t VideoDisplayWinBase::getFrameCaptureTime()
{
    return d->captureUs;
}
int VideoDisplayWinBase::getSrcWidth()
{
    return packedWidth(d->srcSize);
}
int VideoDisplayWinBase::getSrcHeight()
{
    return packedHeight(d->srcSize);
}

// storePicture has released the buffer lock by the time the pipeline calls these hooks, so an
// override may take it.
void VideoDisplayWinBase::render() {}
void VideoDisplayWinBase::onFrameReady() {}

void VideoDisplayWinBase::touchReferenceSize(int& width, int& height)
{
    uint64_t s = d->srcSize;
    width = packedWidth(s);
    height = packedHeight(s);
}

void VideoDisplayWinBase::dstSize(int& width, int& height) const
{
    const uint64_t s = d->dstSize;
    width = packedWidth(s);
    height = packedHeight(s);
}

void VideoDisplayWinBase::setSrcSize(int width, int height)
{
    d->srcSize = packSize(width, height);
}

bool VideoDisplayWinBase::storePicture(const AVFrame* frame, int64_t captureUs,
                                       swplay::FrameConverter& converter)
{
    // Loaded once, so a setDstFormat during the conversion affects only the next picture.
    uint64_t dst = d->dstSize;
    int width = dst ? packedWidth(dst) : frame->width;
    int height = dst ? packedHeight(dst) : frame->height;
    setSrcSize(frame->width, frame->height);
    const size_t pixels = size_t(width) * size_t(height);
    // A stream starts at the phone's full size and then shrinks to the tile's:
    // give back what the start size held instead of keeping it for the stream's life.
    if (d->back.capacity() > 2 * pixels + 4096)
        std::vector<uint32_t>().swap(d->back);
    try {
        d->back.resize(pixels);
    } catch (const std::bad_alloc&) {
        // front is untouched on this path, so readers keep the previous picture.
        d->back.clear();
        d->back.shrink_to_fit();
        return false;
    }
    if (!converter.convert(frame, d->back.data(), width, height))
        return false;
    std::lock_guard<std::mutex> lock(d->bufferMutex);
    // The size and capture time change under the same lock as the pixels, so a reader never pairs
    // them with another picture.
    d->front.swap(d->back);
    d->frameWidth = width;
    d->frameHeight = height;
    d->captureUs = captureUs;
    d->havePic = true;
    return true;
}
