// The grid's input: direct operation of one tile with mouse, wheel and keys,
// and the view's own events.
#include "phoneview/grid/PhonePanel.h"

#include "foundation/Options.h"
#include "phoneview/input/HeldKeys.h"
#include "phoneview/input/KeyTables.h"
#include "phoneview/render/QYUVOpenGLWidget.h"
#include "phoneview/tile/Phone.h"

#include <QGraphicsProxyWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QtMath>

namespace {

// Qt destroys the original event after its handler, so an event kept for later must be a copy. The
// type is passed in so that a double click can be replayed as press and release.
std::unique_ptr<QMouseEvent> copyMouseEvent(QEvent::Type type, const QMouseEvent* event)
{
    return std::make_unique<QMouseEvent>(type, event->localPos(), event->windowPos(), event->screenPos(),
                                         event->button(), event->buttons(), event->modifiers());
}

} // namespace

// ---- direct operation

std::shared_ptr<Phone> PhonePanel::tileOf(QGraphicsItem* item) const
{
    if (!item)
        return nullptr;
    // A hit can land on a tile's child, such as its video item; one step up reaches the tile.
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
    // The point goes from view to scene to video item, so scrolling and zoom drop out. At zoom 2,
    // unscrolled, view (200, 100) is scene (100, 50); with the video at scene (40, 20) the result
    // is (60, 30). A point off the video gives coordinates outside it.
    return tile->videoItem()->mapFromScene(mapToScene(viewPos)).toPoint();
}

void PhonePanel::endDirectControl()
{
    // Releases kept back belong to the tile that had the presses.
    if (heldKeys)
        heldKeys->reset();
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
    if (previous && previous != tile) {
        previous->setIsDirectControl(false);
        if (heldKeys)
            heldKeys->reset();
    }
    directTile = tile;
    tile->setIsDirectControl(true);
    fanOut(ControlMouse, [event, point](Phone& other) { other.mousePressEvent(event->button(), point); });
    return true;
}

bool PhonePanel::directRelease(QMouseEvent* event)
{
    const std::shared_ptr<Phone> pressed = pressedTile.lock();
    const std::shared_ptr<Phone> direct = directTile.lock();
    // Cleared before the checks, so no way out of here leaves a press open, even when the tile
    // refuses the release.
    pressedTile.reset();
    if (!pressed || !direct)
        return false;
    const QPoint point = videoPoint(pressed, event->pos());
    if (!direct->mouseReleaseEvent(event->button(), point))
        return false;
    fanOut(ControlMouse, [event, point](Phone& other) { other.mouseReleaseEvent(event->button(), point); });
    return true;
}

bool PhonePanel::directKey(QKeyEvent* event, bool press)
{
    const std::shared_ptr<Phone> direct = directTile.lock();
    if (!directOp || !direct)
        return false;
    if (!heldKeys)
        // A held key is one press for the phones, however the server repeats it.
        heldKeys = new HeldKeys([this](QKeyEvent* e, bool down) { sendDirectKey(e, down); }, this);
    if (press)
        heldKeys->press(event);
    else
        heldKeys->release(event);
    return true;
}

void PhonePanel::sendDirectKey(QKeyEvent* event, bool press)
{
    const std::shared_ptr<Phone> direct = directTile.lock();
    if (!direct)
        return;
    const int qtKey = event->key();
    const int code = gridKeyCode(qtKey);
    const bool digit = qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9;
    if (code != 0 && !digit) {
        const quint32 type = press ? Phone::KeyDown : Phone::KeyUp;
        const quint16 modifiers = keyModifierBits(event->modifiers());
        const quint8 repeat = event->isAutoRepeat() ? 1 : 0;
        const int scanCode = int(event->nativeScanCode());
        direct->msg_key(type, code, scanCode, modifiers, repeat);
        fanOut(ControlKey, [=](Phone& other) { other.msg_key(type, code, scanCode, modifiers, repeat); });
    } else if (press) {
        const QByteArray text = event->text().toUtf8();
        if (!text.isEmpty()) {
            direct->control_char(text.constData());
            fanOut(ControlKey, [&text](Phone& other) { other.control_char(text.constData()); });
        }
    }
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
    // The selection before the drag, which mouseMoveEvent combines with the rubber band for Ctrl
    // and Shift. The stored pointers serve only as lookup keys there, since an item may be gone by
    // then.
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
            fanOut(ControlMouse, [this, point](Phone& other) { other.mouseMoveEvent(lastPointer, point); });
            // Advanced only after fanOut, so the other tiles get the same start and end as the
            // direct tile.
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
        // Manhattan distance: (6, 3) gives 9 and still counts as a click, (6, 4) gives 10 and
        // starts the drag.
        if ((event->pos() - pendingPressPos).manhattanLength() < 10)
            return;
        // The move empties pendingPress, which tells mouseReleaseEvent that this is no longer a
        // click. The view receives the press at its original position, so a rubber band starts
        // there.
        const std::unique_ptr<QMouseEvent> press = std::move(pendingPress);
        QGraphicsView::mousePressEvent(press.get());
    }
    if (dragging) {
        moveModifiers = event->modifiers();
        const int y = event->pos().y();
        const int direction = y < 0 ? 1 : y > height() ? 2 : 0;
        // Restarted only on a change of direction; otherwise each move would reset the 10 ms timer
        // and hold up the scrolling.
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
    // Ctrl alone inverts the snapshot state, not the current one, so repeated moves do not flip a
    // tile back and forth: selected before the drag means deselected while the band covers it.
    // Shift alone adds the earlier selection back. Ctrl with Shift matches neither comparison.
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
    // Still pending means the pointer did not move far enough for a drag, so this is a click.
    if (pendingPress) {
        const std::shared_ptr<Phone> tile = tileAt(event->pos());
        if (tile) {
            if (event->button() == Qt::RightButton) {
                // The view never saw this press, so it is not given the release either.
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
            // On empty ground the held press is replayed, so the view gets a matching press and
            // release; clearSelectedSig follows after both.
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
        // Qt sends the second press of a double click as this event, so it is replayed as press
        // and release. The real release that comes later finds pressedTile empty and is not sent
        // to the tile again.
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
                // The tile under the pointer need not be the direct one, so it is passed as the
                // one to leave out, having had the event already.
                fanOut(
                    ControlMouse, [point, delta](Phone& other) { other.wheelEvent(point, delta); },
                    tile.get());
                event->accept();
                return;
            }
        }
    }
    if (event->modifiers() & Qt::ControlModifier) {
        // A notch of 120 gives exponent 1 and factor 1.125, and -120 gives about 0.889, so one
        // notch each way restores the scale.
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
    // Timers of the base classes arrive here too and must be handed on.
    if (event->timerId() != autoScrollTimerId || autoScrollTimerId == 0) {
        QGraphicsView::timerEvent(event);
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    // setValue clamps to the scroll range, so further ticks at either end leave the bar there.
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
