/*
 * Paints icons and illustrations with QPainter, from single glyphs on a disc to a whole phone
 * screen. Each public function gets a painter and the picture's size and derives its geometry from
 * them, in part with fixed pixel offsets. Shapes go on from back to front, since later ones cover
 * earlier ones; glyphs pass through drawGlyph and captions through text. Changes to pen, brush,
 * clip or transform sit between save and restore, so one drawing does not affect the next.
 */
#include "resources/icongen/Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace artwork {

namespace {

// Sizes are in pixels, not points, so text keeps its proportion to the drawing whatever resolution
// the target reports. Qt substitutes another family when this one is not installed, which can
// change text widths.
QFont uiFont(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void text(QPainter& p, const QRectF& rect, const QString& s, int pixels, const QColor& colour,
          bool bold = false, int flags = Qt::AlignCenter)
{
    p.save();
    p.setFont(uiFont(pixels, bold));
    // QPainter draws text with the pen; the brush has no effect on it.
    p.setPen(colour);
    p.drawText(rect, flags, s);
    p.restore();
}

// The largest centred square, less inset on each side: 48 x 32 with inset 2 gives a side of 28 at
// (10, 2). The inset must stay below half the shorter side, or nothing is left.
QRectF centredSquare(QSize size, qreal inset)
{
    const qreal side = qMin(size.width(), size.height()) - 2 * inset;
    return {(size.width() - side) / 2, (size.height() - side) / 2, side, side};
}

void arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour)
{
    p.save();
    p.setPen(QPen(colour, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    // back runs from the tip to the tail, so a wing copied from it starts at the tip. setLength
    // and setAngle keep that start point, which leaves two strokes of length 5, turned 28 degrees
    // to either side of the shaft.
    const QLineF back(to, from);
    QLineF wing = back;
    wing.setLength(5);
    for (qreal turn : {28.0, -28.0}) {
        QLineF w = wing;
        w.setAngle(back.angle() + turn);
        p.drawLine(w);
    }
    p.restore();
}

// A small phone with one coloured text line on its screen.
void miniPhone(QPainter& p, const QRectF& r, const QColor& line)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(textDark);
    p.drawRoundedRect(r, 4, 4);
    // On the 30 x 36 phone that pasteRule asks for, these margins leave a 24 x 25 screen, with
    // room for the two lines that end at 8 and 14.
    const QRectF screen = r.adjusted(3, 5, -3, -6);
    p.setBrush(white);
    p.drawRect(screen);
    p.setBrush(line);
    p.drawRoundedRect(QRectF(screen.left() + 3, screen.top() + 4, screen.width() - 6, 4), 2, 2);
    p.setBrush(QColor(0xDC, 0xDF, 0xE6));
    p.drawRoundedRect(QRectF(screen.left() + 3, screen.top() + 11, screen.width() - 10, 3), 1.5, 1.5);
    p.restore();
}

} // namespace

void glyphIcon(QPainter& p, QSize size, Glyph glyph, const QColor& colour, qreal inset, qreal stroke)
{
    drawGlyph(p, glyph, centredSquare(size, inset), colour, stroke);
}

// The inset of 1 keeps the smoothed edge inside the picture. The glyph gets the middle 76 percent
// of the disc: a 50 pixel picture has a 48 pixel disc and a glyph box of about 36.5.
void discIcon(QPainter& p, QSize size, const QColor& disc, Glyph glyph, const QColor& fg)
{
    const QRectF box = centredSquare(size, 1);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(box);
    p.restore();
    drawGlyph(
        p, glyph,
        box.adjusted(box.width() * 0.12, box.height() * 0.12, -box.width() * 0.12, -box.height() * 0.12), fg,
        2.6);
}

// Built like discIcon, but the glyph box is 68 percent of the tile and its colour is fixed to
// white, so fill must be dark enough to contrast.
void tileIcon(QPainter& p, QSize size, const QColor& fill, Glyph glyph)
{
    const QRectF box = centredSquare(size, 1);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, box.width() * 0.2, box.width() * 0.2);
    p.restore();
    drawGlyph(
        p, glyph,
        box.adjusted(box.width() * 0.16, box.height() * 0.16, -box.width() * 0.16, -box.height() * 0.16),
        white, 2.2);
}

