/*
 * Paints a count on a small badge whose width follows the number of digits. setNumber drives it
 * all: it stores the number, refits the fixed size, sets the visibility and asks for a repaint.
 */
#include "mainwindow/widgets/FloatNumWidget.h"

#include <QLinearGradient>
#include <QPainter>

FloatNumWidget::FloatNumWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    fitSize();
}

// Counts characters of the decimal text: 7 gives 46, 12 gives 56 and 128 gives 66 pixels of width.
// A minus sign would count as a digit.
QSize FloatNumWidget::sizeFor(int number)
{
    const int digits = QString::number(number).length();
    if (digits < 2)
        return QSize(46, 24);
    return QSize(10 * digits + 36, 24);
}

void FloatNumWidget::fitSize()
{
    setFixedSize(sizeFor(number));
}

void FloatNumWidget::setNumber(int newNumber)
{
    // Stored first because fitSize() reads the member.
    number = newNumber;
    fitSize();
    setVisible(number > 1);
    // Going from 12 to 13 keeps the size, so no resize would trigger the repaint.
    update();
}

void FloatNumWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Spans the current width, so both end colours show at any size.
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, QColor(QStringLiteral("#2d7eeb")));
    gradient.setColorAt(1, QColor(QStringLiteral("#30a5f9")));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(rect(), 6, 6);

    painter.setPen(Qt::white);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRect(10, 2, 11, 20), 2, 2);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRect(14, 16, 2, 2));

    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Arial"), 13));
    // The number starts right of the phone outline, which ends near x = 21; two digits leave 56 -
    // 28 = 28 pixels.
    painter.drawText(QRect(28, 2, width() - 28, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::number(number));
}
