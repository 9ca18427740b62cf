/*
 * Paints one frame in two layers. Touch trails go down first in the picture's own coordinates;
 * then the painter is turned and the status bar, moving stripe, frame number and text lines are
 * laid out in the turned space. Sizes derive from the image, so the layout scales with the video.
 */
#include "simcloud/phones/PhoneScreen.h"

#include <QDateTime>
#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace simcloud {

void PhoneScreen::draw(QImage& image, const ScreenState& s)
{
    const int w = image.width();
    const int h = image.height();
    image.fill(QColor::fromHsv(int(s.hue % 360), 90, 70));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, w >= 300);

    // Touch trails are in picture coordinates: the client already undid any rotation.
    QPen trailPen(QColor(255, 220, 60), qMax(2, w / 90));
    p.setPen(trailPen);
    for (const auto& stroke : s.trails) {
        // A path of one point has no line to draw, so a tap is shown as a circle.
        if (stroke.size() == 1) {
            QPointF c(stroke[0].x() * w, stroke[0].y() * h);
            p.drawEllipse(c, w / 40.0, w / 40.0);
            continue;
        }
        QPainterPath path;
        for (size_t i = 0; i < stroke.size(); ++i) {
            QPointF q(stroke[i].x() * w, stroke[i].y() * h);
            if (i == 0)
                path.moveTo(q);
            else
                path.lineTo(q);
        }
        p.drawPath(path);
    }

    // The content turns with the phone inside a picture that keeps its shape.
    p.save();
    int cw = w, ch = h;
    // The mask maps the value onto 0 to 3. For a quarter turn of a 720x1280 picture the origin
    // moves to the top right corner and cw, ch become 1280, 720, so content x runs down the
    // picture.
    switch (s.rotation & 3) {
    case 1:
        p.translate(w, 0);
        p.rotate(90);
        std::swap(cw, ch);
        break;
    case 2:
        p.translate(w, h);
        p.rotate(180);
        break;
    case 3:
        p.translate(0, h);
        p.rotate(270);
        std::swap(cw, ch);
        break;
    default:
        break;
    }
    // The short side decides the text size: 720 / 18 gives 40 pixels and a bar of 60, with 8 as
    // the floor for tiny pictures.
    const int unit = qMax(8, qMin(cw, ch) / 18);
    QFont font;
    font.setPixelSize(unit);
    p.setFont(font);

    const int bar = unit * 3 / 2;
    p.fillRect(0, 0, cw, bar, QColor(20, 20, 20));
    p.setPen(Qt::white);
    QString clock = QDateTime::fromMSecsSinceEpoch(s.captureMs).toString("hh:mm:ss");
    p.drawText(QRect(unit / 3, 0, cw - unit, bar), Qt::AlignLeft | Qt::AlignVCenter, clock);
    p.drawText(QRect(unit / 3, 0, cw - unit * 2 / 3, bar), Qt::AlignRight | Qt::AlignVCenter, s.name);

    if (s.animate) {
        // The stripe moves a sixtieth of the width per frame and wraps: at 720 wide the step is
        // 12, so frame 61 gives 732 % 720 = 12.
        int x = int((s.frame * uint64_t(qMax(2, cw / 60))) % uint64_t(qMax(1, cw)));
        p.fillRect(x, bar, qMax(2, cw / 30), ch - bar, QColor(255, 255, 255, 60));
    }

    QFont big = font;
    big.setPixelSize(unit * 2);
    p.setFont(big);
    int y = bar + unit;
    p.drawText(QRect(0, y, cw, unit * 3), Qt::AlignHCenter | Qt::AlignVCenter, QString("#%1").arg(s.frame));
    y += unit * 4;
    p.setFont(font);
    // Draws at y and moves y down, so the order of the calls is the order on screen.
    auto line = [&](const QString& text) {
        p.drawText(QRect(unit / 2, y, cw - unit, unit * 2), Qt::AlignLeft | Qt::AlignVCenter, text);
        y += unit * 2;
    };
    line(QString("%1x%2  %3 fps  %4 kbps").arg(w).arg(h).arg(s.fps).arg(s.kbps));
    line(QString("screen %1x%2  rotation %3").arg(s.screenWidth).arg(s.screenHeight).arg(s.rotation * 90));
    line(s.hasGps ? QString("GPS %1, %2").arg(s.longitude, 0, 'f', 6).arg(s.latitude, 0, 'f', 6)
                  : QString("GPS -"));
    line("keys " + s.keys);
    line("text " + s.text);
    p.restore();
}

} // namespace simcloud