void warningSign(QPainter& p, QSize size, const QColor& fill)
{
    const QRectF box = centredSquare(size, 1);
    // One unit of a 24-unit grid. A 50 pixel picture has a 48 pixel box, so u is 2 and the apex
    // lands at (25, 5).
    const qreal u = box.width() / 24;
    QPainterPath triangle;
    triangle.moveTo(box.left() + 12 * u, box.top() + 2 * u);
    triangle.lineTo(box.left() + 23 * u, box.top() + 21.5 * u);
    triangle.lineTo(box.left() + 1 * u, box.top() + 21.5 * u);
    triangle.closeSubpath();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The outline has the fill's colour, so its round joins soften the corners. It adds one unit
    // all round, which is why the base corners stay one unit inside the box.
    p.setPen(QPen(fill, 2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(triangle);
    p.restore();
    // This box is centred at 13.5 units and not at 12, which moves the mark down into the wider
    // part of the triangle.
    drawGlyph(p, Glyph::Exclamation, box.adjusted(4 * u, 4 * u, -4 * u, -1 * u), white, 2.8);
}

// Paints four equal frames side by side: normal, hover, pressed and a pale one. Whoever cuts the
// strip depends on this order, and fills and inks must both follow it.
void titleStrip(QPainter& p, QSize size, Glyph glyph, bool closeButton)
{
    const int frames = 4;
    // Real division: a width that is not a multiple of four gives fractional frames and loses no
    // pixels at the right.
    const qreal fw = qreal(size.width()) / frames;
    const QColor hoverFill = closeButton ? danger : QColor(0xE4, 0xEC, 0xF7);
    const QColor pressedFill = closeButton ? QColor(0xD9, 0x4F, 0x4F) : QColor(0xC9, 0xDA, 0xF0);
    const QColor normalInk = textRegular;
    const QColor activeInk = closeButton ? white : textDark;
    const QColor fills[frames] = {Qt::transparent, hoverFill, pressedFill, Qt::transparent};
    const QColor inks[frames] = {normalInk, activeInk, activeInk, QColor(0xC0, 0xC4, 0xCC)};
    for (int i = 0; i < frames; ++i) {
        const QRectF frame(i * fw, 0, fw, size.height());
        p.fillRect(frame, fills[i]);
        // The shorter side of the frame decides: a 120 x 30 strip has 30 pixel frames and a 13.8
        // pixel glyph box.
        const qreal side = qMin(fw, qreal(size.height())) * 0.46;
        const QRectF box(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side);
        drawGlyph(p, glyph, box, inks[i], 2.2);
    }
}

// Darkens the whole picture, then puts a ringed disc with a glyph and a caption on top. veilAlpha
// runs from 0, no darkening, to 255, solid black.
void tileOverlay(QPainter& p, QSize size, const QColor& disc, Glyph glyph, const QString& caption,
                 int veilAlpha)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(QPoint(0, 0), size), QColor(0, 0, 0, veilAlpha));
    // The radius follows the width, the centre the height: 200 x 300 gives radius 44 at (100,
    // 132), and the caption starts at 132 + 44 + 8 = 184 in 22 pixel type.
    const qreal r = size.width() * 0.22;
    const QPointF centre(size.width() / 2.0, size.height() * 0.44);
    QColor ring = disc;
    ring.setAlpha(235);
    p.setPen(QPen(white, 3));
    p.setBrush(ring);
    p.drawEllipse(centre, r, r);
    p.restore();
    const qreal g = r * 1.15;
    drawGlyph(p, glyph, QRectF(centre.x() - g / 2, centre.y() - g / 2, g, g), white, 2.4);
    text(p, QRectF(0, centre.y() + r + 8, size.width(), size.height() * 0.1), caption,
         int(size.width() * 0.11), white, true);
}

