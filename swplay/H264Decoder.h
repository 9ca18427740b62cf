#pragma once
// libavcodec's H.264 decoder set up for one low-latency stream: one thread,
// no frame reordering delay. Not thread-safe; one owner thread.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "swplay/SpsParser.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace swplay {

class H264Decoder {
public:
    static constexpr int kPictureTooLarge = -0x7fff0001;

    H264Decoder();
    ~H264Decoder();
    H264Decoder(const H264Decoder&) = delete;
    H264Decoder& operator=(const H264Decoder&) = delete;

    bool ok() const { return ctx_ != nullptr; }
    // Drops all state, for a new stream.
    void reset();
    // Decodes one access unit; onFrame gets each picture (valid during the call).
    // Returns the number of pictures, or a negative libavcodec error, or
    // kPictureTooLarge for a unit whose SPS declares a picture beyond
    // kMaxPictureSide / kMaxPicturePixels (it never reaches the decoder).
    int decode(AVPacket* packet, const std::function<void(AVFrame*)>& onFrame);
    int decode(const uint8_t* data, size_t size, int64_t pts, const std::function<void(AVFrame*)>& onFrame);

    // The size of the last refused picture.
    SpsSize lastRefused() const { return lastRefused_; }

private:
    void open();
    SpsSize lastRefused_;
    AVCodecContext* ctx_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
};

} // namespace swplay
