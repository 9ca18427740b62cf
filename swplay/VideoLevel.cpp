/*
 * Stores a preset's eleven values unchecked; the default constructor delegates to the full one
 * with a 432 x 768 preset.
 */
#include "swplay/VideoLevel.h"

VideoLevel::VideoLevel() : VideoLevel(2, 432, 768, 20, 15, 1024, 45, 3, 3, 0, 0) {}

// All parameters are int, so swapped arguments compile silently; keep the order.
VideoLevel::VideoLevel(int encodeType, int width, int height, int videoQuality, int gop, int bitrate, int fps,
                       int resolutionLevel, int levelIndex, int maxBitratePercent, int minBitratePercent)
    : encodeType(encodeType), width(width), height(height), videoQuality(videoQuality), gop(gop),
      bitrate(bitrate), fps(fps), resolutionLevel(resolutionLevel), levelIndex(levelIndex),
      maxBitratePercent(maxBitratePercent), minBitratePercent(minBitratePercent)
{
}
