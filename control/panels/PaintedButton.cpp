/*
 * Keeps three flags from mouse events and setChecked, and requests repaints so that subclasses can
 * draw them.
 */
#include "control/panels/PaintedButton.h"

#include <QMouseEvent>

PaintedButton::PaintedButton(QWidget* parent) : QWidget(parent) {}

void PaintedButton::setChecked(bool value)
{
    checked = value;
    emit CheckedChanged(value);
    update();
}

bool PaintedButton::isChecked()
{
    return checked;
}

void PaintedButton::mousePressEvent(QMouseEvent*)
{
    pressed = true;
    update();
}

void PaintedButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The first release ends the press: with left and right both held, the second release emits
    // nothing.
    if (!pressed)
        return;
    pressed = false;
    update();
    emit clicked();
    if (event->button() == Qt::LeftButton)
        emit LeftClicked();
    else if (event->button() == Qt::RightButton)
        emit RightClicked();
}

void PaintedButton::mouseMoveEvent(QMouseEvent* event)
{
    // A held button keeps moves coming from outside the widget, so hover can end during a drag.
    const bool inside = rect().contains(event->pos());
    if (inside != hovered) {
        hovered = inside;
        update();
    }
}

void PaintedButton::leaveEvent(QEvent*)
{
    hovered = false;
    update();
}
