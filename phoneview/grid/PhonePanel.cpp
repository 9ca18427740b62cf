#include "phoneview/grid/PhonePanel.h"

#include "control/render/ControlRender.h"
#include "foundation/Options.h"
#include "foundation/SharedConstants.h"
#include "phoneview/render/QYUVOpenGLWidget.h"
#include "phoneview/tile/Phone.h"
#include "phoneview/tile/SharedControlPool.h"
#include "swplay/SWRuntime.h"

#include <QMouseEvent>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace {

const QString noGroup = QStringLiteral("noGroup");

} // namespace

PhonePanel::PhonePanel(QWidget* parent)
    : QGraphicsView(parent), layoutTimer(new QTimer(this)), heartbeatTimer(new QTimer(this))
{
    layoutTimer->setSingleShot(true);
    // Sticky focus keeps the focused item when the empty background is clicked.
    scene.setStickyFocus(true);
    // Without an index, adding, moving and removing tiles costs no index upkeep; lookups by
    // position walk the items instead.
    scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    setScene(&scene);
    setMouseTracking(true);
    setDragMode(QGraphicsView::RubberBandDrag);
    setRubberBandSelectionMode(Qt::IntersectsItemShape);
    setBackgroundBrush(colorPageBackground);
    resetTransform();
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    show();
    installEventFilter(this);

    connect(layoutTimer, &QTimer::timeout, this, &PhonePanel::layoutPhones);
    connect(heartbeatTimer, &QTimer::timeout, this, &PhonePanel::heartbeatTick);
    heartbeatTimer->start(1500);

    sharedControlPool()->setMaxThreadCount(5);
    SWRuntime::getInstance()->init(1, "./swlog/");
}

PhonePanel::~PhonePanel()
{
    // Declared outside the lock's scope, so tiles whose last reference is held here are destroyed
    // after tileMutex is released.
    QList<std::shared_ptr<Phone>> gone;
    {
        QMutexLocker locker(&tileMutex);
        for (const auto& tile : tiles) {
            if (!tile)
                continue;
            // Tiles live as long as their owners; none may keep a pointer to this view.
            scene.removeItem(tile.get());
            tile->setPanel(nullptr);
        }
        gone.swap(tiles);
    }
}

// ---- tiles

std::shared_ptr<Phone> PhonePanel::addPhone(const QString& id, int order, const QString& name,
                                            const QString& group, const QRectF& rect)
{
    static std::atomic<quint64> addedTiles{0};
    std::shared_ptr<Phone> tile;
    bool layoutNow = false;
    {
        QMutexLocker locker(&tileMutex);
        tile = std::make_shared<Phone>(order, id, name, group, rect, nullptr);
        // A tile can outlive the view, so the callback holds a QPointer, which turns null with the
        // view, and not a bare this. selectedPhones locks tileMutex, so the callback must not run
        // while that mutex is held.
        const QPointer<PhonePanel> panel(this);
        tile->setPanelCallback([panel] {
            if (!panel || !panel->mainRender)
                return;
            const QList<std::shared_ptr<Phone>> selected = panel->selectedPhones();
            panel->mainRender->clearControlPhoneList();
            for (const auto& t : selected)
                panel->mainRender->appendControlPhone(t);
        });
        scene.addItem(tile.get());
        tiles.append(tile);
        tile->setMainControlRender(mainRender);
        tile->setPanel(this);
        connect(tile.get(), &Phone::beSettedSelected, this, &PhonePanel::itemSelectedChanged,
                Qt::UniqueConnection);
        // Queued, so the request runs from the event loop and not inside the tile's own call.
        connect(tile.get(), &Phone::updateSortReq, this, &PhonePanel::requestLayout, Qt::QueuedConnection);
        layoutNow = ++addedTiles % 8888 == 0;
    }
    // Laid out after the mutex is released: the layout's signals reach code that counts the tiles.
    if (layoutNow)
        layoutPhones();
    else
        requestLayout();
    return tile;
}

void PhonePanel::removePhone(const QString& id, int, const QString&)
{
    bool floatingGone = false;
    {
        QMutexLocker locker(&tileMutex);
        // Backwards, because removeAt(3) shifts entry 4 to 3, a place already visited. The walk
        // goes on after a match, so duplicates of the id are removed too.
        for (int i = tiles.size() - 1; i >= 0; --i) {
            // This copy keeps the tile alive after removeAt drops the list's reference, for the
            // comparisons below.
            const std::shared_ptr<Phone> tile = tiles.at(i);
            if (!tile || tile->getId() != id)
                continue;
            scene.removeItem(tile.get());
            tiles.removeAt(i);
            if (floatingTile.lock() == tile) {
                floatingTile.reset();
                floatingTileId.clear();
                floatingGone = true;
            }
            if (directTile.lock() == tile) {
                tile->setIsDirectControl(false);
                directTile.reset();
            }
            if (pressedTile.lock() == tile)
                pressedTile.reset();
        }
    }
    // Emitted once the mutex is free, since a receiver may call back into a method that locks it.
    if (floatingGone)
        emit selectedChanged(QPoint(-1, -1));
    requestLayout();
}

