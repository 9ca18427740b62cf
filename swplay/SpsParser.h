#pragma once
// Reads the picture size out of the H.264 sequence parameter sets of one
// access unit (Annex B), before the decoder sees them, so a phone cannot make
// the decoder allocate and conceal pictures of any size it likes. No state;
// any thread.
#include <cstddef>
#include <cstdint>

namespace swplay {

// Larger than any phone screen the service streams (1440 x 3200 at most),
// with margin; a bigger picture is refused.
constexpr int kMaxPictureSide = 4096;
constexpr long long kMaxPicturePixels = 4096LL * 2304;

struct SpsSize {
    int width = 0; // in pixels, before cropping
    int height = 0;
};

// The size one SPS NAL unit (header byte included, emulation prevention
// bytes still in) declares; false when it cannot be read.
bool parseSpsSize(const uint8_t* nal, size_t size, SpsSize& out);

// The largest size among the SPS units of an access unit; false when it has
// none that can be read.
bool largestSpsSize(const uint8_t* data, size_t size, SpsSize& out);

// True when a size is beyond what a phone can stream.
bool pictureTooLarge(const SpsSize& s);

} // namespace swplay
