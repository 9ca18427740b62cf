// The view's input handlers: keys, mouse buttons and moves, the context menu's
// back action, the input method and the paste shortcut.
#include "control/view/ControlWindowQOpenGL.h"

#include "foundation/BoolOption.h"
#include "foundation/SettingKeys.h"
#include "phoneview/input/ControlKeyTables.h"
#include "phoneview/input/KeyTables.h"
#include "phoneview/tile/Phone.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QtMath>

namespace {

int buttonMask(Qt::MouseButtons buttons)
{
    int mask = 0;
    if (buttons & Qt::LeftButton)
        mask |= 1;
    if (buttons & Qt::MiddleButton)
        mask |= 2;
    if (buttons & Qt::RightButton)
        mask |= 4;
    return mask;
}

} // namespace

QPointF ControlWindowQOpenGL::normalise(const QPoint& p, bool snap)
{
    const float w = getwidth();
    const float h = getheight();
    float x = w > 0 ? float(p.x()) / w : 0.0f;
    float y = h > 0 ? float(p.y()) / h : 0.0f;
    if (snap) {
        if (h > w) {
            x = std::trunc(x * 144.0f) / 144.0f;
            y = std::trunc(y * 256.0f) / 256.0f;
        } else {
            x = std::trunc(x * 256.0f) / 256.0f;
            y = std::trunc(y * 144.0f) / 144.0f;
        }
    }
    return QPointF(x, y);
}

bool ControlWindowQOpenGL::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
        const QString text = QGuiApplication::clipboard()->text();
        std::vector<std::shared_ptr<Phone>> targets;
        targetPhones(MouseTargets, targets);
        for (const std::shared_ptr<Phone>& phone : targets)
            phone->msg_paste(text);
        return true;
    }
    return QYUVOpenGLWidget::eventFilter(watched, event);
}

void ControlWindowQOpenGL::keyEvent(QKeyEvent* event, bool press)
{
    if (event->isAutoRepeat())
        return;
    if (press)
        QYUVOpenGLWidget::keyPressEvent(event);
    else
        QYUVOpenGLWidget::keyReleaseEvent(event);
    if (!heldKeys)
        // A held key is one press for the phone, however the server repeats it.
        heldKeys = new HeldKeys([this](QKeyEvent* e, bool down) { sendKey(e, down); }, this);
    if (press)
        heldKeys->press(event);
    else
        heldKeys->release(event);
}

void ControlWindowQOpenGL::sendKey(QKeyEvent* event, bool press)
{
    if (!controlPhone)
        return;
    const int keyCode =
        controlPhone->isCloudPhone() ? qtKeyToLinuxKeyCode(event->key()) : qtKeyToSdlKeyCode(event->key());
    const int scanCode = scanCodeToSdlScanCode(event->nativeScanCode());
    const quint16 modifiers = keyModifierBits(event->modifiers());
    const QByteArray text = event->text().toUtf8();
    std::vector<std::shared_ptr<Phone>> targets;
    targetPhones(KeyTargets, targets);
    for (const std::shared_ptr<Phone>& phone : targets) {
        if (keyCode == 0) {
            if (press)
                phone->control_char(text.constData());
        } else {
            phone->msg_key(press ? Phone::KeyDown : Phone::KeyUp, keyCode, scanCode, modifiers, false);
        }
    }
}

void ControlWindowQOpenGL::keyPressEvent(QKeyEvent* event)
{
    keyEvent(event, true);
}

void ControlWindowQOpenGL::keyReleaseEvent(QKeyEvent* event)
{
    keyEvent(event, false);
}

void ControlWindowQOpenGL::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        imePoint = event->pos();
    lastPoint = transPoint(event->pos());
    if (!controlPhone)
        return;
    int button = 0;
    if (event->button() == Qt::LeftButton)
        button = 1;
    else if (event->button() == Qt::MiddleButton)
        button = 2;
    sendMouseButton(Phone::ButtonDown, button, event->buttons());
}

void ControlWindowQOpenGL::mouseReleaseEvent(QMouseEvent* event)
{
    if (!controlPhone)
        return;
    int button = 0;
    if (event->button() == Qt::LeftButton)
        button = 1;
    else if (event->button() == Qt::RightButton)
        button = 3;
    else if (event->button() == Qt::MiddleButton)
        button = 2;
    sendMouseButton(Phone::ButtonUp, button, event->buttons());
}

// One press or release at the last point, to every mouse target.
void ControlWindowQOpenGL::sendMouseButton(quint32 type, int button, Qt::MouseButtons held)
{
    const QPointF at = normalise(lastPoint, readBoolOption(SettingKeys::same_mouse));
    if (!button)
        return;
    std::vector<std::shared_ptr<Phone>> targets;
    targetPhones(MouseTargets, targets);
    for (const std::shared_ptr<Phone>& phone : targets)
        phone->msg_mouseButton(float(at.x()), float(at.y()), type, button, buttonMask(held));
}

void ControlWindowQOpenGL::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
    mouseReleaseEvent(event);
}

void ControlWindowQOpenGL::mouseMoveEvent(QMouseEvent* event)
{
    if (swipeRunning())
        return;
    const QPoint p = transPoint(event->pos());
    const QPointF at = normalise(p, false);
    const float w = getwidth();
    const float h = getheight();
    const float dx = w > 0 ? float(p.x() - lastPoint.x()) / w : 0.0f;
    const float dy = h > 0 ? float(p.y() - lastPoint.y()) / h : 0.0f;
    if (!controlPhone)
        return;
    lastPoint = p;
    std::vector<std::shared_ptr<Phone>> targets;
    targetPhones(MouseTargets, targets);
    for (const std::shared_ptr<Phone>& phone : targets)
        phone->msg_mouseMove(float(at.x()), float(at.y()), dx, dy, buttonMask(event->buttons()));
}

void ControlWindowQOpenGL::contextMenuEvent(QContextMenuEvent*)
{
    emit returnSig();
}

void ControlWindowQOpenGL::hideEvent(QHideEvent* event)
{
    QYUVOpenGLWidget::hideEvent(event);
}

void ControlWindowQOpenGL::inputMethodEvent(QInputMethodEvent* event)
{
    emit inputTxt(event->commitString());
}

QVariant ControlWindowQOpenGL::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImCursorRectangle)
        return QRect(imePoint, QSize(1, 1));
    return QVariant();
}
