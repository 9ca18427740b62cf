#include "swplay/YuvToArgb.h"

extern "C" {
#include <libavutil/frame.h>
}

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace swplay {

namespace {

// Fixed point as the vector code computes it: pmulhrsw of a value shifted
// left by 7 (by 8 for the blue term, whose factor exceeds 2) gives the term
// with 6 fractional bits.
constexpr int kY = 19077;  // 1.164383 * 2^14
constexpr int kRV = 26149; // 1.596027 * 2^14
constexpr int kGU = 6419;  // 0.391762 * 2^14
constexpr int kGV = 13320; // 0.812968 * 2^14
// At 2^14 this factor would be 33050, beyond the 32767 of a signed 16-bit lane, so it is halved
// and u is shifted one bit further instead.
constexpr int kBU = 16525; // 2.017232 * 2^13

// Rounds to nearest as pmulhrsw does. For y = 235, mulhrs(28032, 19077) gives 16320, which is 255
// with 6 fractional bits.
inline int mulhrs(int a, int b)
{
    return (a * b + 16384) >> 15;
}

inline uint32_t clamp8(int v)
{
    return v < 0 ? 0u : v > 255 ? 255u : uint32_t(v);
}

// The same arithmetic as one lane of the vector loop (where its saturation
// binds, on bright blue, it only caps what the final clamp caps anyway).
inline uint32_t pixel(int y, int u, int v)
{
    const int yv = mulhrs((y - 16) * 128, kY);
    u -= 128;
    v -= 128;
    // Adding 32, half of 64, rounds before the fractional bits are dropped. With neutral chroma, y
    // = 16 gives 0, and y = 0 gives -19, which clamp8 raises to 0.
    const int r = (yv + mulhrs(v * 128, kRV) + 32) >> 6;
    const int g = (yv - mulhrs(u * 128, kGU) - mulhrs(v * 128, kGV) + 32) >> 6;
    const int b = (yv + mulhrs(u * 256, kBU) + 32) >> 6;
    return 0xFF000000u | clamp8(r) << 16 | clamp8(g) << 8 | clamp8(b);
}

void rowTail(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint32_t* out, int from, int width)
{
    for (int x = from; x < width; ++x)
        out[x] = pixel(y[x], u[x / 2], v[x / 2]);
}

#if defined(__x86_64__)
// The 16 pixels of one row at Y, from the chroma terms of their pair of rows.
__attribute__((target("avx2"))) inline void pixels16Avx2(const uint8_t* Y, uint32_t* out, __m256i rv,
                                                         __m256i gu, __m256i gv, __m256i bu)
{
    const __m256i c16 = _mm256_set1_epi16(16);
    const __m256i c32 = _mm256_set1_epi16(32);
    const __m256i ky = _mm256_set1_epi16(kY);
    const __m256i alpha = _mm256_set1_epi8(-1);
    const __m256i y =
        _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Y))), c16);
    const __m256i yv = _mm256_mulhrs_epi16(_mm256_slli_epi16(y, 7), ky);
    const __m256i r = _mm256_srai_epi16(_mm256_adds_epi16(_mm256_adds_epi16(yv, rv), c32), 6);
    const __m256i g =
        _mm256_srai_epi16(_mm256_adds_epi16(_mm256_subs_epi16(_mm256_subs_epi16(yv, gu), gv), c32), 6);
    const __m256i b = _mm256_srai_epi16(_mm256_adds_epi16(_mm256_adds_epi16(yv, bu), c32), 6);
    // Per 128-bit lane: bytes B G R A of pixels 0-7 (low lane) and 8-15.
    const __m256i bg = _mm256_unpacklo_epi8(_mm256_packus_epi16(b, b), _mm256_packus_epi16(g, g));
    const __m256i ra = _mm256_unpacklo_epi8(_mm256_packus_epi16(r, r), alpha);
    const __m256i p0 = _mm256_unpacklo_epi16(bg, ra); // pixels 0-3 | 8-11
    const __m256i p1 = _mm256_unpackhi_epi16(bg, ra); // pixels 4-7 | 12-15
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(p0, p1, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8), _mm256_permute2x128_si256(p0, p1, 0x31));
}

// Rows Y0 and, unless null, Y1, which share the chroma row U, V: its terms
// are computed once for both.
__attribute__((target("avx2"))) void rowPairAvx2(const uint8_t* Y0, const uint8_t* Y1, const uint8_t* U,
                                                 const uint8_t* V, uint32_t* out0, uint32_t* out1, int width)
{
    const __m256i c128 = _mm256_set1_epi16(128);
    const __m256i krv = _mm256_set1_epi16(kRV);
    const __m256i kgu = _mm256_set1_epi16(kGU);
    const __m256i kgv = _mm256_set1_epi16(kGV);
    const __m256i kbu = _mm256_set1_epi16(kBU);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i u8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(U + x / 2));
        const __m128i v8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(V + x / 2));
        const __m256i u = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(u8, u8)), c128);
        const __m256i v = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(v8, v8)), c128);
        const __m256i u7 = _mm256_slli_epi16(u, 7);
        const __m256i v7 = _mm256_slli_epi16(v, 7);
        const __m256i rv = _mm256_mulhrs_epi16(v7, krv);
        const __m256i gu = _mm256_mulhrs_epi16(u7, kgu);
        const __m256i gv = _mm256_mulhrs_epi16(v7, kgv);
        const __m256i bu = _mm256_mulhrs_epi16(_mm256_slli_epi16(u, 8), kbu);
        pixels16Avx2(Y0 + x, out0 + x, rv, gu, gv, bu);
        if (Y1)
            pixels16Avx2(Y1 + x, out1 + x, rv, gu, gv, bu);
    }
    rowTail(Y0, U, V, out0, x, width);
    if (Y1)
        rowTail(Y1, U, V, out1, x, width);
}

__attribute__((target("avx2"))) void pictureAvx2(const AVFrame* f, uint32_t* dst)
{
    const size_t width = size_t(f->width);
    for (int row = 0; row < f->height;) {
        // Pairs of rows; an odd last row alone.
        const bool pair = row + 1 < f->height;
        const uint8_t* y0 = f->data[0] + row * f->linesize[0];
        rowPairAvx2(y0, pair ? y0 + f->linesize[0] : nullptr, f->data[1] + (row / 2) * f->linesize[1],
                    f->data[2] + (row / 2) * f->linesize[2], dst + size_t(row) * width,
                    dst + size_t(row + 1) * width, f->width);
        row += pair ? 2 : 1;
    }
}
#endif

} // namespace

bool yuvToArgbAvailable()
{
#if defined(__x86_64__)
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
#else
    return false;
#endif
}

void yuv420ToArgb(const AVFrame* frame, uint32_t* dst)
{
#if defined(__x86_64__)
    if (yuvToArgbAvailable()) {
        pictureAvx2(frame, dst);
        return;
    }
#endif
    for (int row = 0; row < frame->height; ++row)
        rowTail(frame->data[0] + row * frame->linesize[0], frame->data[1] + (row / 2) * frame->linesize[1],
                frame->data[2] + (row / 2) * frame->linesize[2], dst + size_t(row) * size_t(frame->width), 0,
                frame->width);
}

} // namespace swplay
