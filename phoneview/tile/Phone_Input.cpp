// The tile's own mouse and wheel input, mapped to the phone's picture.
#include "phoneview/tile/Phone.h"

#include "phoneview/render/QYUVOpenGLWidget.h"

#include <QtDebug>

void Phone::transPoint_in(QPoint p, QPointF& pf)
{
    const QRect rect = view ? view->viewRect() : QRect();
    // Held as float so that the divisions below keep their fractions.
    const float w = rect.width();
    const float h = rect.height();
    const QPoint q = p - rect.topLeft();
    // Brings a negative angle into range: -90 becomes 270.
    const int r = (screenRotation + 360) % 360;
    switch (r) {
    case 90:
        // In a 180 x 320 rectangle the point (45, 80) becomes (80/320, 135/180), that is (0.25,
        // 0.75).
        pf = QPointF(q.y() / h, (w - q.x()) / w);
        break;
    case 180:
        pf = QPointF((w - q.x()) / w, (h - q.y()) / h);
        break;
    case 270:
        pf = QPointF((h - q.y()) / h, q.x() / w);
        break;
    default:
        pf = QPointF(q.x() / w, q.y() / h);
        qDebug() << "transPoint_in p:" << p.x() << p.y() << "pf:" << pf.x() << pf.y() << "clockwise:" << r
                 << "\n";
        break;
    }
}

bool Phone::transPoint(QPoint p, QPointF& pf)
{
    // On false, pf is left unchanged.
    if (!view || !view->viewRect().contains(p))
        return false;
    transPoint_in(p, pf);
    return true;
}

bool Phone::mouseEvent(Qt::MouseButton button, QPoint pos, quint32 sdlEventType)
{
    QPointF pf;
    if (!transPoint(pos, pf))
        return false;
    int code;
    switch (button) {
    case Qt::LeftButton:
        // msg_mouseButton ignores this code, so the middle button acts as the same touch as the
        // left one.
        code = 1;
        break;
    case Qt::MiddleButton:
        code = 2;
        break;
    case Qt::RightButton:
        // The right button is the phone's back key, on release.
        if (sdlEventType != ButtonDown)
            msg_Return();
        return true;
    default:
        // Other buttons count as handled, but nothing is sent for them.
        return true;
    }
    msg_mouseButton(float(pf.x()), float(pf.y()), sdlEventType, code, 0);
    return true;
}

bool Phone::mousePressEvent(Qt::MouseButton button, QPoint pos)
{
    return mouseEvent(button, pos, ButtonDown);
}

bool Phone::mouseReleaseEvent(Qt::MouseButton button, QPoint pos)
{
    return mouseEvent(button, pos, ButtonUp);
}

bool Phone::mouseMoveEvent(QPointF lastp, QPointF nowp)
{
    QPointF last;
    QPointF now;
    // A drag may leave the rectangle, so these fractions can fall below 0 or above 1.
    transPoint_in(lastp.toPoint(), last);
    transPoint_in(nowp.toPoint(), now);
    msg_mouseMove(float(now.x()), float(now.y()), float(now.x() - last.x()), float(now.y() - last.y()), 1);
    return true;
}

bool Phone::wheelEvent(QPoint p, int delta)
{
    QPointF pf;
    if (!transPoint(p, pf))
        return false;
    // Whole notches only: a delta of 240 gives 2, and 60 gives 0.
    msg_mouseWheel(float(pf.x()), float(pf.y()), 0, delta / 120, 0);
    return true;
}
