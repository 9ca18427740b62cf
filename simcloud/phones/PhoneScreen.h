#pragma once
// Draws a simulated phone's screen from a snapshot of its state. Pure
// function of its arguments; any thread may call it (QPainter on a QImage).
#include <QImage>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <vector>

namespace simcloud {

struct ScreenState {
    QString name;
    uint64_t frame = 0;
    int rotation = 0;      // quarter turns
    int64_t captureMs = 0; // the clock shown
    // Strokes, positions as fractions of the screen (0..1).
    std::vector<std::vector<QPointF>> trails;
    QString keys;
    QString text;
    bool hasGps = false;
    double longitude = 0, latitude = 0;
    int screenWidth = 0, screenHeight = 0;
    int fps = 0, kbps = 0;
    bool animate = false;
    unsigned hue = 200;
};

class PhoneScreen {
public:
    // image must be Format_RGB32 at the encoded size.
    static void draw(QImage& image, const ScreenState& state);
};

} // namespace simcloud
