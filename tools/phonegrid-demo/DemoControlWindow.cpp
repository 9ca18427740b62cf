#include "tools/phonegrid-demo/DemoControlWindow.h"

#include "phoneview/grid/PhonePanel.h"
#include "phoneview/input/KeyTables.h"
#include "phoneview/render/QYUVOpenGLWidget.h"
#include "phoneview/tile/Phone.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

DemoControlWindow::DemoControlWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), view(new QYUVOpenGLWidget)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    view->installEventFilter(this);
    view->setFocusPolicy(Qt::StrongFocus);
    resize(405, 720);
}

bool DemoControlWindow::hasControlPhone()
{
    return phone != nullptr;
}

void DemoControlWindow::releaseControlPhone()
{
    if (const std::shared_ptr<Phone> held = std::move(phone)) {
        held->setInControl(false);
        held->setSelected(false);
        emit held->selectedChanged(false);
    }
    setWindowTitle(QString());
}

void DemoControlWindow::clearFrame()
{
    view->clearFrame();
}

void DemoControlWindow::renderTexture(AVFrame*, int) {}

void DemoControlWindow::renderImage(QImage img, int, int)
{
    if (isMinimized())
        return;
    view->setFrameSize(img.size());
    view->updateImage(img);
    view->update();
}

void DemoControlWindow::setControlPhone(std::shared_ptr<Phone> p)
{
    phone = std::move(p);
    setWindowTitle(QStringLiteral("control %1").arg(phone ? phone->getId() : QString()));
    showNormal();
    raise();
    activateWindow();
}

void DemoControlWindow::appendControlPhone(std::shared_ptr<Phone>) {}

void DemoControlWindow::clearControlPhoneList() {}

QString DemoControlWindow::controlPhoneId()
{
    return phone ? phone->getId() : QString();
}

void DemoControlWindow::onPlayInfo(QString info)
{
    setToolTip(info);
}

void DemoControlWindow::raiseControlWindow()
{
    raise();
    activateWindow();
}

void DemoControlWindow::closeControlSig()
{
    close();
}

bool DemoControlWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != view || !phone)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QRect picture = view->viewRect();
        if (mouse->button() != Qt::LeftButton || !picture.contains(mouse->pos()))
            break;
        const QPointF at = mouse->localPos() - picture.topLeft();
        phone->msg_mouseButton(
            float(at.x() / picture.width()), float(at.y() / picture.height()),
            event->type() == QEvent::MouseButtonPress ? Phone::ButtonDown : Phone::ButtonUp, 1, 0);
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = gridKeyCode(key->key());
        if (code == 0) {
            if (event->type() == QEvent::KeyPress && !key->text().isEmpty())
                phone->control_char(key->text().toUtf8().constData());
        } else {
            phone->msg_key(event->type() == QEvent::KeyPress ? Phone::KeyDown : Phone::KeyUp, code, 0,
                           keyModifierBits(key->modifiers()), key->isAutoRepeat() ? 1 : 0);
        }
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void DemoControlWindow::closeEvent(QCloseEvent* event)
{
    releaseControlPhone();
    QWidget::closeEvent(event);
}
