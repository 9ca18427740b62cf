/*
 * Paints one glyph at a time as strokes and small filled shapes on a fixed 24 by 24 grid, which is
 * then scaled into the caller's box. drawGlyph sets up the transform and a round pen, and its
 * switch picks the strokes; most cases collect them in one shared path and draw it in a single
 * call. The helpers above it only append to a path or return one, so nothing reaches the painter
 * until a case draws. Angles follow Qt's convention, counter-clockwise from three o'clock, while y
 * grows downwards, so the helpers flip the sign of the sine.
 */
#include "resources/icongen/Glyph.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// Side of the design grid. Coordinates, radii and stroke widths below are in these units, so
// changing it rescales all glyphs at once instead of adding room around them.
constexpr qreal kGrid = 24.0;

// Point at a Qt-style angle on a circle. The sine is subtracted because y grows downwards: centre
// (12, 12), radius 8 and 90 degrees give (12, 4), the top of the circle.
QPointF onCircle(QPointF centre, qreal radius, qreal degrees)
{
    const qreal a = qDegreesToRadians(degrees);
    return {centre.x() + radius * qCos(a), centre.y() - radius * qSin(a)};
}

// Two wings behind `tip`, pointing along `direction` (a unit vector).
void addArrowHead(QPainterPath& path, QPointF tip, QPointF direction, qreal length = 4.5)
{
    // Measured in screen coordinates with y downwards, unlike the Qt angles elsewhere. The wings
    // lie symmetrically about the direction, so the flipped sense of rotation doesn't show.
    const qreal angle = qAtan2(direction.y(), direction.x());
    // 145 degrees from the direction of travel points each wing backwards. For a tip heading right
    // with length 4.5, they end about 3.7 behind it and 2.6 above or below.
    for (qreal wing : {qDegreesToRadians(145.0), qDegreesToRadians(-145.0)}) {
        path.moveTo(tip);
        path.lineTo(tip + QPointF(qCos(angle + wing), qSin(angle + wing)) * length);
    }
}

// An arc of a circle (angles as Qt counts them: counter-clockwise, 0 at three
// o'clock) with an arrow head at its end.
void addCircularArrow(QPainterPath& path, QPointF centre, qreal radius, qreal startDeg, qreal sweepDeg)
{
    // arcMoveTo and arcTo take the bounding rectangle of the full circle, not its centre.
    // arcMoveTo also opens a new subpath, so several arrows can share one path without a line
    // joining them.
    const QRectF rect(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    path.arcMoveTo(rect, startDeg);
    path.arcTo(rect, startDeg, sweepDeg);
    const qreal endDeg = startDeg + sweepDeg;
    const qreal a = qDegreesToRadians(endDeg);
    // Tangent for growing angles, the derivative of onCircle's (cos a, -sin a). At 0 degrees it is
    // (0, -1), up the screen, as a counter-clockwise arc moves there; a negative sweep travels the
    // other way and needs it reversed.
    QPointF direction(-qSin(a), -qCos(a));
    if (sweepDeg < 0)
        direction = -direction;
    // The tip comes from onCircle with the same radius and end angle as the arc, so the head stays
    // attached when either is changed.
    addArrowHead(path, onCircle(centre, radius, endDeg), direction);
}

// Merges three circles and a rectangle into one outline. The glyph is stroked and not filled, so
// overlapping parts left separate would show their inner edges as lines across the cloud.
QPainterPath cloudOutline()
{
    QPainterPath left, middle, right, base;
    left.addEllipse(QPointF(7.5, 14.5), 4.5, 4.5);
    middle.addEllipse(QPointF(12.5, 10.5), 6, 6);
    right.addEllipse(QPointF(17.5, 15), 4, 4);
    // Fills the gaps between the circles and gives a flat underside: its bottom at y = 19 matches
    // the lowest points of the left circle (14.5 + 4.5) and the right one (15 + 4). Moving one of
    // them means moving the others.
    base.addRect(QRectF(7.5, 12, 10, 7));
    return left.united(middle).united(right).united(base).simplified();
}

// Appends the closed loudspeaker shape that both volume glyphs share. The caller must start its
// own subpath with moveTo before adding the sign beside it.
void speaker(QPainterPath& path)
{
    path.moveTo(3, 9.5);
    path.lineTo(7, 9.5);
    path.lineTo(12, 5);
    path.lineTo(12, 19);
    path.lineTo(7, 14.5);
    path.lineTo(3, 14.5);
    path.closeSubpath();
}

} // namespace

