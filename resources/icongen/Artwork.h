#pragma once
// Drawing routines of the icon generator: each paints one picture of the
// bundle into a painter that covers a transparent image of `size`.
#include "resources/icongen/Glyph.h"

#include <QColor>
#include <QSize>
#include <QString>

class QPainter;

namespace artwork {

// The palette the client paints its own widgets with.
inline const QColor primary{0x40, 0x9E, 0xFF};
inline const QColor badge{0x5A, 0xAB, 0x05};
inline const QColor purple{0x64, 0x18, 0x68};
inline const QColor success{0x67, 0xC2, 0x3A};
inline const QColor warning{0xE6, 0xA2, 0x3C};
inline const QColor danger{0xF5, 0x6C, 0x6C};
inline const QColor info{0x90, 0x93, 0x99};
inline const QColor white{0xFF, 0xFF, 0xFF};
inline const QColor page{0xF6, 0xFA, 0xFF};
inline const QColor textDark{0x30, 0x31, 0x33};
inline const QColor textRegular{0x60, 0x62, 0x66};

// A glyph centred in the image, `inset` pixels from every edge.
void glyphIcon(QPainter& p, QSize size, Glyph glyph, const QColor& colour, qreal inset = 2, qreal stroke = 2);
// A glyph in `fg` on a filled disc.
void discIcon(QPainter& p, QSize size, const QColor& disc, Glyph glyph, const QColor& fg);
// A glyph in white on a filled rounded square.
void tileIcon(QPainter& p, QSize size, const QColor& fill, Glyph glyph);
// The warning sign: a filled triangle with an exclamation mark.
void warningSign(QPainter& p, QSize size, const QColor& fill);
// Four frames side by side (normal, hover, pressed, disabled) of a window
// button, to be cut by a style-sheet border image.
void titleStrip(QPainter& p, QSize size, Glyph glyph, bool closeButton);
// A veil over a tile's picture with a badge in the middle and a caption.
void tileOverlay(QPainter& p, QSize size, const QColor& disc, Glyph glyph, const QString& caption,
                 int veilAlpha);
// The "add a cloud phone" card shown over an empty grid; state 0 normal,
// 1 hover, 2 pressed; `freeOffer` for a user who may still claim a free one.
void addPhoneCard(QPainter& p, QSize size, int state, bool freeOffer);
// A phone showing the USB-debugging prompt, beside the local-phone tutorial.
void usbTutorial(QPainter& p, QSize size);
// The two paste rules: the same text to every phone, or one line per phone.
void pasteRule(QPainter& p, QSize size, bool linePerPhone);
// Background strip above the device list.
void listHeader(QPainter& p, QSize size);
// The program's icon.
void logo(QPainter& p, QSize size);
// The drag handle of the floating tool window.
void grip(QPainter& p, QSize size);

} // namespace artwork
