#include "phoneview/grid/PhonePanel.h"

#include "control/ControlRender.h"
#include "foundation/Options.h"
#include "foundation/SharedConstants.h"
#include "phoneview/tile/Phone.h"
#include "phoneview/render/QYUVOpenGLWidget.h"
#include "phoneview/stream/SWPhone.h"
#include "phoneview/tile/SharedControlPool.h"
#include "swplay/SWRuntime.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsProxyWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QtMath>

#include <algorithm>
#include <atomic>

namespace {

const QString noGroup = QStringLiteral("noGroup");

// Linux input key codes of the keys the direct path sends by code.
struct KeyRow {
    int qtKey;
    int code;
};
const KeyRow keyRows[] = {
    {Qt::Key_Space, 57},  {Qt::Key_Escape, 1},   {Qt::Key_Tab, 15},   {Qt::Key_Backspace, 14},
    {Qt::Key_Return, 28}, {Qt::Key_Delete, 111}, {Qt::Key_Enter, 96}, {Qt::Key_Insert, 110},
    {Qt::Key_Pause, 119}, {Qt::Key_Print, 99},   {Qt::Key_Left, 105}, {Qt::Key_Up, 103},
    {Qt::Key_Right, 106}, {Qt::Key_Down, 108},   {Qt::Key_Shift, 42},
};
// KEY_1 .. KEY_9, KEY_0 and KEY_A .. KEY_Z, which follow the keyboard's rows.
const int digitCodes[10] = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10};
const int letterCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

std::unique_ptr<QMouseEvent> copyMouseEvent(QEvent::Type type, const QMouseEvent* event)
{
    return std::make_unique<QMouseEvent>(type, event->localPos(), event->windowPos(), event->screenPos(),
                                         event->button(), event->buttons(), event->modifiers());
}

} // namespace

