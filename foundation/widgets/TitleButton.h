#pragma once
// One image button of the painted title bar: the bar paints and hit-tests it
// itself, so it is a plain record rather than a widget. GUI thread only.
#include <QPixmap>
#include <QRectF>

#include <functional>

struct TitleButton {
    QRectF area;                  // bar coordinates; empty until the images are loaded
    int state = 0;                // 0 normal, 1 hover, 2 pressed
    QPixmap icon;                 // drawn into the area
    std::function<void()> action; // run on a left release inside the area
};
