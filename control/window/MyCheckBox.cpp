#include "control/window/MyCheckBox.h"

#include <QMouseEvent>
#include <QPainter>

MyCheckBox::MyCheckBox(QWidget* parent) : QWidget(parent)
{
    setFixedSize(60, 30);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
}

void MyCheckBox::setChecked(bool value)
{
    if (value == checked)
        return;
    checked = value;
    update();
}

void MyCheckBox::setTitle(QString title)
{
    titleText = title;
    update();
}

void MyCheckBox::mousePressEvent(QMouseEvent*)
{
    pressed = true;
    update();
}

void MyCheckBox::mouseReleaseEvent(QMouseEvent*)
{
    if (!pressed)
        return;
    pressed = false;
    checked = !checked;
    update();
    emit CheckStateChanged(checked);
}

void MyCheckBox::mouseMoveEvent(QMouseEvent* event)
{
    const bool inside = rect().contains(event->pos());
    if (inside != hovered) {
        hovered = inside;
        update();
    }
}

void MyCheckBox::leaveEvent(QEvent*)
{
    hovered = false;
    update();
}

void MyCheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), QColor(0x40, 0x9E, 0xFF));
    if (hovered)
        painter.fillRect(rect(), QColor(0x66, 0xB1, 0xFF));
    if (pressed)
        painter.fillRect(rect(), QColor(0x1D, 0x8C, 0xE0));
    painter.setPen(Qt::black);
    painter.setBrush(QColor(0xF6, 0xF6, 0xF6));
    painter.drawRect(8, 8, 14, 14);
    if (checked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x40, 0x9E, 0xFF));
        painter.drawRect(11, 11, 8, 8);
    }
    painter.setPen(QColor(0xF6, 0xF6, 0xF6));
    painter.drawText(QRect(30, 5, 30, 20), Qt::AlignCenter, titleText);
}
