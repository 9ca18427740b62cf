/*
 * Turns device records into rows and decides which of them show and where. Adding or removing a
 * row, or changing a filter or the sort type, leads to layoutItems, which reads the records back
 * from the rows, sorts them, hides those that fail passesFilters and stacks the rest. While
 * layoutEnabled is false that pass does nothing, so rows keep their places until it is switched on
 * again.
 */
#include "phoneview/list/PListView.h"

#include "device/records/DeviceFilter.h"

#include <QScrollBar>

#include <algorithm>

PListView::PListView(QWidget* parent) : PListView(QSize(200, 400), parent) {}

PListView::PListView(const QSize& size, QWidget* parent) : PGraphicsView(parent)
{
    setFixedSize(size);
}

PListView::~PListView() = default;

QSharedPointer<PListItem> PListView::addRow(const PItemData& data, const QRectF& rect)
{
    QSharedPointer<PListItem> row(new PListItem(data, rect, nullptr));
    PGraphicsView::addItem(row.data());
    ++rowCount;
    layoutItems();
    return row;
}

QSharedPointer<PListItem> PListView::addItem(PItemData data)
{
    // A provisional place at the end: with 3 rows, y is 3 * 36 + 10 = 118. The layout pass in
    // addRow then moves the row to its sorted slot.
    return addRow(data, QRectF(2, rowCount * 36 + 10, 250, 36));
}

QSharedPointer<PListItem> PListView::addDefaultItem()
{
    PItemData data;
    data.orderText = PItemData::formatOrder(rowCount);
    data.name = QStringLiteral("设备名称");
    data.group = QStringLiteral("----");
    data.usable = rowCount < 5 ? 1 : 0;
    return addRow(data, QRectF(20, rowCount * 36 + 10, 222, 36));
}

void PListView::removeById(QString id)
{
    for (QGraphicsItem* item : items()) {
        if (isRow(item) && PItemData::fromVariant(item->data(PItemDataRole)).id == id) {
            PGraphicsView::removeItem(item);
            --rowCount;
            break;
        }
    }
    layoutItems();
}

// Comparisons are strict, as std::sort requires. Order texts compare as numbers, so "9" comes
// before "10", and text that is no number counts as 0.
bool PListView::rowLessThan(const PItemData& a, const PItemData& b, int sortType)
{
    switch (sortType) {
    case 1:
        return a.expireTime < b.expireTime;
    case 2:
        // The whole 64-bit time: its low 32 bits alone would wrap every 49 days.
        return a.expireTime > b.expireTime;
    default:
        return a.orderText.toInt() < b.orderText.toInt();
    }
}

bool PListView::passesFilters(const PItemData& data) const
{
    if ((statusFilter == 1 || statusFilter == 2) && data.statusMark != statusFilter)
        return false;
    // Empty parts are kept, so a filter "a;" also matches a row whose group key is empty.
    if (!groupFilter.isEmpty() &&
        !groupFilter.split(QLatin1Char(';'), Qt::KeepEmptyParts).contains(DeviceFilter::groupKey(data.group)))
        return false;
    if (tierFilter != 0 && data.vipType != tierFilter)
        return false;
    if (!searchText.isEmpty() && !data.id.contains(searchText) && !data.name.contains(searchText))
        return false;
    return true;
}

void PListView::layoutItems()
{
    if (!layoutEnabled)
        return;
    struct Entry {
        PListItem* row;
        PItemData data;
    };
    QVector<Entry> rows;
    for (QGraphicsItem* item : items()) {
        if (!isRow(item))
            continue;
        if (auto* row = dynamic_cast<PListItem*>(item))
            rows.push_back({row, row->record()});
    }
    const int type = sortType;
    std::sort(rows.begin(), rows.end(),
              [type](const Entry& a, const Entry& b) { return rowLessThan(a.data, b.data, type); });

    int y = 10;
    for (const Entry& e : rows) {
        if (!passesFilters(e.data)) {
            e.row->pSetVisable(false);
            continue;
        }
        e.row->pSetVisable(true);
        // A row without id takes up no slot: those with ids land at y 10, 46, 82 without a gap.
        if (!e.data.id.isEmpty()) {
            e.row->setRowPos(QPointF(2, y));
            y += 36;
        }
    }
    // Rows hidden by the filters still count here.
    emit displayCorver(rows.isEmpty());
}

void PListView::setLayoutEnabled(bool enabled)
{
    layoutEnabled = enabled;
    layoutItems();
}

void PListView::setStatus(int status)
{
    statusFilter = status;
    layoutItems();
}

void PListView::setSortType(int type)
{
    if (sortType == type)
        return;
    sortType = type;
    layoutItems();
}

void PListView::setFilterVipType(int type)
{
    if (tierFilter == type)
        return;
    tierFilter = type;
    layoutItems();
}

void PListView::setGroupFilter(QString groups)
{
    if (groupFilter == groups)
        return;
    groupFilter = groups;
    layoutItems();
    verticalScrollBar()->setValue(0);
}

void PListView::setSearchText(QString text)
{
    if (searchText == text)
        return;
    searchText = text;
    layoutItems();
    verticalScrollBar()->setValue(0);
}

// Goes by the records, not the filters, so a selected row that is hidden is returned too. The
// pointers are borrowed from the shared pointers that own the rows.
QList<PListItem*> PListView::selectedRows()
{
    QList<PListItem*> result;
    for (QGraphicsItem* item : items()) {
        auto* row = isRow(item) ? dynamic_cast<PListItem*>(item) : nullptr;
        if (!row)
            continue;
        const PItemData d = row->record();
        if (d.selected && !d.id.isEmpty())
            result.push_back(row);
    }
    return result;
}
