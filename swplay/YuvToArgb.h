#pragma once
// Unscaled 4:2:0 to 0xAARRGGBB conversion with AVX2, for pictures the display
// takes at their own size (the usual case, tiles included). libswscale's
// unscaled SIMD path writes whole blocks of 16 pixels, past the end of a row
// that is not a multiple of 16 wide (1080 or 360, say) and so past the end of
// the buffer; this one writes exactly the picture and needs no context.
// Same colours as libswscale's default for yuv420p (BT.601, limited range) to
// within 3 levels a channel. Stateless; any thread.
#include <cstdint>

struct AVFrame;

namespace swplay {

// True where the CPU has AVX2 (checked once).
bool yuvToArgbAvailable();

// frame is AV_PIX_FMT_YUV420P (an odd last column or row takes the chroma of
// the pair before it); dst holds frame->width * frame->height pixels, rows
// unpadded. Without AVX2 a plain loop does the same.
void yuv420ToArgb(const AVFrame* frame, uint32_t* dst);

} // namespace swplay