PhonePanel::PhonePanel(QWidget* parent)
    : QGraphicsView(parent), layoutTimer(new QTimer(this)), heartbeatTimer(new QTimer(this))
{
    layoutTimer->setSingleShot(true);
    scene.setStickyFocus(true);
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
        for (int i = tiles.size() - 1; i >= 0; --i) {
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
    QString group = tile->getGroup();
    if (group.isEmpty() || group == QLatin1String("----"))
        group = noGroup;
    return groupFilter.split(QLatin1Char(';')).contains(group);
}

bool PhonePanel::passesSearch(const std::shared_ptr<Phone>& tile) const
{
    return searchText.isEmpty() || tile->getId().contains(searchText, Qt::CaseSensitive) ||
           tile->getName().contains(searchText, Qt::CaseSensitive);
}

// ---- layout

void PhonePanel::requestLayout()
{
    QMutexLocker locker(&layoutTimerMutex);
    if (layoutPending)
        layoutTimer->stop();
    layoutTimer->start(100);
    layoutPending = true;
}

void PhonePanel::layoutPhones()
{
    {
        QMutexLocker locker(&layoutTimerMutex);
        layoutTimer->stop();
        layoutPending = false;
    }

    if (sortType == 2)
        std::stable_sort(tiles.begin(), tiles.end(), [](const auto& a, const auto& b) {
            return a && b && a->getExpireTime() > b->getExpireTime();
        });
    else if (sortType == 1)
        std::stable_sort(tiles.begin(), tiles.end(), [](const auto& a, const auto& b) {
            return a && b && a->getExpireTime() < b->getExpireTime();
        });
    else
        std::stable_sort(tiles.begin(), tiles.end(), [](const auto& a, const auto& b) {
            return a && b && a->getOrder() < b->getOrder();
        });

    const bool refresh = refreshAll;
    refreshAll = false;

    const int available = width() - 10;
    QRectF rect(0, 0, smallTileBaseWidth * (scaleValue + 100) / 100,
                smallTileBaseHeight * (scaleValue + 100) / 100);
    if (horizonFlag)
        rect = QRectF(0, 0, rect.height() - 18, rect.width() + 18);
    const int cell = int(rect.width() + 2);
    // Narrower than one cell: one column, never a division by zero.
    columns = cell > 0 ? std::max(1, available / cell) : 1;
    const int spacing = columns == 1 ? 0 : std::max(0, (available - columns * cell) / (columns - 1));

    qreal x = 0;
    int row = 0;
    qreal rowStep = 0;
    qreal tallest = 0;
    qreal right = 0;
    qreal bottom = 0;
    int shown = 0;
    int placed = 0;
    for (const auto& tile : tiles) {
        if (!tile)
            continue;
        tile->setTrans2(trans2);
        tile->setDisplayInput(displayInput);
        if (!tile->getOnOff() || tile->getDevOffline()) {
            tile->setVisible(false);
            continue;
        }
        if (refresh)
            tile->refreshScreen();
        const bool filtered = !passesGroup(tile) || (vipFilter != 0 && vipFilter != tile->getVipType()) ||
                              (statusFilter != 0 && statusFilter != tile->getStatus()) ||
                              !passesSearch(tile) || (onlySelectedFlag && !tile->isSelected());
        if (filtered) {
            tile->setVisible(false);
            // Hidden tiles stream at the size they would have.
            tile->applyStreamPreset(scaleValue);
            continue;
        }
        tile->setVisible(true);
        ++shown;
        if (!tile->isInControl() && refresh)
            tile->setClockwise(clockwiseValue);
        tile->setTileRect(rect);
        const QRectF bounds = tile->boundingRect();
        tallest = std::max(tallest, bounds.height());
        tile->setPos(x, row * rowStep);
        right = std::max(right, x + bounds.width());
        bottom = std::max(bottom, row * rowStep + bounds.height());
        tile->applyStreamPreset(scaleValue);
        x += bounds.width() + spacing;
        ++placed;
        if (placed % columns == 0) {
            ++row;
            rowStep = tallest + 10;
            tallest = 0;
            x = 0;
        }
    }
    // The scene ends where the tiles end, so removed rows leave nothing to scroll to.
    scene.setSceneRect(QRectF(0, 0, std::max(right, 1.0), std::max(bottom, 1.0)));

    viewport()->update();
    emit displayCorver(shown == 0);
    emit ViewItemsCountChanged();
    if (floatReposition) {
        floatReposition = false;
        updateFloatWindowPosForce();
    }
}

// ---- heartbeat

void PhonePanel::heartbeatTick()
{
    for (const auto& tile : tiles) {
        if (!tile)
            continue;
        if (!tile->getOnOff()) {
            tile->setVisible(false);
        } else if (tile->isCloudPhone()) {
            tile->msg_heart();
        } else if (tile->getDevOffline()) {
            tile->setVisible(false);
        } else if (passesGroup(tile) && passesSearch(tile) && (!onlySelectedFlag || tile->isSelected())) {
            tile->msg_heart();
        }
    }
}

// ---- control lists and the floating tool window

void PhonePanel::refreshControlPhoneList(ControlType, QList<std::shared_ptr<Phone>>& list, bool button)
{
    QMutexLocker locker(&tileMutex);
    list.clear();
    QString excluded;
    if (button) {
        excluded = floatingTileId;
    } else if (const std::shared_ptr<Phone> direct = directTile.lock()) {
        excluded = direct->getId();
    }
    for (const auto& tile : tiles)
        if (tile && tile->isSelected() && tile->getId() != excluded)
            list.append(tile);
}

QList<std::shared_ptr<Phone>> PhonePanel::syncTargets(ControlType type, bool button)
{
    QList<std::shared_ptr<Phone>> list;
    refreshControlPhoneList(type, list, button);
    return list;
}

void PhonePanel::setFloatingTile(const std::shared_ptr<Phone>& tile)
{
    floatingTileId = tile->getId();
    floatingTile = tile;
    emit selectedChanged(mapFromScene(tile->sceneBoundingRect().bottomLeft()));
}

void PhonePanel::updateFloatWindowPos(Phone* tile)
{
    if (!tile || tile->getId() == floatingTileId)
        return;
    if (const std::shared_ptr<Phone> shared = tile->weak_from_this().lock())
        setFloatingTile(shared);
}

void PhonePanel::updateFloatWindowPosForce()
{
    const std::shared_ptr<Phone> tile = floatingTile.lock();
    if (!directOp || !tile)
        return;
    floatingTileId.clear();
    updateFloatWindowPos(tile.get());
}

void PhonePanel::setDiectOP(bool k)
{
    directOp = k;
    if (k)
        return;
    floatReposition = true;
    pressedTile.reset();
    if (const std::shared_ptr<Phone> direct = directTile.lock())
        direct->setIsDirectControl(false);
    directTile.reset();
    floatingTileId.clear();
    floatingTile.reset();
    emit selectedChanged(QPoint(-1, -1));
}

void PhonePanel::buttonClicked(QString name)
{
    const std::shared_ptr<Phone> tile = floatingTile.lock();
    if (name == QLatin1String("Home") || name == QLatin1String("Return") || name == QLatin1String("Task")) {
        msg_Home_Return_Task(name);
    } else if (name == QLatin1String("Control")) {
        if (tile)
            tile->handOver();
    } else if (name == QLatin1String("Paste")) {
        paste();
    } else if (name == QLatin1String("Adb")) {
        if (tile)
            emit adbshell(tile->getId());
    } else if (name == QLatin1String("Install")) {
        if (tile)
            emit installAPK(tile->getId());
    }
}

void PhonePanel::msg_Home_Return_Task(QString name)
{
    const std::shared_ptr<Phone> tile = floatingTile.lock();
    if (!directOp || !tile)
        return;
    auto send = [&name](Phone* phone) {
        if (name == QLatin1String("Home"))
            phone->msg_Home();
        else if (name == QLatin1String("Return"))
            phone->msg_Return();
        else if (name == QLatin1String("Task"))
            phone->msg_Task();
    };
    send(tile.get());
    if (keySync)
        for (const auto& other : syncTargets(ControlButton, true))
            send(other.get());
}

// ---- paste

void PhonePanel::paste()
{
    if (!directOp)
        return;
    const QString text = QApplication::clipboard()->text();
    const std::shared_ptr<Phone> direct = directTile.lock();
    if (text.isEmpty() || !direct)
        return;
    direct->msg_paste(text);
    pasteList(text);
}

void PhonePanel::pasteList(QString text)
{
    if (!keySync)
        return;
    // The tile's own paste message: the phones get the text however their devices are set up.
    for (const auto& other : syncTargets(ControlKey))
        other->msg_paste(text);
}

void PhonePanel::pasteToTiles(const QString& text)
{
    if (const std::shared_ptr<Phone> direct = directTile.lock())
        direct->msg_paste(text);
    pasteList(text);
}

bool PhonePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::KeyPress && directOp && !directTile.expired()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste)) {
            const QString text = QApplication::clipboard()->text();
            if (!text.isEmpty())
                pasteToTiles(text);
            return true;
        }
    }
    return QGraphicsView::eventFilter(watched, event);
}

