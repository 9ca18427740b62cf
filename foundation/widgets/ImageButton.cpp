/*
 * Turns mouse events into a state number that selects the picture to paint. Event handlers set the
 * state and request a repaint, and paintEvent reads it. A click is a left press followed by a left
 * release while the state is still pressed.
 */
#include "foundation/widgets/ImageButton.h"

#include <QMouseEvent>
#include <QPainter>

ImageButton::ImageButton(QWidget* parent) : QWidget(parent) {}

void ImageButton::setNormalImage(const QString& path)
{
    normal.load(path);
    update();
}

void ImageButton::setHoverImage(const QString& path)
{
    hover.load(path);
    update();
}

void ImageButton::setPressedImage(const QString& path)
{
    pressed.load(path);
    update();
}

void ImageButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        state = 2;
        update();
    }
    QWidget::mousePressEvent(event);
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    // If the pointer left or entered in between, the state is no longer 2 and no click is emitted.
    if (event->button() == Qt::LeftButton && state == 2) {
        // Set before the signal, so a slot calling getState reads 1, not 2.
        state = 1;
        update();
        emit clicked();
    }
    QWidget::mouseReleaseEvent(event);
}

void ImageButton::enterEvent(QEvent* event)
{
    state = 1;
    update();
    QWidget::enterEvent(event);
}

void ImageButton::leaveEvent(QEvent* event)
{
    state = 0;
    update();
    QWidget::leaveEvent(event);
}

void ImageButton::paintEvent(QPaintEvent* event)
{
    const QPixmap& picture = state == 2 ? pressed : state == 1 ? hover : normal;
    // A missing picture of the current state draws nothing, on purpose: no
    // fall-back to the normal one.
    if (!picture.isNull()) {
        QPainter painter(this);
        painter.drawPixmap(rect(), picture);
    }
    QWidget::paintEvent(event);
}
