/*
 * Paints a progress bar by hand, with ends shaped as half circles of the bar's height. A timer
 * requests repaints, and paintEvent works out the filled width from value and maximum each time.
 */
#include "foundation/widgets/MyProcessBar.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

MyProcessBar::MyProcessBar(QWidget* parent) : QProgressBar(parent), timer(new QTimer(this))
{
    connect(timer, &QTimer::timeout, this, &MyProcessBar::sltTimerOut);
    timer->start(50);
}

void MyProcessBar::sltTimerOut()
{
    if (value() != 0)
        update();
}

void MyProcessBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);

    const int r = height() / 2;
    const int d = 2 * r;
    painter.setBrush(QColor(255, 255, 255, 51));
    painter.drawRoundedRect(rect(), r, r);
    // Both are divisors below; the track is already drawn at this point.
    if (maximum() == 0 || r == 0)
        return;

    const double x = double(width()) * value() / maximum();
    const QRectF cap(0, 0, d, d);
    QPainterPath fill;
    if (x >= d) {
        fill.moveTo(r, 0);
        fill.arcTo(cap, 90, 180);
        fill.lineTo(x - r, d);
        fill.arcTo(QRectF(x - d, 0, d, d), 270, 180);
        fill.closeSubpath();
    } else if (x > 0) {
        // Below one full cap the fill is a circle cut at x: a is the half angle of the cut and s
        // half its height. With r = 10 and x = 16, a is about 53 degrees and s is 8, so the cut
        // runs from y = 18 up to y = 2.
        const double a = std::acos(std::min(1.0, std::fabs(x - r) / r));
        const double s = r * std::sin(a);
        const int deg = int(a * 180 / M_PI);
        if (x <= r) {
            // The sliver of the cap left of x.
            fill.moveTo(x, r - s);
            fill.arcTo(cap, 180 - deg, 2 * deg);
        } else {
            // The cap cut at x: round on the left, straight on the right.
            fill.moveTo(r, 0);
            fill.arcTo(cap, 90, 270 - deg);
            fill.lineTo(x, r - s);
            fill.arcTo(cap, deg, 90 - deg);
        }
        fill.closeSubpath();
    }
    painter.fillPath(fill, QColor(QStringLiteral("#67B5B7")));
}
