#include "swplay/FrameConverter.h"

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
    sws_ = sws_getCachedContext(sws_, frame->width, frame->height, src, width, height, AV_PIX_FMT_RGB32,
                                same ? SWS_POINT : SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws_)
        return false;
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(dst), nullptr, nullptr, nullptr};
    int strides[4] = {width * 4, 0, 0, 0};
    return sws_scale(sws_, frame->data, frame->linesize, 0, frame->height, planes, strides) == height;
}

} // namespace swplay
