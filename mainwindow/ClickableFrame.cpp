/*
 * Emits clicked() as soon as the left button goes down, not on its release.
 */
#include "mainwindow/ClickableFrame.h"

#include <QMouseEvent>

ClickableFrame::ClickableFrame(QWidget* parent) : QFrame(parent) {}

void ClickableFrame::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QFrame::mousePressEvent(event);
}
