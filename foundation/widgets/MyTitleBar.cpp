/*
 * Draws a window's title bar and turns mouse input on it into window actions. Button clicks are
 * passed on as signals for the owning window to carry out, while dragging moves the parent widget
 * directly. The visibility of the maximise button doubles as the record of whether the window is
 * maximised, and dragging and double clicks consult it when the button type is 1. The bar also
 * keeps the geometry to restore, on behalf of its window.
 */
#include "foundation/widgets/MyTitleBar.h"

#include <QDebug>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

QPushButton* windowButton(QWidget* parent, const char* name, const QString& tip)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(30, 30);
    button->setToolTip(tip);
    return button;
}

} // namespace

MyTitleBar::MyTitleBar(QWidget* parent) : QWidget(parent)
{
    icon = new QLabel(this);
    titleContent = new QLabel(this);
    titleContent->setObjectName(QStringLiteral("TitleContent"));
    titleContent->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    buttonMin = windowButton(this, "ButtonMin", QStringLiteral("最小化"));
    buttonRestore = windowButton(this, "ButtonRestore", QStringLiteral("还原"));
    buttonMax = windowButton(this, "ButtonMax", QStringLiteral("最大化"));
    buttonClose = windowButton(this, "ButtonClose", QStringLiteral("关闭"));

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(icon);
    layout->addWidget(titleContent);
    layout->addWidget(buttonMin);
    layout->addWidget(buttonRestore);
    layout->addWidget(buttonMax);
    layout->addWidget(buttonClose);
    layout->setContentsMargins(5, 0, 0, 0);
    layout->setSpacing(0);
    setFixedHeight(30);
    setWindowFlags(Qt::FramelessWindowHint);

    connect(buttonMin, &QPushButton::clicked, this, &MyTitleBar::onButtonMinClicked);
    connect(buttonRestore, &QPushButton::clicked, this, &MyTitleBar::onButtonRestoreClicked);
    connect(buttonMax, &QPushButton::clicked, this, &MyTitleBar::onButtonMaxClicked);
    connect(buttonClose, &QPushButton::clicked, this, &MyTitleBar::onButtonCloseClicked);

    loadStyleSheet(QStringLiteral("MyTitle"));
}

void MyTitleBar::setBackgroundColor(int r, int g, int b)
{
    colorR = r;
    colorG = g;
    colorB = b;
    update();
}

