#pragma once
// A display that keeps the newest picture of the phone in a frame buffer of
// 32-bit 0xAARRGGBB pixels (rows unpadded) at the size set by setDstFormat.
// The library's decode thread running the stream fills the buffer and then
// calls render() and onFrameReady(); readers take
// lockFrameBuffer/unlockFrameBuffer around the buffer (a plain, non-recursive mutex). Size setters may be
// called from any thread.
#include <cstdint>
#include <memory>

#include "swplay/VideoDisplay.h"

struct AVFrame;

namespace swplay {
class VideoPipeline;
class FrameConverter;
} // namespace swplay

class VideoDisplayWinBase : public VideoDisplay {
public:
    VideoDisplayWinBase();
    ~VideoDisplayWinBase() override;

    // format -1 (the only one): 0xAARRGGBB. width or height <= 0: the video's own size.
    int setDstFormat(int format, int width, int height, int flags);

    bool havePic();
    void lockFrameBuffer();
    unsigned char* getFrameBuffer();
    int getFrameWidth();
    int getFrameHeight();
    void unlockFrameBuffer();
    // The phone's video size (0 before the phone told it).
    int getSrcWidth();
    int getSrcHeight();
    // Capture time of the picture in the buffer, microseconds since the epoch
    // (the phone's clock); read it under the buffer lock.
    int64_t getFrameCaptureTime();

    // Called on a library thread after each new picture: render() draws into
    // a native window (nothing on this platform), then the frame hook follows.
    virtual void render();
    virtual void onFrameReady();

protected:
    void touchReferenceSize(int& width, int& height) override;

private:
    friend class swplay::VideoPipeline;
    void setSrcSize(int width, int height);
    // The size set by setDstFormat, 0 x 0 for the video's own.
    void dstSize(int& width, int& height) const;
    // Converts frame into the buffer; false when it could not (the buffer keeps the old picture).
    bool storePicture(const AVFrame* frame, int64_t captureUs, swplay::FrameConverter& converter);

    struct Impl;
    std::unique_ptr<Impl> d;
};