// ---- direct operation

std::shared_ptr<Phone> PhonePanel::tileOf(QGraphicsItem* item) const
{
    if (!item)
        return nullptr;
    if (item->parentItem())
        item = item->parentItem();
    for (const auto& tile : tiles)
        if (tile && static_cast<QGraphicsItem*>(tile.get()) == item)
            return tile;
    return nullptr;
}

std::shared_ptr<Phone> PhonePanel::tileAt(const QPoint& viewPos) const
{
    return tileOf(itemAt(viewPos));
}

std::shared_ptr<Phone> PhonePanel::videoTileAt(const QPoint& viewPos) const
{
    QGraphicsItem* item = itemAt(viewPos);
    const std::shared_ptr<Phone> tile = tileOf(item);
    if (!tile || !item || item != tile->videoItem())
        return nullptr;
    return tile;
}

QPoint PhonePanel::videoPoint(const std::shared_ptr<Phone>& tile, const QPoint& viewPos) const
{
    return tile->videoItem()->mapFromScene(mapToScene(viewPos)).toPoint();
}

void PhonePanel::endDirectControl()
{
    pressedTile.reset();
    if (const std::shared_ptr<Phone> direct = directTile.lock())
        direct->setIsDirectControl(false);
    if (!floatingTileId.isEmpty()) {
        floatingTileId.clear();
        emit selectedChanged(QPoint(-1, -1));
    }
    directTile.reset();
}

bool PhonePanel::directPress(QMouseEvent* event)
{
    const std::shared_ptr<Phone> tile = tileAt(event->pos());
    if (!tile) {
        endDirectControl();
        return false;
    }
    if (videoTileAt(event->pos()) != tile) {
        // The tile's frame: the tool window moves there, the press selects as usual.
        if (tile->getId() != floatingTileId)
            setFloatingTile(tile);
        return false;
    }
    updateFloatWindowPos(tile.get());
    pressedTile = tile;
    const QPoint point = videoPoint(tile, event->pos());
    if (!tile->mousePressEvent(event->button(), point)) {
        endDirectControl();
        return false;
    }
    lastPointer = point;
    const std::shared_ptr<Phone> previous = directTile.lock();
    if (previous && previous != tile)
        previous->setIsDirectControl(false);
    directTile = tile;
    tile->setIsDirectControl(true);
    if (mouseSync)
        for (const auto& other : syncTargets(ControlMouse))
            other->mousePressEvent(event->button(), point);
    return true;
}

