/*
 * Builds a frameless top-level bar and turns its input into signals and window moves. The
 * constructor creates the frame and its layout first, because addButton puts each button into that
 * layout, then the drag handle, then the buttons in display order. A click leaves as buttonClicked
 * with the button's name or as closeSig. The mouse handlers share dragOffset: a press on the
 * handle sets it, moves follow it and a release clears it.
 */
#include "mainwindow/widgets/FloatingWindow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>

FloatingWindow::FloatingWindow(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::CoverWindow)
{
    setObjectName(QStringLiteral("FloatingWindow"));
    setStyleSheet(
        QStringLiteral("#FloatingWindow { background-color: #F6FAFF; border: 1px solid #808080; }"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("m_frame"));
    m_frame->setStyleSheet(
        QStringLiteral("#m_frame { background-color: #F6FAFF; border: 1px solid #808080; }"));
    outer->addWidget(m_frame);
    auto* inner = new QHBoxLayout(m_frame);
    inner->setContentsMargins(3, 3, 3, 3);

    handle = new QLabel(m_frame);
    handle->setFixedSize(15, 25);
    handle->setAlignment(Qt::AlignCenter);
    handle->setPixmap(QPixmap(QStringLiteral(":/resource/float/drag.png")));
    inner->addWidget(handle);

    addButton(QStringLiteral("Task"), QStringLiteral(":/resource/float/task.png"), QStringLiteral("任务"));
    addButton(QStringLiteral("Home"), QStringLiteral(":/resource/float/home.png"), QStringLiteral("主页"));
    addButton(QStringLiteral("Return"), QStringLiteral(":/resource/float/return.png"),
              QStringLiteral("返回"));
    addButton(QStringLiteral("Control"), QStringLiteral(":/resource/float/control.png"),
              QStringLiteral("放大"));
    addButton(QStringLiteral("Paste"), QStringLiteral(":/resource/float/paste.png"), QStringLiteral("粘贴"));
    addButton(QStringLiteral("Install"), QStringLiteral(":/resource/float/install.png"),
              QStringLiteral("上传"));
    addButton(QStringLiteral("Close"), QStringLiteral(":/resource/float/close.png"), QStringLiteral("关闭"));
}

void FloatingWindow::addButton(const QString& name, const QString& icon, const QString& toolTip)
{
    auto* button = new QPushButton(m_frame);
    button->setObjectName(name);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(25, 25));
    button->setToolTip(toolTip);
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: #F6FAFF; border: none; }"
                                         "QPushButton:pressed { background-color: #E1E5EE; }"));
    if (buttons.isEmpty())
        button->setContentsMargins(0, 0, 10, 0);
    m_frame->layout()->addWidget(button);
    buttons.append(button);
    // The name is captured by value, since the reference parameter ends with this call while the
    // connection lasts.
    connect(button, &QPushButton::clicked, this, [this, name] {
        if (name == QLatin1String("Close"))
            emit closeSig();
        else
            emit buttonClicked(name);
    });
}

void FloatingWindow::mousePressEvent(QMouseEvent* event)
{
    // The label does not take mouse presses, so they arrive here with pos() in window coordinates;
    // the handle's rectangle is mapped to the same system.
    const QRect handleRect(handle->mapTo(this, QPoint(0, 0)), handle->size());
    if (event->button() == Qt::LeftButton && handleRect.contains(event->pos())) {
        // With the window at (500, 300), a press at (508, 315) stores (8, 15), and a move to (608,
        // 415) places the window at (600, 400). The layout margins keep the handle off the
        // window's corner, so a real offset is not null.
        dragOffset = event->globalPos() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    dragOffset = QPoint();
    QWidget::mousePressEvent(event);
}

void FloatingWindow::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) && !dragOffset.isNull()) {
        move(event->globalPos() - dragOffset);
        event->accept();
        return;
    }
    // A move without the left button also ends a drag whose release never arrived.
    dragOffset = QPoint();
    QWidget::mouseMoveEvent(event);
}

void FloatingWindow::mouseReleaseEvent(QMouseEvent* event)
{
    dragOffset = QPoint();
    QWidget::mouseReleaseEvent(event);
}

void FloatingWindow::wheelEvent(QWheelEvent* event)
{
    // The event lives only for this call, so receivers must use it at once and not through a
    // queued connection.
    emit wheelEventSig(event);
}
