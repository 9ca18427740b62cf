/*
 * Feeds H.264 access units to libavcodec and hands each resulting picture to a callback. The byte
 * overload of decode() copies its input into packet_ and calls the packet overload, which checks
 * the SPS, sends the packet, then receives until the decoder has nothing more to give. One frame_
 * and one packet_ are allocated at construction and reused; reset() replaces only the context.
 */
#include "swplay/H264Decoder.h"

#include <cstring>

#include "swplay/SpsParser.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace swplay {

H264Decoder::H264Decoder()
{
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    open();
}

H264Decoder::~H264Decoder()
{
    avcodec_free_context(&ctx_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
}

void H264Decoder::open()
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec)
        return;
    ctx_ = avcodec_alloc_context3(codec);
    if (!ctx_)
        return;
    // Many streams run side by side: one thread each, and no frame-thread delay.
    ctx_->thread_count = 1;
    ctx_->flags |= AV_CODEC_FLAG_LOW_DELAY;
    // A second line behind the SPS check of decode().
    ctx_->max_pixels = kMaxPicturePixels;
    // Freeing also nulls ctx_, so a failed open leaves ok() false and decode() returning
    // AVERROR(EINVAL).
    if (avcodec_open2(ctx_, codec, nullptr) < 0)
        avcodec_free_context(&ctx_);
}

void H264Decoder::reset()
{
    avcodec_free_context(&ctx_);
    open();
}

int H264Decoder::decode(AVPacket* packet, const std::function<void(AVFrame*)>& onFrame)
{
    if (!ctx_)
        return AVERROR(EINVAL);
    SpsSize declared;
    if (packet && packet->data && largestSpsSize(packet->data, size_t(packet->size), declared) &&
        pictureTooLarge(declared)) {
        lastRefused_ = declared;
        return kPictureTooLarge;
    }
    int rc = avcodec_send_packet(ctx_, packet);
    if (rc < 0 && rc != AVERROR(EAGAIN))
        return rc;
    int pictures = 0;
    for (;;) {
        int r = avcodec_receive_frame(ctx_, frame_);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            break;
        // Pictures already handed out take precedence over a later error in the result.
        if (r < 0)
            return pictures ? pictures : r;
        ++pictures;
        onFrame(frame_);
        av_frame_unref(frame_);
    }
    return pictures;
}

int H264Decoder::decode(const uint8_t* data, size_t size, int64_t pts,
                        const std::function<void(AVFrame*)>& onFrame)
{
    if (av_new_packet(packet_, int(size)) < 0)
        return AVERROR(ENOMEM);
    // av_new_packet() adds the zeroed padding libavcodec needs behind the data, so the bytes are
    // copied in, not pointed to.
    std::memcpy(packet_->data, data, size);
    packet_->pts = pts;
    int rc = decode(packet_, onFrame);
    av_packet_unref(packet_);
    return rc;
}

} // namespace swplay