bool PhonePanel::directRelease(QMouseEvent* event)
{
    const std::shared_ptr<Phone> pressed = pressedTile.lock();
    const std::shared_ptr<Phone> direct = directTile.lock();
    pressedTile.reset();
    if (!pressed || !direct)
        return false;
    const QPoint point = videoPoint(pressed, event->pos());
    if (!direct->mouseReleaseEvent(event->button(), point))
        return false;
    if (mouseSync)
        for (const auto& other : syncTargets(ControlMouse))
            other->mouseReleaseEvent(event->button(), point);
    return true;
}

int PhonePanel::keyCode(int qtKey)
{
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return digitCodes[qtKey - Qt::Key_0];
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return letterCodes[qtKey - Qt::Key_A];
    for (const KeyRow& row : keyRows)
        if (row.qtKey == qtKey)
            return row.code;
    return 0;
}

quint16 PhonePanel::modifierBits(Qt::KeyboardModifiers modifiers)
{
    quint16 bits = 0x1000;
    if (modifiers & Qt::ShiftModifier)
        bits |= 0x0003;
    if (modifiers & Qt::ControlModifier)
        bits |= 0x00C0;
    if (modifiers & Qt::AltModifier)
        bits |= 0x0300;
    if (modifiers & Qt::MetaModifier)
        bits |= 0x0C00;
    return bits;
}

bool PhonePanel::directKey(QKeyEvent* event, bool press)
{
    const std::shared_ptr<Phone> direct = directTile.lock();
    if (!directOp || !direct)
        return false;
    const QList<std::shared_ptr<Phone>> others =
        keySync ? syncTargets(ControlKey) : QList<std::shared_ptr<Phone>>();
    const int qtKey = event->key();
    const int code = keyCode(qtKey);
    const bool digit = qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9;
    if (code != 0 && !digit) {
        const quint32 type = press ? Phone::KeyDown : Phone::KeyUp;
        const quint16 modifiers = modifierBits(event->modifiers());
        const quint8 repeat = event->isAutoRepeat() ? 1 : 0;
        const int scanCode = int(event->nativeScanCode());
        direct->msg_key(type, code, scanCode, modifiers, repeat);
        for (const auto& other : others)
            other->msg_key(type, code, scanCode, modifiers, repeat);
    } else if (press) {
        const QByteArray text = event->text().toUtf8();
        if (!text.isEmpty()) {
            direct->control_char(text.constData());
            for (const auto& other : others)
                other->control_char(text.constData());
        }
    }
    return true;
}

// ---- view events

void PhonePanel::mousePressEvent(QMouseEvent* event)
{
    if (directOp && directPress(event)) {
        event->accept();
        return;
    }
    if (onlySelectedFlag)
        return;
    dragging = true;
    selectionSnapshot.clear();
    for (QGraphicsItem* item : items())
        selectionSnapshot.insert(item, item->isSelected());
    const std::shared_ptr<Phone> tile = tileAt(event->pos());
    pressTileId = tile ? tile->getId() : QString();
    // Held back until the pointer moves far enough to make it a drag.
    pendingPress = copyMouseEvent(QEvent::MouseButtonPress, event);
    pendingPressPos = event->pos();
}