bool PhonePanel::hasPhone(const QString& id)
{
    QMutexLocker locker(&tileMutex);
    return std::any_of(tiles.cbegin(), tiles.cend(), [&](const auto& t) { return t && t->getId() == id; });
}

std::shared_ptr<Phone> PhonePanel::findPhone(const QString& id, const QString&)
{
    QMutexLocker locker(&tileMutex);
    for (const auto& tile : tiles)
        if (tile && tile->getId() == id)
            return tile;
    return nullptr;
}

QList<std::shared_ptr<Phone>> PhonePanel::selectedPhones()
{
    QMutexLocker locker(&tileMutex);
    QList<std::shared_ptr<Phone>> selected;
    for (const auto& tile : tiles)
        if (tile && tile->isSelected())
            selected.append(tile);
    return selected;
}

QList<std::shared_ptr<Phone>> PhonePanel::phones()
{
    QMutexLocker locker(&tileMutex);
    return tiles;
}

int PhonePanel::getViewItemsCount()
{
    QMutexLocker locker(&tileMutex);
    int count = 0;
    for (const auto& tile : tiles)
        if (tile && tile->isInVisibleArea())
            ++count;
    return count;
}

void PhonePanel::clearSelected()
{
    // items() also returns the tiles' children, so a child is traced to its parent before the
    // selection is cleared.
    for (QGraphicsItem* item : items()) {
        QGraphicsItem* target = item->parentItem() ? item->parentItem() : item;
        target->setSelected(false);
    }
}

// ---- filters and looks

void PhonePanel::setGroupFilter(const QString& filter)
{
    groupFilter = filter;
    requestLayout();
}

void PhonePanel::setSearchText(const QString& text)
{
    if (text == searchText)
        return;
    searchText = text;
    requestLayout();
}

void PhonePanel::setTileScale(int scale)
{
    if (scale == scaleValue)
        return;
    scaleValue = scale;
    requestLayout();
}

void PhonePanel::setStatus(int status)
{
    statusFilter = status;
    requestLayout();
}

void PhonePanel::setFilterVipType(int filterVipType)
{
    if (filterVipType == vipFilter)
        return;
    vipFilter = filterVipType;
    requestLayout();
}

void PhonePanel::setSortType(int type)
{
    if (type == sortType)
        return;
    sortType = type;
    requestLayout();
}

void PhonePanel::setHorizon(bool horizon)
{
    if (horizon == horizonFlag)
        return;
    horizonFlag = horizon;
    emit horizonChanged(horizon);
    requestLayout();
}

void PhonePanel::setClockwise(int clockwise)
{
    if (clockwise == clockwiseValue)
        return;
    clockwiseValue = clockwise;
    // 90 and 270 count as horizontal, 0 and 180 do not.
    horizonFlag = clockwise % 180 != 0;
    refreshAll = true;
    requestLayout();
}

void PhonePanel::setOnlySelected(bool only)
{
    // Hover looks would follow the pointer over tiles that are about to vanish.
    setMouseTracking(!only);
    if (only == onlySelectedFlag)
        return;
    onlySelectedFlag = only;
    requestLayout();
}

void PhonePanel::itemSelectedChanged()
{
    // The selection decides which tiles are shown only in this mode, so otherwise no layout is
    // requested.
    if (onlySelectedFlag)
        requestLayout();
}

void PhonePanel::setTrans2(bool k)
{
    trans2 = k;
    refreshScreen();
    requestLayout();
}

void PhonePanel::setDisplayInput(bool k)
{
    displayInput = k;
    refreshScreen();
    requestLayout();
}

bool PhonePanel::passesGroup(const std::shared_ptr<Phone>& tile) const
{
    if (groupFilter.isEmpty())
        return true;
    // Tiles with an empty group or "----" count as noGroup: the filter "A;noGroup" lets them pass
    // along with the tiles of group A. Names must match whole and in case, so "A" does not admit
    // "AB".
    QString group = tile->getGroup();
    if (group.isEmpty() || group == QLatin1String("----"))
        group = noGroup;
    return groupFilter.split(QLatin1Char(';')).contains(group);
}

bool PhonePanel::passesSearch(const std::shared_ptr<Phone>& tile) const
{
    // An empty text passes every tile; otherwise it must occur in the id or the name in the same
    // case: "ab" finds "xab1" but not "AB1".
    return searchText.isEmpty() || tile->getId().contains(searchText, Qt::CaseSensitive) ||
           tile->getName().contains(searchText, Qt::CaseSensitive);
}
