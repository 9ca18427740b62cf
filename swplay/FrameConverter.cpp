#include "swplay/FrameConverter.h"

#include "swplay/YuvToArgb.h"

#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace swplay {

FrameConverter::~FrameConverter()
{
    release();
}

void FrameConverter::release()
{
    sws_freeContext(sws_);
    sws_ = nullptr;
}

bool FrameConverter::convert(const AVFrame* frame, uint32_t* dst, int width, int height)
{
    if (!frame || frame->width <= 0 || frame->height <= 0 || width <= 0 || height <= 0)
        return false;
    AVPixelFormat src = AVPixelFormat(frame->format);
    bool same = frame->width == width && frame->height == height;
    // Where AVX2 is missing, libswscale's older SIMD is faster than a plain loop.
    if (same && src == AV_PIX_FMT_YUV420P && yuvToArgbAvailable()) {
        yuv420ToArgb(frame, dst);
        return true;
    }
    sws_ = sws_getCachedContext(sws_, frame->width, frame->height, src, width, height, AV_PIX_FMT_RGB32,
                                same ? SWS_POINT : SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws_)
        return false;
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(dst), nullptr, nullptr, nullptr};
    int strides[4] = {width * 4, 0, 0, 0};
    // libswscale's unscaled SIMD conversion writes whole blocks of pixels: on a
    // row not a multiple of 16 wide it runs past the end of the buffer. Such
    // pictures are converted into a buffer with room to spare and copied.
    if (!same || width % 16 == 0)
        return sws_scale(sws_, frame->data, frame->linesize, 0, frame->height, planes, strides) == height;
    const size_t pixels = size_t(width) * size_t(height);
    scratch_.resize(pixels + 16);
    planes[0] = reinterpret_cast<uint8_t*>(scratch_.data());
    if (sws_scale(sws_, frame->data, frame->linesize, 0, frame->height, planes, strides) != height)
        return false;
    std::memcpy(dst, scratch_.data(), pixels * 4);
    return true;
}

} // namespace swplay
