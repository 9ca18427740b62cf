#pragma once
// libx264 through libavcodec, set up for a live phone screen: ultrafast,
// zero latency, no B-frames, one thread, SPS/PPS in front of every key frame.
// Takes 32-bit RGB pictures (QImage::Format_RGB32). One owner thread.
#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace simcloud {

class H264Encoder {
public:
    H264Encoder() = default;
    ~H264Encoder();
    H264Encoder(const H264Encoder&) = delete;
    H264Encoder& operator=(const H264Encoder&) = delete;

    // Reopens when any value differs from the open encoder; false when libx264 refuses.
    bool configure(int width, int height, int fps, int kbps);
    bool isOpen() const { return ctx_ != nullptr; }
    // One picture in, one access unit out (Annex B). False on an encoder error.
    bool encode(const uint8_t* rgb32, int stride, bool forceKeyframe, std::vector<uint8_t>& out,
                bool& keyframe);

private:
    void close();
    AVCodecContext* ctx_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* sws_ = nullptr;
    int width_ = 0, height_ = 0, fps_ = 0, kbps_ = 0;
    int64_t pts_ = 0;
};

} // namespace simcloud
