// What the grid sends to several tiles: the heartbeat, the synced control
// lists and the floating tool window, and paste.
#include "phoneview/grid/PhonePanel.h"

#include "foundation/Options.h"
#include "phoneview/tile/Phone.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

// ---- heartbeat

// Kept as it is: besides the beat, the tick hides tiles that were switched off
// or whose device went offline since the last layout.
void PhonePanel::heartbeatTick()
{
    for (const auto& tile : tiles) {
        if (!tile)
            continue;
        if (!tile->getOnOff()) {
            tile->setVisible(false);
        } else if (tile->isCloudPhone()) {
            // Comes before the offline test, so a switched-on cloud phone gets its beat even when
            // offline or filtered out.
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
    // The list holds shared pointers, so its tiles stay alive once the lock is released on return,
    // and fanOut sends without holding tileMutex.
    QMutexLocker locker(&tileMutex);
    list.clear();
    QString excluded;
    // Leaves out the tile the caller serves itself: the floating one for buttons, the direct one
    // otherwise.
    if (button) {
        excluded = floatingTileId;
    } else if (const std::shared_ptr<Phone> direct = directTile.lock()) {
        excluded = direct->getId();
    }
    for (const auto& tile : tiles)
        if (tile && tile->isSelected() && tile->getId() != excluded)
            list.append(tile);
}

void PhonePanel::fanOut(ControlType type, const std::function<void(Phone&)>& send, const Phone* except)
{
    // mouseSync governs mouse input only; keys, pastes and buttons all follow keySync.
    if (!(type == ControlMouse ? mouseSync : keySync))
        return;
    QList<std::shared_ptr<Phone>> list;
    refreshControlPhoneList(type, list, type == ControlButton);
    for (const auto& other : list)
        if (other.get() != except)
            send(*other);
}

void PhonePanel::setFloatingTile(const std::shared_ptr<Phone>& tile)
{
    // The tile must not be null. Id and pointer change together, since updateFloatWindowPos
    // compares the id while the buttons use the pointer.
    floatingTileId = tile->getId();
    floatingTile = tile;
    emit selectedChanged(mapFromScene(tile->sceneBoundingRect().bottomLeft()));
}

void PhonePanel::updateFloatWindowPos(Phone* tile)
{
    // The same tile again emits nothing, so the window is not moved without need.
    if (!tile || tile->getId() == floatingTileId)
        return;
    // Gives null for a tile that no shared pointer owns, which then leaves the floating tile
    // unchanged.
    if (const std::shared_ptr<Phone> shared = tile->weak_from_this().lock())
        setFloatingTile(shared);
}

void PhonePanel::updateFloatWindowPosForce()
{
    const std::shared_ptr<Phone> tile = floatingTile.lock();
    if (!directOp || !tile)
        return;
    // Without this the id would match and updateFloatWindowPos would return before emitting the
    // new position.
    floatingTileId.clear();
    updateFloatWindowPos(tile.get());
}

void PhonePanel::setDiectOP(bool k)
{
    directOp = k;
    // Switching on only sets the flag; switching off also forgets the pressed, direct and floating
    // tiles.
    if (k)
        return;
    floatReposition = true;
    pressedTile.reset();
    // The tile must be told before directTile is reset, as it can't be reached afterwards.
    if (const std::shared_ptr<Phone> direct = directTile.lock())
        direct->setIsDirectControl(false);
    directTile.reset();
    floatingTileId.clear();
    floatingTile.reset();
    // (-1, -1) stands for no tile, where setFloatingTile emits a point in the view.
    emit selectedChanged(QPoint(-1, -1));
}

void PhonePanel::buttonClicked(QString name)
{
    // May be null. Control, Adb and Install act on this tile alone, Paste starts from the direct
    // tile, and unknown names do nothing.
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
    // The floating tile gets the button whatever keySync says; the button list leaves it out, so
    // it isn't sent twice.
    send(tile.get());
    fanOut(ControlButton, [&send](Phone& other) { send(&other); });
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
    // Sent here because the key list excludes the direct tile.
    direct->msg_paste(text);
    pasteList(text);
}

void PhonePanel::pasteList(QString text)
{
    // The tile's own paste message: the phones get the text however their devices are set up.
    fanOut(ControlKey, [&text](Phone& other) { other.msg_paste(text); });
}

void PhonePanel::pasteToTiles(const QString& text)
{
    // Unlike paste(), this goes on without a direct tile: the selected tiles still get the text if
    // keySync is on.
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
            // The shortcut is consumed even with an empty clipboard, so it does not travel on as
            // an ordinary key press.
            return true;
        }
    }
    return QGraphicsView::eventFilter(watched, event);
}
