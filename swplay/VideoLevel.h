#pragma once
// One video quality preset of eleven values; only width and height have a
// fixed meaning for the library, the rest travel as the caller keeps them.

class VideoLevel {
public:
    VideoLevel();
    VideoLevel(int encodeType, int width, int height, int videoQuality, int gop, int bitrate, int fps,
               int resolutionLevel, int levelIndex, int maxBitratePercent, int minBitratePercent);

    int encodeType;
    int width;
    int height;
    int videoQuality;
    int gop;
    int bitrate;
    int fps;
    int resolutionLevel;
    int levelIndex;
    int maxBitratePercent;
    int minBitratePercent;
};
