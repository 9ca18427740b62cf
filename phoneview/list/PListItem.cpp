#include "phoneview/list/PListItem.h"

#include "foundation/widgets/TextFit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGraphicsItem>

namespace {
const QColor hoverColor(0xC2, 0xE0, 0xFF);
const QColor selectedColor(0x01, 0xAC, 0xFE);
const QColor selectedTextColor(0xDD, 0xFF, 0xFF);
const QColor expiredColor(0xBC, 0x3D, 0x3D);
const QColor daysColor(0x3E, 0xBC, 0x53);

// Splits after the longest prefix (at least one character) whose advances fit the width.
QPair<QString, QString> wrapTwoLines(const QString& text, const QFontMetrics& fm, int width)
{
    int used = 0;
    int n = 0;
    // The first character is taken even if it is too wide, so the first line is never empty for a
    // non-empty text. With 12-pixel characters and a width of 93, seven fit (84) and the eighth
    // (96) starts the second part.
    while (n < text.size()) {
        used += fm.horizontalAdvance(text.at(n));
        if (n > 0 && used > width)
            break;
        ++n;
    }
    return {text.left(n), text.mid(n)};
}

// A text that needs two lines gets a column 34 high from one pixel below the row's top.
void drawWrapped(QPainter* painter, QRect column, int rowTop, const QString& text)
{
    const QStringList lines = PListItem::columnLines(text, painter->fontMetrics(), column.width());
    if (lines.size() > 1)
        column = QRect(column.left(), rowTop + 1, column.width(), 34);
    painter->drawText(column, Qt::AlignLeft | Qt::AlignTop, lines.first());
    if (lines.size() > 1)
        painter->drawText(column, Qt::AlignLeft | Qt::AlignBottom, lines.at(1));
}
} // namespace

PListItem::PListItem(PItemData data, QRectF rect, QGraphicsItem* parent)
    : QObject(nullptr), QGraphicsItem(parent), rowRect(rect), checkBox(std::make_unique<QCheckBox>())
{
    setFlags(QGraphicsItem::ItemIsSelectable);
    setAcceptHoverEvents(true);
    checkBox->setFixedSize(20, 20);
    // This record is also what makes PGraphicsView::isRow accept the item.
    setData(PItemDataRole, data.toVariant());
    setFlag(QGraphicsItem::ItemIgnoresTransformations, true);
    // Holds until the first paint, which puts the remaining time in its place.
    setToolTip(data.name);
}

PListItem::~PListItem() = default;

QFont PListItem::textFont()
{
    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPointSize(9);
    return font;
}

QStringList PListItem::columnLines(const QString& text, const QFontMetrics& metrics, int width)
{
    const auto lines = wrapTwoLines(text, metrics, width);
    if (lines.second.isEmpty())
        return {fitText(lines.first, metrics, width)};
    // The second line keeps the end of the text, where the digits are.
    return {lines.first, fitText(lines.second, metrics, width)};
}

QString PListItem::remainingText(qint64 leftSecs)
{
    const qint64 days = leftSecs / 86400;
    const qint64 hours = (leftSecs - days * 86400) / 3600;
    const qint64 minutes = (leftSecs - (leftSecs / 3600) * 3600) / 60;
    if (leftSecs < 0)
        return QStringLiteral("过期");
    if (days >= 1)
        return QStringLiteral("%1天").arg(days);
    if (hours >= 1)
        return QStringLiteral("%1时").arg(hours);
    return QStringLiteral("%1分").arg(minutes);
}

QRectF PListItem::boundingRect() const
{
    return rowRect;
}

void PListItem::setRowPos(const QPointF& p)
{
    // Must come before the rect changes, so the scene can still find and repaint the old area. The
    // row moves by its rect; pos() is not touched.
    prepareGeometryChange();
    rowRect.moveTopLeft(p);
}

PItemData PListItem::record() const
{
    return PItemData::fromVariant(data(PItemDataRole));
}

void PListItem::writeBack(const PItemData& data)
{
    setData(PItemDataRole, data.toVariant());
}

void PListItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    PItemData d = record();
    const bool selected = option->state & QStyle::State_Selected;
    if (selected != d.selected) {
        d.selected = selected;
        writeBack(d);
        emit selectedChanged(selected);
        emit selectedChangedSig(selected);
    }

    // Texts wider than their column (a wider fallback font, many days) would
    // paint beyond the bounding rect, where the view does not repaint them
    // when the row is hidden or moves.
    painter->save();
    painter->setClipRect(rowRect);
    const QRectF r = rowRect.adjusted(0, 0, -1, -1);
    if (option->state & QStyle::State_MouseOver) {
        painter->setPen(hoverColor);
        painter->setBrush(hoverColor);
        painter->drawRect(r);
    }
    if (selected) {
        painter->setPen(selectedColor);
        painter->setBrush(selectedColor);
        painter->drawRect(r);
    }

    const int left = int(rowRect.left());
    const int top = int(r.top() + 8);
    const QRect checkColumn(left + 5, top, 20, 20);
    const QRect orderColumn(left + 29, top, 30, 20);
    const QRect nameColumn(left + 59, top, nameColumnWidth, 20);
    const QRect groupColumn(left + 160, top, groupColumnWidth, 20);
    const QRect timeColumn(left + 218, top, timeColumnWidth, 20);

    const bool usable = d.usable != 0;
    const QColor textColor = !usable ? QColor(Qt::red) : (selected ? selectedTextColor : QColor(Qt::black));
    painter->setPen(textColor);
    painter->setFont(textFont());

    painter->drawText(orderColumn, Qt::AlignLeft, d.orderText);
    drawWrapped(painter, nameColumn, int(r.top()), d.name);
    drawWrapped(painter, groupColumn, int(r.top()), d.group);

    const qint64 now = QDateTime::currentMSecsSinceEpoch() / 1000;
    const qint64 leftSecs = d.expireTime - now;
    const qint64 days = leftSecs / 86400;
    const qint64 hours = (leftSecs - days * 86400) / 3600;
    const qint64 minutes = (leftSecs - (leftSecs / 3600) * 3600) / 60;
    QColor timeColor = Qt::red;
    if (leftSecs < 0)
        timeColor = !usable ? QColor(Qt::red) : (selected ? selectedTextColor : expiredColor);
    else if (days >= 1)
        timeColor = (!usable || days < 3) ? QColor(Qt::red) : (selected ? selectedTextColor : daysColor);
    painter->setPen(timeColor);
    // Too many days for the column: the unit stays, the number is elided.
    painter->drawText(timeColumn, Qt::AlignLeft,
                      fitText(remainingText(leftSecs), painter->fontMetrics(), timeColumnWidth));

    checkBox->setEnabled(leftSecs >= 0);
    QString tip = QStringLiteral("剩余时间：%1天%2时%3分").arg(days).arg(hours).arg(minutes);
    if (!usable) {
        tip.prepend(QStringLiteral("[维护中]"));
        checkBox->setEnabled(false);
    }
    if (tip != toolTipText) {
        toolTipText = tip;
        setToolTip(tip);
    }

    QStyleOptionButton box;
    if (widget)
        box.initFrom(widget);
    box.state = QStyle::State_Enabled | (d.checked ? QStyle::State_On : QStyle::State_Off);
    box.rect = checkColumn;
    box.text.clear();
    QStyle* style = QApplication::style();
    style->drawControl(QStyle::CE_CheckBox, &box, painter, widget);
    painter->restore();
}

bool PListItem::clicked(QPoint clickPos)
{
    // Six pixels of margin on each side: -6 to 25 counts as a hit on both axes.
    const QRect hitArea = QRect(0, 0, 20, 20).adjusted(-6, -6, 6, 6);
    if (!hitArea.contains(clickPos))
        return false;
    if (checkBox->isEnabled())
        pSetChecked(!record().checked);
    // A click on a disabled box is still consumed, so the view does not toggle the row's selection
    // instead.
    return true;
}

void PListItem::pSetChecked(bool checked)
{
    PItemData d = record();
    // An unusable device can be unchecked but not checked.
    if (d.checked == checked || (d.usable == 0 && checked))
        return;
    d.checked = checked;
    writeBack(d);
    update();
    // Every uncheck is announced, usable or not, so that the device is switched off.
    emit checkedChangedSig(checked, d.id);
}

void PListItem::pSetSelected(bool selected)
{
    PItemData d = record();
    if (d.selected == selected)
        return;
    d.selected = selected;
    // Written before setSelected, so the next paint finds no difference and does not emit a second
    // time.
    writeBack(d);
    setFlag(QGraphicsItem::ItemIsSelectable, true);
    setSelected(selected);
    update();
    emit selectedChanged(selected);
    emit selectedChangedSig(selected);
}

void PListItem::pSetGroup(QString group)
{
    PItemData d = record();
    if (d.group == group)
        return;
    // An empty group is stored as dashes, while the signal carries the empty text.
    d.group = group.isEmpty() ? QStringLiteral("----") : group;
    writeBack(d);
    emit groupChanged(group);
}

void PListItem::pSetName(QString name)
{
    PItemData d = record();
    if (d.name == name)
        return;
    d.name = name;
    writeBack(d);
    emit nameChanged(name);
}

void PListItem::pSetOrder(int order)
{
    PItemData d = record();
    // Compared as numbers, so padding in the stored text does not count as a change. The signal
    // carries the formatted text.
    if (d.orderText.toInt() == order)
        return;
    d.orderText = PItemData::formatOrder(order);
    writeBack(d);
    emit orderChanged(d.orderText);
}

void PListItem::pSetVisable(bool visable)
{
    setVisible(visable);
    // Emitted on every call, even if the visibility was the same before.
    emit visableChanged(visable);
}

bool PListItem::isPSelected()
{
    // After a selection made through the scene, this stays at the old value until the row is
    // painted.
    return record().selected;
}

bool PListItem::isChecked()
{
    return record().checked;
}

QString PListItem::id()
{
    return record().id;
}

void PListItem::ControlChanged(bool) {}