// Works between save and restore, so the caller gets its transform, pen, brush and render hints
// back. Width and height are scaled separately, which is why a box that isn't square distorts the
// picture.
void drawGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& colour, qreal stroke)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.topLeft());
    // The pen is scaled along with the shapes. In a 36 pixel box one unit is 1.5 pixels, so a
    // stroke of 2 comes out 3 pixels wide.
    p.scale(box.width() / kGrid, box.height() / kGrid);

    // Round caps and joins extend half the stroke beyond the end points, so coordinates must stay
    // at least that far inside the grid: 1 unit for a stroke of 2.
    const QPen pen(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Filled disc without a pen, so `r` is its exact radius whatever the stroke. The nested save
    // and restore bring back the line pen and empty brush for the strokes that follow.
    auto dot = [&](qreal x, qreal y, qreal r) {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QPointF(x, y), r, r);
        p.restore();
    };
    // Filled shape that keeps the pen, which rounds its corners and makes it larger by half a
    // stroke on each side. Leave that margin when placing something next to it.
    auto solid = [&](const QPainterPath& path) {
        p.save();
        p.setBrush(colour);
        p.drawPath(path);
        p.restore();
    };

    QPainterPath path;
    // There is no default, so a glyph added to the enum without a case here would draw nothing.
    // Cases leave by break and not by return, because the restore after the switch must run.
    switch (glyph) {
    case Glyph::Home:
        path.moveTo(3, 11.5);
        path.lineTo(12, 3.5);
        path.lineTo(21, 11.5);
        path.moveTo(5.5, 9.5);
        path.lineTo(5.5, 20.5);
        path.lineTo(18.5, 20.5);
        path.lineTo(18.5, 9.5);
        path.moveTo(10, 20.5);
        path.lineTo(10, 14.5);
        path.lineTo(14, 14.5);
        path.lineTo(14, 20.5);
        p.drawPath(path);
        break;
    case Glyph::Back:
        path.moveTo(5, 10);
        path.lineTo(15, 10);
        // Starts at the top of the circle, (15, 10), where the line before it ends, and turns
        // clockwise through (20, 15) to (15, 20). The next line continues from there.
        path.arcTo(QRectF(10, 10, 10, 10), 90, -180);
        path.lineTo(8, 20);
        path.moveTo(9, 6);
        path.lineTo(5, 10);
        path.lineTo(9, 14);
        p.drawPath(path);
        break;
    case Glyph::Task:
        p.drawRoundedRect(QRectF(3, 8, 13, 13), 2, 2);
        // Only the visible edges of the rear sheet are drawn. The front one has no fill, so a
        // complete second rectangle would show through it.
        path.moveTo(7, 8);
        path.lineTo(7, 4);
        path.lineTo(20, 4);
        path.lineTo(20, 17);
        path.lineTo(16, 17);
        p.drawPath(path);
        break;
    case Glyph::Signal:
        // drawArc counts in sixteenths of a degree, hence the factor 16, whereas QPainterPath arcs
        // take whole degrees. The three arcs span 45 to 135 degrees around (12, 20), where the dot
        // sits.
        for (qreal r : {4.5, 9.0, 13.5})
            p.drawArc(QRectF(12 - r, 20 - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
        dot(12, 20, 1.7);
        break;
    case Glyph::Window:
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 3, 3);
        path.moveTo(8, 16);
        path.lineTo(16, 8);
        path.moveTo(11, 8);
        path.lineTo(16, 8);
        path.lineTo(16, 13);
        path.moveTo(8, 11);
        path.lineTo(8, 16);
        path.lineTo(13, 16);
        p.drawPath(path);
        break;
    case Glyph::VolumeUp:
    case Glyph::VolumeDown:
        speaker(path);
        // The horizontal bar alone is a minus sign; volume up adds the upright through its middle
        // at x = 18.5 to make a plus.
        path.moveTo(15.5, 12);
        path.lineTo(21.5, 12);
        if (glyph == Glyph::VolumeUp) {
            path.moveTo(18.5, 9);
            path.lineTo(18.5, 15);
        }
        p.drawPath(path);
        break;
    case Glyph::Keyboard:
        p.drawRoundedRect(QRectF(2, 6, 20, 12), 2, 2);
        for (qreal y : {9.5, 12.5})
            for (qreal x : {6.0, 9.0, 12.0, 15.0, 18.0})
                dot(x, y, 0.95);
        p.drawLine(QPointF(8, 15.5), QPointF(16, 15.5));
        break;
    case Glyph::Package:
        path.moveTo(12, 3);
        path.lineTo(20, 7.5);
        path.lineTo(20, 16.5);
        path.lineTo(12, 21);
        path.lineTo(4, 16.5);
        path.lineTo(4, 7.5);
        path.closeSubpath();
        path.moveTo(4, 7.5);
        path.lineTo(12, 12);
        path.lineTo(20, 7.5);
        path.moveTo(12, 12);
        path.lineTo(12, 21);
        // Tape across the lid, joining the midpoints of two opposite edges of the top face: (12,
        // 3) to (4, 7.5) gives (8, 5.25), and (12, 12) to (20, 7.5) gives (16, 9.75).
        path.moveTo(8, 5.25);
        path.lineTo(16, 9.75);
        p.drawPath(path);
        break;
    case Glyph::Pin:
        path.moveTo(12, 21.5);
        // The first control point equals the start, which keeps the tip sharp. The second lies
        // straight below the end point, so the side arrives vertically and runs into the arc
        // without a kink; the closing curve mirrors this.
        path.cubicTo(12, 21.5, 5, 14, 5, 9.5);
        path.arcTo(QRectF(5, 2.5, 14, 14), 180, -180);
        path.cubicTo(19, 14, 12, 21.5, 12, 21.5);
        p.drawPath(path);
        p.drawEllipse(QPointF(12, 9.5), 2.5, 2.5);
        break;
    case Glyph::Restore:
        // Runs counter-clockwise from 100 to 390 degrees, that is 30, leaving a gap of 70 degrees
        // at the upper right with the arrow head at its edge. The lines after it are clock hands.
        addCircularArrow(path, {12, 12}, 8, 100, 290);
        path.moveTo(12, 8);
        path.lineTo(12, 12);
        path.lineTo(14.5, 14);
        p.drawPath(path);
        break;
    case Glyph::Apps:
        for (QPointF at : {QPointF(4, 4), QPointF(13, 4), QPointF(4, 13), QPointF(13, 13)})
            p.drawRoundedRect(QRectF(at, QSizeF(7, 7)), 1.5, 1.5);
        break;
    case Glyph::More:
        for (qreal x : {5.5, 12.0, 18.5})
            dot(x, 12, 2);
        break;
    case Glyph::Upload:
        path.moveTo(4, 15);
        path.lineTo(4, 20);
        path.lineTo(20, 20);
        path.lineTo(20, 15);
        path.moveTo(12, 15);
        path.lineTo(12, 4);
        path.moveTo(7, 9);
        path.lineTo(12, 4);
        path.lineTo(17, 9);
        p.drawPath(path);
        break;
    case Glyph::RotateClockwise:
        // The negative sweep makes it clockwise: from 160 to -130 degrees, so the head ends at the
        // lower left.
        addCircularArrow(path, {12, 12.5}, 8, 160, -290);
        p.drawPath(path);
        dot(12, 12.5, 1.6);
        break;
    case Glyph::NewPhone:
        p.drawRoundedRect(QRectF(6.5, 2.5, 11, 19), 2.2, 2.2);
        path.moveTo(12, 8.5);
        path.lineTo(12, 15.5);
        path.moveTo(8.5, 12);
        path.lineTo(15.5, 12);
        p.drawPath(path);
        dot(12, 19, 0.9);
        break;
    case Glyph::Camera:
        p.drawRoundedRect(QRectF(2.5, 7, 19, 13), 2.5, 2.5);
        path.moveTo(8, 7);
        path.lineTo(9.5, 4.5);
        path.lineTo(14.5, 4.5);
        path.lineTo(16, 7);
        p.drawPath(path);
        p.drawEllipse(QPointF(12, 13.5), 3.5, 3.5);
        break;
    case Glyph::Power:
        // Clockwise from 60 degrees round to 120, which leaves the top 60 degrees open for the
        // upright bar.
        p.drawArc(QRectF(4.5, 4.5, 15, 15), 60 * 16, -300 * 16);
        p.drawLine(QPointF(12, 3), QPointF(12, 11));
        break;
    case Glyph::Clipboard:
        p.drawRoundedRect(QRectF(5, 4.5, 14, 17), 2, 2);
        // The clip is filled and painted after the board so that it covers the board's top edge at
        // y = 4.5. The extra save keeps the fill from spreading to later shapes.
        p.save();
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(9, 2.5, 6, 4), 1, 1);
        p.restore();
        p.drawLine(QPointF(8.5, 11), QPointF(15.5, 11));
        p.drawLine(QPointF(8.5, 15), QPointF(13.5, 15));
        break;
    case Glyph::Send:
        path.moveTo(2.5, 11);
        path.lineTo(21.5, 3);
        path.lineTo(15, 21);
        path.lineTo(11, 13.5);
        path.closeSubpath();
        path.moveTo(11, 13.5);
        path.lineTo(21.5, 3);
        p.drawPath(path);
        break;
    case Glyph::Chat:
        path.addRoundedRect(QRectF(3, 4, 18, 13), 3, 3);
        path.moveTo(8, 17);
        // The tail begins and ends on the bubble's lower edge, y = 17, and stays open because that
        // edge closes it.
        path.lineTo(7, 21);
        path.lineTo(12.5, 17);
        p.drawPath(path);
        for (qreal x : {8.0, 12.0, 16.0})
            dot(x, 10.5, 1.2);
        break;
    case Glyph::Previous:
    case Glyph::Next: {
        // The two glyphs mirror each other about x = 12, so each x in one is 24 minus that in the
        // other: bar 18 and 6, tip 15 and 9. With a stroke of 2, a gap of 1 unit remains between
        // tip and bar.
        const bool next = glyph == Glyph::Next;
        const qreal bar = next ? 18 : 6;
        p.drawLine(QPointF(bar, 6), QPointF(bar, 18));
        if (next) {
            path.moveTo(6, 6);
            path.lineTo(15, 12);
            path.lineTo(6, 18);
        } else {
            path.moveTo(18, 6);
            path.lineTo(9, 12);
            path.lineTo(18, 18);
        }
        path.closeSubpath();
        solid(path);
        break;
    }
    case Glyph::Shake:
        p.drawRoundedRect(QRectF(8, 4, 8, 16), 1.5, 1.5);
        for (qreal r : {6.5, 9.5}) {
            // Both arcs of a pair lie on one circle round the phone's centre, 60 degrees each,
            // centred on nine and three o'clock.
            const QRectF ring(12 - r, 12 - r, 2 * r, 2 * r);
            p.drawArc(ring, 150 * 16, 60 * 16);
            p.drawArc(ring, -30 * 16, 60 * 16);
        }
        break;
    case Glyph::Search:
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        // A handle a quarter thicker than the lens, 2.5 for a stroke of 2. The pen isn't put back
        // here; the final restore does that, so anything added after this line would be thick as
        // well.
        p.setPen(QPen(colour, stroke * 1.25, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(15, 15), QPointF(20.5, 20.5));
        break;
    case Glyph::Plus:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case Glyph::ToLandscape:
        p.drawRoundedRect(QRectF(2.5, 10, 19, 11), 2, 2);
        dot(19, 15.5, 0.9);
        // Clockwise over the top from 165 to 15 degrees, above a phone lying on its side.
        addCircularArrow(path, {12, 9}, 6, 165, -150);
        p.drawPath(path);
        break;
    case Glyph::ToPortrait:
        p.drawRoundedRect(QRectF(10, 2.5, 11, 19), 2, 2);
        dot(15.5, 19, 0.9);
        // Counter-clockwise down the left side from 105 to 255 degrees, beside an upright phone.
        addCircularArrow(path, {9, 12}, 6, 105, 150);
        p.drawPath(path);
        break;
    case Glyph::Usb:
        p.drawLine(QPointF(12, 6), QPointF(12, 19));
        path.moveTo(12, 2.5);
        path.lineTo(9.5, 6.5);
        path.lineTo(14.5, 6.5);
        path.closeSubpath();
        solid(path);
        // The arrow head has already been painted, so the path is emptied; otherwise the call that
        // draws the side branches would stroke its outline a second time.
        path = QPainterPath();
        path.moveTo(12, 15.5);
        path.lineTo(7, 12);
        path.lineTo(7, 9.5);
        path.moveTo(12, 13);
        path.lineTo(17, 10);
        path.lineTo(17, 8.5);
        p.drawPath(path);
        dot(7, 8.3, 1.6);
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // The square end of the right branch, centred on x = 17. It reaches down to y = 8.8, past
        // the branch's end at 8.5, so no gap shows.
        p.drawRect(QRectF(15.4, 5.6, 3.2, 3.2));
        p.restore();
        dot(12, 19.5, 2.2);
        break;
    case Glyph::Minimise:
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case Glyph::Maximise:
        p.drawRect(QRectF(5, 5, 14, 14));
        break;
    case Glyph::Unmaximise:
        p.drawRect(QRectF(4, 9, 11, 11));
        // As in the task glyph, the rear window is just the part that sticks out from behind the
        // front one.
        path.moveTo(9, 9);
        path.lineTo(9, 4);
        path.lineTo(20, 4);
        path.lineTo(20, 15);
        path.lineTo(15, 15);
        p.drawPath(path);
        break;
    case Glyph::Cross:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case Glyph::Tick:
        path.moveTo(4.5, 12.5);
        path.lineTo(9.5, 17.5);
        path.lineTo(19.5, 6.5);
        p.drawPath(path);
        break;
    case Glyph::Lock:
    case Glyph::Unlock: {
        p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
        if (glyph == Glyph::Lock) {
            path.moveTo(8, 11);
            path.lineTo(8, 8);
            // Half circle from the left leg at (8, 8) over the top to (16, 8); the line after it
            // comes down to the body at y = 11.
            path.arcTo(QRectF(8, 4, 8, 8), 180, -180);
            path.lineTo(16, 11);
        } else {
            path.moveTo(16, 11);
            // Starts from the right leg, which stays in the body, and raises the shackle by 2
            // units. The left leg stops at y = 7, well short of the body at 11, and so reads as
            // open.
            path.lineTo(16, 6);
            path.arcTo(QRectF(8, 2, 8, 8), 0, 180);
            path.lineTo(8, 7);
        }
        p.drawPath(path);
        dot(12, 15.3, 1.4);
        p.drawLine(QPointF(12, 15.3), QPointF(12, 17.8));
        break;
    }
    case Glyph::Trash:
        path.moveTo(4, 6.5);
        path.lineTo(20, 6.5);
        path.moveTo(9.5, 6.5);
        path.lineTo(9.5, 4);
        path.lineTo(14.5, 4);
        path.lineTo(14.5, 6.5);
        path.moveTo(6, 6.5);
        path.lineTo(7, 20.5);
        path.lineTo(17, 20.5);
        path.lineTo(18, 6.5);
        path.moveTo(10, 10);
        path.lineTo(10, 17);
        path.moveTo(14, 10);
        path.lineTo(14, 17);
        p.drawPath(path);
        break;
    case Glyph::Broom:
        p.drawLine(QPointF(20, 3), QPointF(13.5, 10.5));
        path.moveTo(10, 9);
        path.lineTo(15.5, 14);
        path.lineTo(12, 21);
        path.lineTo(3, 13.5);
        path.closeSubpath();
        path.moveTo(6.5, 16.5);
        path.lineTo(9, 13.5);
        path.moveTo(9.5, 19);
        path.lineTo(12, 16);
        p.drawPath(path);
        break;
    case Glyph::Question:
        path.moveTo(8.5, 9);
        // Clockwise from the left, over the top and down to the bottom of the circle at (12,
        // 12.5), so that the stem continues straight down from it.
        path.arcTo(QRectF(8.5, 5.5, 7, 7), 180, -270);
        path.lineTo(12, 14.5);
        p.drawPath(path);
        dot(12, 18.5, 1.5);
        break;
    case Glyph::Exclamation:
        p.drawLine(QPointF(12, 6), QPointF(12, 13.5));
        dot(12, 18, 1.5);
        break;
    case Glyph::InfoLetter:
        dot(12, 6.5, 1.5);
        p.drawLine(QPointF(12, 10.5), QPointF(12, 18));
        break;
    case Glyph::Folder: {
        QPainterPath back;
        back.moveTo(2.5, 5);
        back.lineTo(9.5, 5);
        back.lineTo(11.5, 7.5);
        back.lineTo(21.5, 7.5);
        back.lineTo(21.5, 19.5);
        back.lineTo(2.5, 19.5);
        back.closeSubpath();
        // The folder is made of fills alone, so `stroke` has no effect on it. The darker back goes
        // first; the front then covers it from y = 9.5 down and leaves the tab visible.
        p.setPen(Qt::NoPen);
        p.setBrush(colour.darker(115));
        p.drawPath(back);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(2.5, 9.5, 19, 10), 1.2, 1.2);
        break;
    }
    case Glyph::File:
        path.moveTo(5, 2.5);
        path.lineTo(14, 2.5);
        path.lineTo(19, 7.5);
        path.lineTo(19, 21.5);
        path.lineTo(5, 21.5);
        path.closeSubpath();
        path.moveTo(14, 2.5);
        path.lineTo(14, 7.5);
        path.lineTo(19, 7.5);
        path.moveTo(8, 12);
        path.lineTo(16, 12);
        path.moveTo(8, 16);
        path.lineTo(16, 16);
        p.drawPath(path);
        break;
    case Glyph::Cloud:
        p.drawPath(cloudOutline());
        break;
    case Glyph::CloudOff:
        p.drawPath(cloudOutline());
        p.drawLine(QPointF(3.5, 3.5), QPointF(20.5, 20.5));
        break;
    case Glyph::Cart:
        path.moveTo(2.5, 4);
        path.lineTo(5.5, 4);
        path.lineTo(8, 15.5);
        path.lineTo(18.5, 15.5);
        path.lineTo(20.5, 7.5);
        path.lineTo(6.5, 7.5);
        p.drawPath(path);
        dot(9, 19.5, 1.6);
        dot(17, 19.5, 1.6);
        break;
    case Glyph::Key:
        p.drawEllipse(QPointF(7.5, 12), 4.5, 4.5);
        path.moveTo(12, 12);
        path.lineTo(21, 12);
        path.moveTo(17, 12);
        path.lineTo(17, 15.5);
        path.moveTo(20, 12);
        path.lineTo(20, 15);
        p.drawPath(path);
        break;
    case Glyph::Transfer:
        path.moveTo(4, 8.5);
        path.lineTo(19.5, 8.5);
        path.moveTo(15.5, 4.5);
        path.lineTo(19.5, 8.5);
        path.lineTo(15.5, 12.5);
        // The second arrow is the first turned by half a turn about (12, 12): (4, 8.5) becomes
        // (20, 15.5). Edit both together.
        path.moveTo(20, 15.5);
        path.lineTo(4.5, 15.5);
        path.moveTo(8.5, 11.5);
        path.lineTo(4.5, 15.5);
        path.lineTo(8.5, 19.5);
        p.drawPath(path);
        break;
    case Glyph::Gift:
        p.drawRect(QRectF(4.5, 11, 15, 10));
        // The lid's lower edge, 7.5 + 3.5, is the box's upper edge at y = 11, so the two strokes
        // fall on each other.
        p.drawRect(QRectF(3, 7.5, 18, 3.5));
        path.moveTo(12, 7.5);
        path.lineTo(12, 21);
        path.moveTo(12, 7.5);
        path.cubicTo(9, 2, 4.5, 4.5, 8.5, 7.5);
        path.moveTo(12, 7.5);
        path.cubicTo(15, 2, 19.5, 4.5, 15.5, 7.5);
        p.drawPath(path);
        break;
    case Glyph::Gear: {
        const QPointF c(12, 12);
        // Eight teeth, 45 degrees apart, joined into a single outline. Only the first point uses
        // moveTo; with one for each tooth the valleys between them would be missing.
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * 45.0;
            // Root, tip, tip, root of one tooth. It spans 38 of its 45 degrees, so the next tooth
            // begins 7 degrees on, and lineTo bridges that as the valley.
            const QPointF points[] = {onCircle(c, 7, a - 19), onCircle(c, 9.8, a - 9),
                                      onCircle(c, 9.8, a + 9), onCircle(c, 7, a + 19)};
            if (i == 0)
                path.moveTo(points[0]);
            else
                path.lineTo(points[0]);
            for (int k = 1; k < 4; ++k)
                path.lineTo(points[k]);
        }
        path.closeSubpath();
        // A slightly thinner line, 1.8 for a stroke of 2, for the closely spaced edges of the
        // teeth.
        p.setPen(QPen(colour, stroke * 0.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
        p.drawEllipse(c, 3, 3);
        break;
    }
    case Glyph::ChevronDown:
        path.moveTo(6, 9.5);
        path.lineTo(12, 15.5);
        path.lineTo(18, 9.5);
        p.drawPath(path);
        break;
    case Glyph::Pencil:
        path.moveTo(4, 20);
        path.lineTo(5, 15.5);
        path.lineTo(15.5, 5);
        path.lineTo(19, 8.5);
        path.lineTo(8.5, 19);
        path.closeSubpath();
        path.moveTo(13, 7.5);
        path.lineTo(16.5, 11);
        p.drawPath(path);
        break;
    case Glyph::Refresh:
        // Two counter-clockwise arcs of 140 degrees, half a turn apart: 200 to 340 and 20 to 160.
        // That leaves 40 degrees between one head and the other arc's tail.
        addCircularArrow(path, {12, 12}, 7.5, 200, 140);
        addCircularArrow(path, {12, 12}, 7.5, 20, 140);
        p.drawPath(path);
        break;
    case Glyph::ZoomIn:
        p.drawEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
        p.drawLine(QPointF(10.5, 7.5), QPointF(10.5, 13.5));
        p.drawLine(QPointF(7.5, 10.5), QPointF(13.5, 10.5));
        // Set after the lens and the plus sign, which keep the normal weight; only the handle is
        // thicker.
        p.setPen(QPen(colour, stroke * 1.25, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(15.5, 15.5), QPointF(20.5, 20.5));
        break;
    case Glyph::Pointer:
        path.moveTo(7, 3);
        path.lineTo(7, 19);
        path.lineTo(10.8, 15.3);
        path.lineTo(13.6, 21.3);
        path.lineTo(16.2, 20.1);
        path.lineTo(13.4, 14.2);
        path.lineTo(18.6, 14.2);
        path.closeSubpath();
        solid(path);
        break;
    }
    // Matches the save at the top and also drops pens and brushes that single cases changed, such
    // as those of the folder and the gear.
    p.restore();
}
