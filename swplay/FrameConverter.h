#pragma once
// Scales and converts decoded pictures into 0xAARRGGBB pixels: 4:2:0 at its
// own size with the library's converter (YuvToArgb) where the CPU has AVX2,
// the rest with libswscale, keeping its context while sizes stay. One owner
// thread.
#include <cstdint>
#include <vector>

struct AVFrame;
struct SwsContext;

namespace swplay {

class FrameConverter {
public:
    FrameConverter() = default;
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // dst holds width * height 32-bit pixels, rows unpadded.
    bool convert(const AVFrame* frame, uint32_t* dst, int width, int height);
    // Gives up the context until the next picture.
    void release();

private:
    SwsContext* sws_ = nullptr;
    std::vector<uint32_t> scratch_; // see convert()
};

} // namespace swplay