// state picks from both colour arrays without a check, so it must be 0, 1 or 2. freeOffer adds the
// ribbon and swaps both texts.
void addPhoneCard(QPainter& p, QSize size, int state, bool freeOffer)
{
    const QColor fills[] = {white, QColor(0xEC, 0xF5, 0xFF), QColor(0xD9, 0xEC, 0xFF)};
    const QColor accents[] = {primary, QColor(0x66, 0xB1, 0xFF), QColor(0x3A, 0x8E, 0xE6)};
    const QColor accent = accents[state];
    const QRectF card = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(6, 6, -6, -6);

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(fills[state]);
    QPen border(accent, 3, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin);
    // Dash lengths count in pen widths: at width 3 this is 12 pixels on and 9 off. The round caps
    // add 1.5 at both ends of a dash, so about 6 pixels of gap stay visible.
    border.setDashPattern({4, 3});
    p.setPen(border);
    p.drawRoundedRect(card, 18, 18);

    const QPointF centre(size.width() / 2.0, size.height() * 0.38);
    const qreal r = size.height() * 0.17;
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(centre, r, r);
    p.setPen(QPen(white, r * 0.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre - QPointF(r * 0.5, 0), centre + QPointF(r * 0.5, 0));
    p.drawLine(centre - QPointF(0, r * 0.5), centre + QPointF(0, r * 0.5));

    if (freeOffer) {
        // A ribbon across the top-right corner, inside the card.
        QPainterPath inside;
        // The 3 pixel border is centred on the card's edge, so going in by 1.5 keeps the ribbon
        // off it.
        inside.addRoundedRect(card.adjusted(1.5, 1.5, -1.5, -1.5), 17, 17);
        p.setClipPath(inside);
        p.save();
        // The origin moves to the ribbon's centre, 52 in from the top and right edges. Along the
        // diagonal the edge is about 73.5 away, so a ribbon reaching 80 to each side runs past it
        // and the clip trims the ends.
        p.translate(card.right() - 52, card.top() + 52);
        p.rotate(45);
        p.setPen(Qt::NoPen);
        p.setBrush(danger);
        p.drawRect(QRectF(-80, -16, 160, 32));
        p.restore();
        p.save();
        // The same origin and rotation as the ribbon, so that the word lies along it; change both
        // together.
        p.translate(card.right() - 52, card.top() + 52);
        p.rotate(45);
        text(p, QRectF(-80, -16, 160, 32), QStringLiteral("免费"), 18, white, true);
        p.restore();
        p.setClipping(false);
    }
    p.restore();

    const QString title = freeOffer ? QStringLiteral("领取免费云手机") : QStringLiteral("添加云手机");
    const QString note = freeOffer ? QStringLiteral("新用户专享，点击立即领取")
                                   : QStringLiteral("点击购买云手机，随时随地在线使用");
    // The title takes the space from 18 to 58 below the disc, and the note starts at 62.
    text(p, QRectF(0, centre.y() + r + 18, size.width(), 40), title, 30, accent, true);
    text(p, QRectF(0, centre.y() + r + 62, size.width(), 28), note, 16, info);
}

// Builds a phone from the back forward: body, screen with app tiles, a dimming layer, then the
// dialog with its tick box and buttons. Most offsets are fixed pixels, so another size moves the
// edges but does not scale the content.
void usbTutorial(QPainter& p, QSize size)
{
    const QRectF body = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(8, 8, -8, -8);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(textDark);
    p.drawRoundedRect(body, 34, 34);
    p.setBrush(QColor(0x60, 0x62, 0x66));
    p.drawRoundedRect(QRectF(body.center().x() - 24, body.top() + 24, 48, 6), 3, 3);

    // Leaves 52 above for the earpiece bar and 70 below for the ring, which spans 18 to 50 from
    // the bottom.
    const QRectF screen(body.left() + 12, body.top() + 52, body.width() - 24, body.height() - 122);
    p.setBrush(page);
    p.drawRect(screen);
    // Status bar and a few app tiles, dimmed behind the prompt.
    p.setBrush(primary);
    p.drawRect(QRectF(screen.left(), screen.top(), screen.width(), 18));
    // The last column ends at 18 + 3 * 52 + 36 = 210 from the screen's left edge. The screen is 40
    // narrower than the picture, so the picture must be at least 250 wide to hold the grid.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            // The hue moves on by 22 degrees per tile, from 0 to 330 over the sixteen; the modulo
            // would keep a larger grid in range.
            p.setBrush(QColor::fromHsv((row * 4 + col) * 22 % 360, 90, 235));
            p.drawRoundedRect(QRectF(screen.left() + 18 + col * 52, screen.top() + 40 + row * 62, 36, 36), 8,
                              8);
        }
    // Must come after the tiles and before the dialog, so that only the background is dimmed.
    p.fillRect(screen, QColor(0, 0, 0, 90));

    const QRectF dialog(screen.left() + 12, screen.top() + 150, screen.width() - 24, 180);
    p.setBrush(white);
    p.drawRoundedRect(dialog, 10, 10);
    p.restore();

    text(p, QRectF(dialog.left() + 14, dialog.top() + 12, dialog.width() - 28, 24),
         QStringLiteral("允许USB调试吗？"), 15, textDark, true, Qt::AlignLeft | Qt::AlignVCenter);
    text(p, QRectF(dialog.left() + 14, dialog.top() + 42, dialog.width() - 28, 40),
         QStringLiteral("这台计算机的RSA密钥指纹：\n3A:9F:C2:71:0B:E4:58:D6"), 11, textRegular, false,
         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(dialog.left() + 14, dialog.top() + 94, 12, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(primary);
    p.drawRoundedRect(box, 2, 2);
    p.restore();
    drawGlyph(p, Glyph::Tick, box.adjusted(1, 1, -1, -1), white, 3);
    // The text box is 20 high and starts 4 above the 12 high tick box, which puts both centres on
    // one line. Its right end stops 14 short of the dialog, as with the texts above.
    text(p, QRectF(box.right() + 6, box.top() - 4, dialog.width() - 46, 20),
         QStringLiteral("一律允许使用这台计算机进行调试"), 10, textRegular, false,
         Qt::AlignLeft | Qt::AlignVCenter);

    const QRectF cancel(dialog.left() + 20, dialog.bottom() - 48, 76, 32);
    // 96 is the button's width of 76 plus the same margin of 20 that cancel has on the left.
    const QRectF allow(dialog.right() - 96, dialog.bottom() - 48, 76, 32);
    text(p, cancel, QStringLiteral("取消"), 14, info);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(primary);
    p.drawRoundedRect(allow, 6, 6);
    // The red ring shows where to tap.
    p.setPen(QPen(danger, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(allow.adjusted(-5, -5, 5, 5), 9, 9);
    p.restore();
    text(p, allow, QStringLiteral("允许"), 14, white, true);

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x90, 0x93, 0x99), 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(body.center().x(), body.bottom() - 34), 16, 16);
    p.restore();
}

// Shows how pasted lines reach the phones. With linePerPhone each line shares a colour with one
// phone and has its own arrow; otherwise note and phones use one colour, and three arrows fan out
// from the note's middle.
void pasteRule(QPainter& p, QSize size, bool linePerPhone)
{
    const QColor lines[] = {primary, success, warning};
    const QRectF note(4, size.height() / 2.0 - 36, 44, 72);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xDC, 0xDF, 0xE6), 1));
    p.setBrush(white);
    p.drawRoundedRect(note, 4, 4);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        p.setBrush(linePerPhone ? lines[i] : primary);
        p.drawRoundedRect(QRectF(note.left() + 6, note.top() + 14 + i * 18, note.width() - 12, 5), 2.5, 2.5);
    }
    p.restore();

    // Three phones with four equal gaps: a height of 160 gives (160 - 108) / 4 = 13. Below 108 the
    // gap turns negative and the phones overlap.
    const qreal phoneW = 30, phoneH = 36, gap = (size.height() - 3 * phoneH) / 4.0;
    for (int i = 0; i < 3; ++i) {
        const QRectF phone(size.width() - phoneW - 6, gap + i * (phoneH + gap), phoneW, phoneH);
        miniPhone(p, phone, linePerPhone ? lines[i] : primary);
        // Line i is 5 high and starts at 14 + i * 18, so its middle, where the arrow leaves, is at
        // 16.5 + i * 18.
        const QPointF from = linePerPhone ? QPointF(note.right() + 3, note.top() + 16.5 + i * 18)
                                          : QPointF(note.right() + 3, note.center().y());
        arrow(p, from, QPointF(phone.left() - 4, phone.center().y()), info);
    }
}

