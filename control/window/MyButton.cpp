#include "control/window/MyButton.h"

#include "foundation/widgets/TextFit.h"

#include <QPainter>

namespace {
const QColor buttonColor(0x40, 0x9E, 0xFF);
const QColor hoverColor(0x66, 0xB1, 0xFF);
const QColor pressColor(0x1D, 0x8C, 0xE0);
const QColor textColor(0xF6, 0xF6, 0xF6);
} // namespace

MyButton::MyButton(QWidget* parent) : PaintedButton(parent)
{
    setFixedSize(30, 41);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
}

QFont MyButton::titleFont()
{
    QFont font;
    font.setPointSize(10);
    return font;
}

void MyButton::setIcon(QPixmap pixmap)
{
    icon = pixmap;
    update();
}

void MyButton::setTitle(QString title, QString second)
{
    title1 = title;
    title2 = second;
    if (!title2.isEmpty()) {
        titleHeight = 36;
        setTitleVisible(titleVisible);
    } else {
        titleHeight = 18;
    }
    setToolTip(title1);
    update();
}

void MyButton::setTitle(QString title)
{
    setTitle(title, QString());
}

void MyButton::setTooltip1(QString tooltip)
{
    setToolTip(tooltip);
    update();
}

QString MyButton::title()
{
    return title1 + title2;
}

void MyButton::applyHeight(int h)
{
    if (h == 41 && !title2.isEmpty())
        h = 59;
    setMinimumHeight(h);
    setMaximumHeight(h);
    setFixedSize(30, h);
    resize(30, h);
    update();
}

void MyButton::setIconVisible(bool visible)
{
    iconVisible = visible;
    applyHeight(visible ? 41 : titleHeight + 6);
}

void MyButton::setTitleVisible(bool visible)
{
    titleVisible = visible;
    applyHeight(visible ? 41 : 41 - titleHeight);
}

void MyButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), buttonColor);
    if (hovered || checked)
        painter.fillRect(rect(), hoverColor);
    if (pressed)
        painter.fillRect(rect(), pressColor);
    if (iconVisible) {
        const int x = (width() - iconSize) / 2;
        const int y = titleVisible ? (height() - titleHeight - iconSize) / 2 : (height() - iconSize) / 2;
        painter.drawPixmap(QRect(x, y, iconSize, iconSize), icon);
    }
    if (titleVisible) {
        const QFont font = titleFont();
        painter.setFont(font);
        painter.setPen(textColor);
        const QFontMetrics metrics(font);
        painter.drawText(QRect(0, iconVisible ? iconSize : 3, width(), 18), Qt::AlignHCenter | Qt::AlignTop,
                         fitText(title1, metrics, width()));
        if (!title2.isEmpty())
            painter.drawText(QRect(0, iconVisible ? iconSize + 18 : 21, width(), 18),
                             Qt::AlignHCenter | Qt::AlignTop, fitText(title2, metrics, width()));
    }
}
