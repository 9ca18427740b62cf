/*
 * Finds the sequence parameter sets in an access unit and computes the picture size each declares.
 * largestSpsSize cuts the bytes at start codes and hands each unit to parseSpsSize, which strips
 * the escape bytes and walks the fields with BitReader. Most fields are read only to reach the
 * next one, since their lengths vary and none can be jumped over. The merged size can then go to
 * pictureTooLarge.
 */
#include "swplay/SpsParser.h"

#include <vector>

namespace swplay {

namespace {

// Exp-Golomb reader over an RBSP; a read past the end sets failed.
class BitReader {
public:
    // Keeps a reference, so the vector must outlive the reader.
    BitReader(const std::vector<uint8_t>& rbsp) : data_(rbsp) {}
    bool failed() const { return failed_; }
    uint32_t bit()
    {
        // Reads past the end return 0 and leave the position alone, so callers may read on and
        // check failed() once at the end.
        if (pos_ >= data_.size() * 8) {
            failed_ = true;
            return 0;
        }
        const uint32_t b = (data_[pos_ / 8] >> (7 - pos_ % 8)) & 1u;
        ++pos_;
        return b;
    }
    uint32_t bits(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 1 | bit();
        return v;
    }
    // Values above 2^31 are no valid SPS field; they fail the read.
    uint32_t ue()
    {
        // Counts the zeros before the first 1, then reads that many bits more: 00101 has two zeros
        // and the rest 01, giving 4 - 1 + 1 = 4.
        int zeros = 0;
        while (!failed_ && bit() == 0)
            if (++zeros > 31) {
                failed_ = true;
                return 0;
            }
        if (failed_)
            return 0;
        return (1u << zeros) - 1 + bits(zeros);
    }
    int32_t se()
    {
        // Odd codes are positive and even ones negative: 1, 2, 3, 4 become 1, -1, 2, -2.
        const uint32_t k = ue();
        return (k & 1) ? int32_t((k + 1) / 2) : -int32_t(k / 2);
    }

private:
    const std::vector<uint8_t>& data_;
    size_t pos_ = 0;
    bool failed_ = false;
};

void skipScalingList(BitReader& r, int count)
{
    // Once next is 0 the rest of the list has no bits in the stream, so reading stops while the
    // loop runs out. A first delta of -8 gives (8 - 8 + 256) % 256 = 0, and that one code stands
    // for the whole list.
    int last = 8;
    int next = 8;
    for (int j = 0; j < count && !r.failed(); ++j) {
        if (next != 0)
            next = (last + r.se() + 256) % 256;
        last = next == 0 ? last : next;
    }
}

bool highProfile(uint32_t profile)
{
    // These profiles carry the chroma, bit depth and scaling fields; a wrong answer here would
    // shift every later read.
    switch (profile) {
    case 100:
    case 110:
    case 122:
    case 244:
    case 44:
    case 83:
    case 86:
    case 118:
    case 128:
    case 138:
    case 139:
    case 134:
    case 135:
        return true;
    default:
        return false;
    }
}

} // namespace

bool parseSpsSize(const uint8_t* nal, size_t size, SpsSize& out)
{
    if (size < 4 || (nal[0] & 0x1F) != 7)
        return false;
    // Only the first bytes matter; the fields we need come early.
    const size_t limit = size < 512 ? size : 512;
    std::vector<uint8_t> rbsp;
    rbsp.reserve(limit);
    int zeros = 0;
    for (size_t i = 1; i < limit; ++i) {
        // An encoder puts a 3 after two zeros so that the payload never looks like a start code:
        // 00 00 03 01 is read as 00 00 01.
        if (zeros >= 2 && nal[i] == 3) {
            zeros = 0;
            continue;
        }
        zeros = nal[i] == 0 ? zeros + 1 : 0;
        rbsp.push_back(nal[i]);
    }
    BitReader r(rbsp);
    const uint32_t profile = r.bits(8);
    r.bits(16); // constraint flags, level
    r.ue();     // sps id
    if (highProfile(profile)) {
        const uint32_t chroma = r.ue();
        if (chroma == 3)
            r.bit();
        r.ue(); // bit depths
        r.ue();
        r.bit();
        if (r.bit()) {
            // The first six lists have 16 entries and the others 64; chroma format 3 has twelve
            // lists instead of eight.
            for (int i = 0; i < (chroma == 3 ? 12 : 8) && !r.failed(); ++i)
                if (r.bit())
                    skipScalingList(r, i < 6 ? 16 : 64);
        }
    }
    r.ue(); // log2 max frame num
    const uint32_t pocType = r.ue();
    if (pocType == 0) {
        r.ue();
    } else if (pocType == 1) {
        r.bit();
        r.se();
        r.se();
        const uint32_t cycle = r.ue();
        if (cycle > 255)
            return false;
        for (uint32_t i = 0; i < cycle && !r.failed(); ++i)
            r.se();
    }
    r.ue(); // reference frames
    r.bit();
    const uint32_t widthMbs = r.ue();
    const uint32_t heightUnits = r.ue();
    const uint32_t frameMbsOnly = r.bit();
    // The caps keep the products below within int. A failed read is caught here before out is
    // written.
    if (r.failed() || widthMbs > 0xFFFF || heightUnits > 0xFFFF)
        return false;
    // Sizes are stored in 16-pixel blocks less one: 44 and 79 give 720 x 1280. Without
    // frameMbsOnly a height unit covers two rows of blocks, hence the doubling.
    out.width = int((widthMbs + 1) * 16);
    out.height = int((heightUnits + 1) * 16 * (frameMbsOnly ? 1 : 2));
    return true;
}

bool largestSpsSize(const uint8_t* data, size_t size, SpsSize& out)
{
    bool found = false;
    size_t i = 0;
    while (i + 3 <= size) {
        // Find the next start code (00 00 01; a 00 00 00 01 ends the same way).
        if (!(data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1)) {
            ++i;
            continue;
        }
        const size_t start = i + 3;
        size_t end = start;
        // Stops at 00 00 00 as well as 00 00 01, so zeros before the next start code stay out of
        // this unit.
        while (end + 3 <= size && !(data[end] == 0 && data[end + 1] == 0 && data[end + 2] <= 1))
            ++end;
        if (end + 3 > size)
            end = size;
        SpsSize s;
        // A 720 x 1280 and a 1280 x 720 unit together give 1280 x 1280.
        if (start < end && parseSpsSize(data + start, end - start, s)) {
            // The worst of each side: what the decoder may be asked for.
            out.width = found && out.width > s.width ? out.width : s.width;
            out.height = found && out.height > s.height ? out.height : s.height;
            found = true;
        }
        i = end;
    }
    return found;
}

bool pictureTooLarge(const SpsSize& s)
{
    // Both limits count: 4096 x 4096 passes the sides but exceeds the pixel limit.
    return s.width > kMaxPictureSide || s.height > kMaxPictureSide ||
           (long long)s.width * s.height > kMaxPicturePixels;
}

} // namespace swplay
