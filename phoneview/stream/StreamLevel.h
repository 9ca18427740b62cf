#pragma once
// One stream level: the long side of the picture, the bit rate and the frame
// rate a phone is asked to encode at. The device's quality tables and the
// tile's presets make it; the tile hands it to SWPhone::setVideoLevel. The
// quality command the device sends its tile carries it as text, built and
// read only here. A value; any thread.
#include <QString>

#include <optional>

struct StreamLevel {
    int maxSize = 0;
    int bitRate = 0;
    int fps = 0;

    // "set:maxSize=%1,bit-rate=%2,fps=%3", the numbers in decimal.
    QString toCommand() const;
    // The value after the first "=" of each of the first three comma-separated
    // parts, by position (a value that is no number reads 0); none with fewer
    // than three parts or a part without "=".
    static std::optional<StreamLevel> fromCommand(const QString& command);

    friend bool operator==(const StreamLevel& a, const StreamLevel& b)
    {
        return a.maxSize == b.maxSize && a.bitRate == b.bitRate && a.fps == b.fps;
    }
    friend bool operator!=(const StreamLevel& a, const StreamLevel& b) { return !(a == b); }
};