void PhonePanel::mouseMoveEvent(QMouseEvent* event)
{
    emit MouseMoveSig(event->pos());
    if (directOp && !pressedTile.expired() && !directTile.expired()) {
        const std::shared_ptr<Phone> pressed = pressedTile.lock();
        const std::shared_ptr<Phone> direct = directTile.lock();
        const QPointF point = videoPoint(pressed, event->pos());
        if (direct->mouseMoveEvent(lastPointer, point)) {
            if (mouseSync)
                for (const auto& other : syncTargets(ControlMouse))
                    other->mouseMoveEvent(lastPointer, point);
            lastPointer = point;
            event->accept();
            return;
        }
        lastPointer = point;
    }
    if (onlySelectedFlag) {
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    if (pendingPress) {
        if ((event->pos() - pendingPressPos).manhattanLength() < 10)
            return;
        const std::unique_ptr<QMouseEvent> press = std::move(pendingPress);
        QGraphicsView::mousePressEvent(press.get());
    }
    if (dragging) {
        moveModifiers = event->modifiers();
        const int y = event->pos().y();
        const int direction = y < 0 ? 1 : y > height() ? 2 : 0;
        if (direction != autoScrollDirection) {
            autoScrollDirection = direction;
            if (autoScrollTimerId != 0)
                killTimer(autoScrollTimerId);
            autoScrollTimerId = direction != 0 ? startTimer(10, Qt::CoarseTimer) : 0;
        }
    }
    QGraphicsView::mouseMoveEvent(event);
    if (!dragging)
        return;
    if (moveModifiers == Qt::ControlModifier) {
        const QRect band = rubberBandRect();
        if (!band.isNull())
            for (QGraphicsItem* item : scene.items(mapToScene(band), Qt::IntersectsItemShape))
                if (selectionSnapshot.contains(item))
                    item->setSelected(!selectionSnapshot.value(item));
    } else if (moveModifiers == Qt::ShiftModifier) {
        // Only items still in the scene: the snapshot may name removed ones.
        for (QGraphicsItem* item : scene.items())
            if (selectionSnapshot.value(item, false))
                item->setSelected(true);
    }
}

void PhonePanel::stopAutoScroll()
{
    if (autoScrollTimerId != 0)
        killTimer(autoScrollTimerId);
    autoScrollTimerId = 0;
    autoScrollDirection = 0;
}

void PhonePanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (directOp) {
        if (directRelease(event)) {
            event->accept();
            return;
        }
    }
    if (onlySelectedFlag)
        return;
    bool clickedEmpty = false;
    if (pendingPress) {
        const std::shared_ptr<Phone> tile = tileAt(event->pos());
        if (tile) {
            if (event->button() == Qt::RightButton) {
                pendingPress.reset();
                dragging = false;
                stopAutoScroll();
                moveModifiers = Qt::NoModifier;
                emit pRightClicked(tile.get(), true);
                return;
            }
            if (!pressTileId.isEmpty() && tile->getId() == pressTileId)
                tile->setSelected(!tile->isSelected());
            pendingPress.reset();
        } else {
            const std::unique_ptr<QMouseEvent> press = std::move(pendingPress);
            QGraphicsView::mousePressEvent(press.get());
            clickedEmpty = true;
        }
    }
    dragging = false;
    stopAutoScroll();
    moveModifiers = Qt::NoModifier;
    QGraphicsView::mouseReleaseEvent(event);
    if (clickedEmpty)
        emit clearSelectedSig();
}

void PhonePanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    const std::shared_ptr<Phone> tile = tileAt(event->pos());
    if (!tile || event->button() != Qt::LeftButton) {
        QGraphicsView::mouseDoubleClickEvent(event);
        return;
    }
    if (directOp) {
        const std::unique_ptr<QMouseEvent> press = copyMouseEvent(QEvent::MouseButtonPress, event);
        const std::unique_ptr<QMouseEvent> release = copyMouseEvent(QEvent::MouseButtonRelease, event);
        mousePressEvent(press.get());
        mouseReleaseEvent(release.get());
    } else {
        tile->handOver();
        if (keepSelected) {
            tile->pSetSelected(true);
            emit tile->selectedChanged(true);
        }
    }
    // Not handed on to the scene: the tile would take the same double click a second time.
    event->accept();
}

void PhonePanel::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    const QPoint pos = event->position().toPoint();
    if (directOp) {
        if (const std::shared_ptr<Phone> tile = videoTileAt(pos)) {
            const QPoint point = videoPoint(tile, pos);
            if (tile->wheelEvent(point, delta)) {
                if (mouseSync)
                    for (const auto& other : syncTargets(ControlMouse))
                        if (other != tile)
                            other->wheelEvent(point, delta);
                event->accept();
                return;
            }
        }
    }
    if (event->modifiers() & Qt::ControlModifier) {
        const qreal factor = qPow(1.125, delta / 8.0 / 15.0);
        scale(factor, factor);
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

void PhonePanel::wheelEventSlot(QWheelEvent* event)
{
    QGraphicsView::wheelEvent(event);
}

void PhonePanel::keyPressEvent(QKeyEvent* event)
{
    if (directKey(event, true)) {
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void PhonePanel::keyReleaseEvent(QKeyEvent* event)
{
    if (directKey(event, false)) {
        event->accept();
        return;
    }
    QGraphicsView::keyReleaseEvent(event);
}

void PhonePanel::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != autoScrollTimerId || autoScrollTimerId == 0) {
        QGraphicsView::timerEvent(event);
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + (autoScrollDirection == 1 ? -5 : 5));
    emit ViewItemsCountChanged();
}

void PhonePanel::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    requestLayout();
    floatReposition = true;
}

bool PhonePanel::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest)
        return true;
    return QGraphicsView::viewportEvent(event);
}