void MyTitleBar::setTitleIcon(const QString& path, QSize size)
{
    // The picture is stretched to exactly this size, whatever its proportions.
    icon->setPixmap(QPixmap(path).scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void MyTitleBar::setTitleText(const QString& text, int fontPointSize)
{
    QFont font = titleContent->font();
    font.setPointSize(fontPointSize);
    titleContent->setFont(font);
    titleContent->setText(text);
    // The full title is kept apart from the label, because the rolling title overwrites the label
    // with shortened text.
    titleText = text;
}

void MyTitleBar::setTitleWidth(int width)
{
    setFixedWidth(width);
}

// Type 0 leaves minimise and close, 1 adds maximise, 2 leaves close alone, and any other value
// hides nothing. Buttons are only hidden here, so the result builds on what was visible before.
void MyTitleBar::setButtonType(int type)
{
    buttonType = type;
    switch (type) {
    case 0:
        buttonRestore->setVisible(false);
        buttonMax->setVisible(false);
        break;
    case 1:
        buttonRestore->setVisible(false);
        break;
    case 2:
        buttonMin->setVisible(false);
        buttonRestore->setVisible(false);
        buttonMax->setVisible(false);
        break;
    default:
        break;
    }
}

// Meant to be called once per bar: each call adds a connection, and with two of them the title
// would advance two characters every 200 ms.
void MyTitleBar::startTitleRoll()
{
    connect(&titleRollTimer, &QTimer::timeout, this, &MyTitleBar::onRollTitle);
    titleRollTimer.start(200);
}

void MyTitleBar::setWindowBorderWidth(int width)
{
    windowBorderWidth = width;
}

void MyTitleBar::storeRestoreGeometry(QPoint pos, QSize size)
{
    restorePos = pos;
    restoreSize = size;
}

void MyTitleBar::storedRestoreGeometry(QPoint& pos, QSize& size)
{
    pos = restorePos;
    size = restoreSize;
}

void MyTitleBar::loadStyleSheet(const QString& name)
{
    QFile file(QStringLiteral(":/resource/msg/") + name + QStringLiteral(".css"));
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote().nospace() << "fail to loadStyleSheet:" << name << '\n';
        return;
    }
    // The sheet ends at its first zero byte, if it has one.
    setStyleSheet(QString::fromLatin1(file.readAll().constData()));
}

void MyTitleBar::onButtonMinClicked()
{
    emit signalButtonMinClicked();
}

// The buttons are swapped before the signal, so the bar already shows the new state when the
// window reacts. onButtonMaxClicked does the reverse.
void MyTitleBar::onButtonRestoreClicked()
{
    buttonRestore->setVisible(false);
    buttonMax->setVisible(true);
    emit signalButtonRestoreClicked();
}

void MyTitleBar::onButtonMaxClicked()
{
    buttonMax->setVisible(false);
    buttonRestore->setVisible(true);
    emit signalButtonMaxClicked();
}

void MyTitleBar::onButtonCloseClicked()
{
    emit signalButtonCloseClicked();
}

void MyTitleBar::onRollTitle()
{
    // One marquee position for every bar of the process.
    static int position = 0;
    // The title "abc" shows as "abc", "bc", "c" and then blank, since position 3 is still allowed;
    // at 4 it starts over.
    if (position > titleText.length())
        position = 0;
    titleContent->setText(titleText.mid(position));
    ++position;
}

void MyTitleBar::mousePressEvent(QMouseEvent* event)
{
    // A maximised window is not draggable. The type is checked as well because types 0 and 2 hide
    // the maximise button permanently, yet their windows can be moved.
    if (buttonType != 1 || !buttonMax->isHidden()) {
        isPressed = true;
        startMovePos = event->globalPos();
    }
    QWidget::mousePressEvent(event);
}

void MyTitleBar::mouseMoveEvent(QMouseEvent* event)
{
    if (isPressed && parentWidget()) {
        // Global coordinates are used because the bar moves along with its window, which would
        // distort local ones. The start point advances with each event, so a delta covers only the
        // latest step: from (100, 100) to (105, 98) it is (5, -2).
        const QPoint delta = event->globalPos() - startMovePos;
        startMovePos = event->globalPos();
        parentWidget()->move(parentWidget()->pos() + delta);
    }
    QWidget::mouseMoveEvent(event);
}

void MyTitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    isPressed = false;
    QWidget::mouseReleaseEvent(event);
}

void MyTitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (buttonType == 1) {
        // isHidden reports only an explicit hide of the button itself, so it does not depend on
        // whether the window is shown.
        if (!buttonMax->isHidden())
            onButtonMaxClicked();
        else
            onButtonRestoreClicked();
    }
    // Qt's default handler calls mousePressEvent, which therefore sees the state after the switch:
    // no drag starts on a window that was just maximised.
    QWidget::mouseDoubleClickEvent(event);
}

void MyTitleBar::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(QRectF(0, 0, width(), height()), 3, 3, Qt::AbsoluteSize);
    painter.fillPath(path, QColor(colorR, colorG, colorB));

    // The bar follows its window's width at each repaint.
    if (parentWidget()) {
        // A 388-pixel window with border width 2 gives a bar of 386. The comparison below stops
        // the repainting, as a width set on every paint could trigger the next one.
        const int wanted = parentWidget()->width() - windowBorderWidth;
        if (width() != wanted)
            setFixedWidth(wanted);
    }

    painter.setPen(QPen(QColor(128, 128, 128), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(0, 0, width(), 0);
    // Ended explicitly so that no painter is active on the bar when the base class paints.
    painter.end();
    QWidget::paintEvent(event);
}
