/*
 * Paints a flat button in layers, with the background first, then the icon, then the title, and
 * takes the hover, press and check state from PaintedButton. Each setter asks for a repaint.
 */
#include "control/panels/MyButtonHorizon.h"

#include <QPainter>

MyButtonHorizon::MyButtonHorizon(QWidget* parent) : PaintedButton(parent)
{
    setFixedSize(72, 30);
    // Without tracking, Qt sends moves only while a button is held, and the base class could not
    // notice a plain hover.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
}

void MyButtonHorizon::setIcon(QPixmap pixmap)
{
    icon = pixmap;
    update();
}

void MyButtonHorizon::setTitle(QString title)
{
    titleText = title;
    // Replaces an earlier tooltip, so setTooltip1 must come after setTitle.
    setToolTip(title);
    update();
}

void MyButtonHorizon::setTooltip1(QString tooltip)
{
    setToolTip(tooltip);
    update();
}

QString MyButtonHorizon::title()
{
    return titleText;
}

void MyButtonHorizon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), QColor(0x40, 0x9E, 0xFF));
    if (hovered || checked)
        painter.fillRect(rect(), QColor(0x66, 0xB1, 0xFF));
    // Drawn last of the backgrounds, so a press shows over hover and check.
    if (pressed)
        painter.fillRect(rect(), QColor(0x1D, 0x8C, 0xE0));
    if (!icon.isNull())
        painter.drawPixmap(QRect(0, (height() - iconSize) / 2, iconSize, iconSize), icon);
    QFont font = painter.font();
    font.setPointSize(10);
    painter.setFont(font);
    painter.setPen(QColor(0xF6, 0xF6, 0xF6));
    // The text starts at x = 25, after the 20 pixel icon and a gap of 5.
    painter.drawText(QRect(iconSize + 5, 0, width(), 30), Qt::AlignLeft | Qt::AlignVCenter, titleText);
}
