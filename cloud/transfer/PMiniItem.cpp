/*
 * Draws a small phone as a scene item: a coloured body with a label, and below it a track or a
 * result text chosen by state. setState and setProgress store the value and schedule a repaint,
 * and paint derives everything from these fields.
 */
#include "cloud/transfer/PMiniItem.h"

#include "foundation/SharedConstants.h"

#include <QPainter>

PMiniItem::PMiniItem(const QString& devId, const QString& label, int state, int progress, const QPointF& pos,
                     QGraphicsItem* parent)
    : QGraphicsItem(parent), devId(devId), label(label), state(state), progress(progress)
{
    setPos(pos);
}

PMiniItem::~PMiniItem() = default;

QRectF PMiniItem::boundingRect() const
{
    // Covers the body (y 0 to 45) and the strip below it for the track and result text; painting
    // outside this area would leave traces in the view.
    return QRectF(0, 0, 30, 60);
}

void PMiniItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    QColor body = colorPrimary;
    if (state == 2)
        body = QColor(0x20, 0xAA, 0x35);
    else if (state == 3)
        body = Qt::red;

    painter->setPen(Qt::NoPen);
    if (state == 1) {
        painter->setBrush(QColor(0xD3, 0xE6, 0xFD));
        painter->drawRoundedRect(QRectF(0, 49, 30, 6), 3, 3);
        painter->setBrush(body);
        // Multiplied before the integer division: progress 50 gives 15 of the 30 pixels, 33 gives
        // 9.
        painter->drawRoundedRect(QRectF(0, 49, 30 * progress / 100, 6), 3, 3);
    } else if (state == 2 || state == 3) {
        painter->setPen(state == 2 ? body : QColor(Qt::red));
        painter->drawText(QRectF(0, 45, 30, 15), Qt::AlignCenter,
                          state == 2 ? QStringLiteral("成功") : QStringLiteral("失败"));
        painter->setPen(Qt::NoPen);
    }

    painter->setBrush(body);
    painter->drawRoundedRect(QRectF(0, 0, 30, 45), 3, 3);
    painter->setBrush(Qt::white);
    painter->drawRect(QRectF(10, 4, 10, 2));
    painter->drawEllipse(QRectF(14, 39, 4, 4));

    painter->setPen(Qt::white);
    painter->setFont(QFont(QStringLiteral("Arial"), 10));
    painter->drawText(QRectF(0, 0, 30, 45), Qt::AlignCenter, label);
}

void PMiniItem::setState(int value)
{
    state = value;
    update();
}

void PMiniItem::setProgress(int value)
{
    progress = value;
    update();
}
