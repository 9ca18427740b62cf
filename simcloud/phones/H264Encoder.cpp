/*
 * Turns 32-bit RGB pictures into H.264 for a live stream. configure() opens the codec context,
 * frame, packet and colour converter as one set, or leaves the encoder closed on failure; encode()
 * converts a picture into the one reused frame, sends it and drains the packets that come back. A
 * changed setting discards the whole set, so the stream starts anew with pts 0.
 */
#include "simcloud/phones/H264Encoder.h"

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace simcloud {

H264Encoder::~H264Encoder()
{
    close();
}

// Takes a half-opened encoder too, as the free calls accept null. They also null the first three
// pointers, but sws_ needs it by hand.
void H264Encoder::close()
{
    avcodec_free_context(&ctx_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    sws_freeContext(sws_);
    sws_ = nullptr;
    width_ = height_ = fps_ = kbps_ = 0;
}

bool H264Encoder::configure(int width, int height, int fps, int kbps)
{
    if (ctx_ && width == width_ && height == height_ && fps == fps_ && kbps == kbps_)
        return true;
    close();
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        return false;
    ctx_ = avcodec_alloc_context3(codec);
    ctx_->width = width;
    ctx_->height = height;
    ctx_->time_base = AVRational{1, fps};
    ctx_->framerate = AVRational{fps, 1};
    ctx_->pix_fmt = AV_PIX_FMT_YUV420P;
    // Widened before multiplying to avoid int overflow. 2000 kbps gives 2,000,000 bit/s and,
    // below, a 1,000,000 bit buffer.
    ctx_->bit_rate = int64_t(kbps) * 1000;
    ctx_->rc_max_rate = ctx_->bit_rate;
    // About half a second of buffer: frames stay small and even, as a live stream wants.
    ctx_->rc_buffer_size = int(ctx_->bit_rate / 2);
    ctx_->gop_size = fps * 10;
    ctx_->max_b_frames = 0;
    ctx_->thread_count = 1;
    av_opt_set(ctx_->priv_data, "preset", "ultrafast", 0);
    av_opt_set(ctx_->priv_data, "tune", "zerolatency", 0);
    av_opt_set_int(ctx_->priv_data, "forced-idr", 1, 0);
    if (avcodec_open2(ctx_, codec, nullptr) < 0) {
        close();
        return false;
    }
    frame_ = av_frame_alloc();
    frame_->format = AV_PIX_FMT_YUV420P;
    frame_->width = width;
    frame_->height = height;
    if (av_frame_get_buffer(frame_, 0) < 0) {
        close();
        return false;
    }
    packet_ = av_packet_alloc();
    sws_ = sws_getContext(width, height, AV_PIX_FMT_RGB32, width, height, AV_PIX_FMT_YUV420P, SWS_POINT,
                          nullptr, nullptr, nullptr);
    if (!sws_) {
        close();
        return false;
    }
    width_ = width;
    height_ = height;
    fps_ = fps;
    kbps_ = kbps;
    pts_ = 0;
    return true;
}

bool H264Encoder::encode(const uint8_t* rgb32, int stride, bool forceKeyframe, std::vector<uint8_t>& out,
                         bool& keyframe)
{
    out.clear();
    keyframe = false;
    // The encoder may still refer to the last picture's buffer; in that case this call gives the
    // frame a fresh one.
    if (!ctx_ || av_frame_make_writable(frame_) < 0)
        return false;
    const uint8_t* src[4] = {rgb32, nullptr, nullptr, nullptr};
    int srcStride[4] = {stride, 0, 0, 0};
    sws_scale(sws_, src, srcStride, 0, height_, frame_->data, frame_->linesize);
    frame_->pts = pts_++;
    // Set on every call, because the reused frame would otherwise keep asking for key frames.
    frame_->pict_type = forceKeyframe ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    if (avcodec_send_frame(ctx_, frame_) < 0)
        return false;
    // EAGAIN means the encoder wants the next picture, so it is the normal way out; out may then
    // be empty with a true result.
    for (;;) {
        int r = avcodec_receive_packet(ctx_, packet_);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            break;
        if (r < 0)
            return false;
        out.insert(out.end(), packet_->data, packet_->data + packet_->size);
        keyframe = keyframe || (packet_->flags & AV_PKT_FLAG_KEY);
        av_packet_unref(packet_);
    }
    return true;
}

} // namespace simcloud
