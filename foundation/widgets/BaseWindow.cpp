/*
 * Supplies the frame that a frameless window lacks: a title bar child, a rounded background and
 * the window actions behind the bar's buttons. The bar only emits signals; the slots here change
 * the window. Maximising stores the old geometry in the title bar, and restoring reads it back
 * from there.
 */
#include "foundation/widgets/BaseWindow.h"

#include "foundation/widgets/MyTitleBar.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyleOption>

BaseWindow::BaseWindow(QWidget* parent) : QWidget(parent)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_TranslucentBackground);

    titleBar = new MyTitleBar(this);
    titleBar->move(0, 0);

    connect(titleBar, &MyTitleBar::signalButtonMinClicked, this, &BaseWindow::onButtonMinClicked);
    connect(titleBar, &MyTitleBar::signalButtonRestoreClicked, this, &BaseWindow::onButtonRestoreClicked);
    connect(titleBar, &MyTitleBar::signalButtonMaxClicked, this, &BaseWindow::onButtonMaxClicked);
    connect(titleBar, &MyTitleBar::signalButtonCloseClicked, this, &BaseWindow::onButtonCloseClicked);
}

void BaseWindow::loadStyleSheet(const QString& name)
{
    QFile file(QStringLiteral(":/resource/msg/") + name + QStringLiteral(".css"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Appending keeps the rules loaded earlier; a sheet that cannot be opened changes nothing.
    setStyleSheet(styleSheet() + QString::fromLatin1(file.readAll().constData()));
}

void BaseWindow::onButtonMinClicked()
{
    // Qt::Tool consists of several bits shared with other window types, so the whole value is
    // compared rather than tested for non-zero.
    if ((windowFlags() & Qt::Tool) == Qt::Tool)
        hide();
    else
        showMinimized();
}

void BaseWindow::onButtonRestoreClicked()
{
    QPoint pos;
    QSize size;
    titleBar->storedRestoreGeometry(pos, size);
    setGeometry(QRect(pos, size));
}

void BaseWindow::onButtonMaxClicked()
{
    // Has to be stored before setGeometry below overwrites it.
    titleBar->storeRestoreGeometry(pos(), QSize(width(), height()));
    // Grown by 3 pixels on every side so the rounded corners fall off-screen.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // An available area of 1920 x 1040 at (0, 0) becomes 1926 x 1046 at (-3, -3).
    setGeometry(area.x() - 3, area.y() - 3, area.width() + 6, area.height() + 6);
}

void BaseWindow::onButtonCloseClicked()
{
    close();
}

void BaseWindow::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // Lets the style sheet draw its background and border, which a QWidget subclass with its own
    // paintEvent must ask for.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(QRectF(0, 0, width(), height()), 3, 3, Qt::AbsoluteSize);
    painter.fillPath(path, QColor(236, 241, 245));
}
