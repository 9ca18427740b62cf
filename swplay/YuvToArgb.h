#pragma once
// Unscaled 4:2:0 to 0xAARRGGBB conversion with AVX2, for the pictures the
// render thread converts at full size. libswscale's unscaled path moves the
// same bytes but writes through the cache; here a picture larger than the
// cache is written around it, so a conversion beside the decoder does not
// evict the decoder's reference pictures. Same colours as libswscale's
// default for yuv420p (BT.601, limited range) to within 3 levels a channel,
// and never a pixel past the picture (libswscale's SIMD rows can overrun).
// Stateless; any thread.
#include <cstdint>

struct AVFrame;

namespace swplay {

// True where the CPU has AVX2 (checked once).
bool yuvToArgbAvailable();

// frame is AV_PIX_FMT_YUV420P (an odd last column or row takes the chroma of
// the pair before it); dst holds frame->width * frame->height pixels,
// rows unpadded. streaming: write around the cache (dst 16-byte aligned and a
// width of a multiple of 4, else the ordinary stores are used).
void yuv420ToArgb(const AVFrame* frame, uint32_t* dst, bool streaming);

} // namespace swplay