void listHeader(QPainter& p, QSize size)
{
    // Both end points share the same x, so colours change only from top to bottom and the picture
    // can be stretched sideways without a visible step.
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, white);
    fill.setColorAt(1, QColor(0xEA, 0xF3, 0xFF));
    p.fillRect(QRect(QPoint(0, 0), size), fill);
    p.fillRect(QRect(0, size.height() - 1, size.width(), 1), QColor(0xC6, 0xDD, 0xF7));
}

void logo(QPainter& p, QSize size)
{
    const QRectF box = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(2, 2, -2, -2);
    // One unit of a 128-unit grid: a 132 pixel picture gives exactly 1. Heights use this unit too,
    // so the phone is centred vertically only in a square picture.
    const qreal u = box.width() / 128;
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, QColor(0x66, 0xB1, 0xFF));
    fill.setColorAt(1, QColor(0x2D, 0x7F, 0xE0));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, 28 * u, 28 * u);
    p.setPen(QPen(white, 7 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QRectF phone(box.left() + 38 * u, box.top() + 16 * u, 52 * u, 96 * u);
    p.drawRoundedRect(phone, 10 * u, 10 * u);
    p.drawLine(QPointF(phone.center().x() - 7 * u, phone.bottom() - 11 * u),
               QPointF(phone.center().x() + 7 * u, phone.bottom() - 11 * u));
    p.restore();
    const qreal c = 40 * u;
    // Raised 6 units above the phone's middle, away from the short bar near its lower edge.
    const QRectF cloudBox(phone.center().x() - c / 2, phone.center().y() - c / 2 - 6 * u, c, c);
    drawGlyph(p, Glyph::Cloud, cloudBox, white, 2.6);
}

void grip(QPainter& p, QSize size)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xA8, 0xAB, 0xB2));
    const qreal cx = size.width() / 2.0, cy = size.height() / 2.0;
    // Four rows have no middle one, so the added 2.5 centres them: the offsets are -7.5, -2.5, 2.5
    // and 7.5.
    for (int row = -2; row <= 1; ++row)
        for (qreal dx : {-2.5, 2.5})
            p.drawEllipse(QPointF(cx + dx, cy + row * 5 + 2.5), 1.3, 1.3);
    p.restore();
}

} // namespace artwork
