/*
 * Shows the rows in a scene of its own and turns mouse input into clicks, rubber-band selection
 * and automatic scrolling. A press is stored, not forwarded: a move of 10 pixels replays it to the
 * base view as the start of a drag, while a release before that is treated as a click. The
 * selection at the press is kept, so Ctrl and Shift drags can combine it with the band. Rows must
 * leave the scene before it is cleared or destroyed, because a scene deletes its items.
 */
#include "phoneview/list/PGraphicsView.h"

#include "device/records/PItemData.h"

#include <QGraphicsEllipseItem>
#include <QScrollBar>
#include <QTimerEvent>

#include "phoneview/list/PListItem.h"

namespace {
// Qt's event is gone once its handler returns, so a press to be replayed later needs its own copy.
std::unique_ptr<QMouseEvent> copyOf(const QMouseEvent* e)
{
    return std::make_unique<QMouseEvent>(e->type(), e->localPos(), e->windowPos(), e->screenPos(),
                                         e->button(), e->buttons(), e->modifiers(), e->source());
}
} // namespace

PGraphicsView::PGraphicsView(QWidget* parent) : PGraphicsView(QSize(300, 400), parent) {}

PGraphicsView::PGraphicsView(const QSize& size, QWidget* parent) : QGraphicsView(parent)
{
    scene.setStickyFocus(true);
    setScene(&scene);
    // Moves also arrive with no button down, which is why mouseMoveEvent checks pressed before it
    // scrolls.
    setMouseTracking(true);
    setDragMode(QGraphicsView::RubberBandDrag);
    setRubberBandSelectionMode(Qt::IntersectsItemShape);
    setTransform(QTransform());
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setViewportMargins(0, 30, 0, 0);
    setRenderHints(renderHints() | QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    show();
    setFixedSize(size);
    fixedWidth = size.width();
    fixedHeight = size.height();
    addMarkers();
}

PGraphicsView::~PGraphicsView()
{
    // scene is a member and is destroyed after this body; rows still in it would be deleted there
    // and again by their shared pointers.
    if (scrollTimerId)
        killTimer(scrollTimerId);
    // The scene deletes what it still holds; rows belong to their shared pointers.
    releaseRows();
}

bool PGraphicsView::isRow(const QGraphicsItem* item)
{
    // An item without a record holds an invalid variant, whose type does not match; null gives
    // false too.
    return item && item->data(PItemDataRole).userType() == qMetaTypeId<PItemData>();
}

QSize PGraphicsView::sizeHint() const
{
    return QSize(fixedWidth, fixedHeight);
}

void PGraphicsView::addMarkers()
{
    const QPen pen(Qt::white);
    const QBrush brush(Qt::white, Qt::SolidPattern);
    auto* top = new QGraphicsEllipseItem(-2.5, -2.5, 5, 5);
    top->setPen(pen);
    top->setBrush(brush);
    scene.addItem(top);
    bottomMarker = new QGraphicsEllipseItem(100, 100, 5, 5);
    bottomMarker->setPen(pen);
    bottomMarker->setBrush(brush);
    scene.addItem(bottomMarker);
}

void PGraphicsView::updateBottomMarker()
{
    int lowest = 100;
    for (QGraphicsItem* item : items()) {
        const QRectF r = item->boundingRect();
        // Compares bounding rects, not pos(), because a row keeps its place inside its rect. The
        // width test leaves out the markers, which are 5 wide.
        if (r.width() > 100 && r.top() > lowest)
            lowest = int(r.top());
    }
    if (bottomMarker)
        bottomMarker->setPos(220, qMax(lowest - 50, fixedHeight - 150));
}

void PGraphicsView::addItem(QGraphicsItem* item)
{
    scene.addItem(item);
    updateBottomMarker();
}

void PGraphicsView::removeItem(QGraphicsItem* item)
{
    // Only an item of this scene is taken out, and it then belongs to the caller. Null is
    // accepted.
    if (item && item->scene() == &scene)
        scene.removeItem(item);
    updateBottomMarker();
}

void PGraphicsView::releaseRows()
{
    // items() returns a list of its own, so removing during the loop is fine. A child row leaves
    // together with its parent.
    for (QGraphicsItem* item : scene.items()) {
        if (isRow(item) && !item->parentItem())
            scene.removeItem(item);
    }
}

void PGraphicsView::clear()
{
    // Rows leave the scene without being deleted; their owners still hold them.
    releaseRows();
    // The keys are raw pointers to items that are about to go.
    pressSelection.clear();
    scene.clear();
    // scene.clear() has deleted the marker; addMarkers sets a new one before updateBottomMarker
    // uses it.
    bottomMarker = nullptr;
    addMarkers();
    updateBottomMarker();
}

void PGraphicsView::clearSelected()
{
    for (QGraphicsItem* item : items()) {
        // For a child item the parent is deselected, not the child.
        QGraphicsItem* target = item->parentItem() ? item->parentItem() : item;
        target->setSelected(false);
    }
}

void PGraphicsView::setWidth(int width)
{
    fixedWidth = width;
    setFixedSize(fixedWidth, fixedHeight);
}

void PGraphicsView::setHeight(int height)
{
    fixedHeight = height;
    setFixedSize(fixedWidth, fixedHeight);
}

void PGraphicsView::setScrollDirection(int direction)
{
    // Called on every move of a drag; returning here keeps the running timer from being restarted
    // each time.
    if (direction == scrollDirection)
        return;
    scrollDirection = direction;
    // One timer at most: a jump from above to below must not add a second one.
    if (scrollTimerId) {
        killTimer(scrollTimerId);
        scrollTimerId = 0;
    }
    if (direction != 0)
        scrollTimerId = startTimer(10, Qt::CoarseTimer);
}

void PGraphicsView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != scrollTimerId) {
        QGraphicsView::timerEvent(event);
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    // The bar clamps to its own range, so the ends need no check.
    if (scrollDirection == 1)
        bar->setValue(bar->value() - 5);
    else if (scrollDirection == 2)
        bar->setValue(bar->value() + 5);
}

void PGraphicsView::mousePressEvent(QMouseEvent* event)
{
    pressed = true;
    pressSelection.clear();
    // Recorded before anything can change the selection; the modifier drags below compare against
    // this state.
    for (QGraphicsItem* item : scene.items(Qt::DescendingOrder))
        pressSelection.insert(item, item->isSelected());
    pendingPress = copyOf(event);
    pressPos = event->pos();
}

void PGraphicsView::mouseMoveEvent(QMouseEvent* event)
{
    if (pendingPress) {
        // Counts both axes: 6 across and 3 down is still a click, 6 and 4 starts the drag.
        if ((event->pos() - pressPos).manhattanLength() < 10)
            return;
        // Replayed at the original position, so the band starts where the button went down.
        QGraphicsView::mousePressEvent(pendingPress.get());
        pendingPress.reset();
    }
    if (pressed) {
        dragModifiers = event->modifiers();
        const int y = event->pos().y();
        setScrollDirection(y < 0 ? 1 : (y > fixedHeight ? 2 : 0));
    }
    QGraphicsView::mouseMoveEvent(event);

    if (dragModifiers == Qt::ControlModifier) {
        const QRectF band = mapToScene(rubberBandRect()).boundingRect();
        // Inverts the state at the press, not the current one; otherwise an item would flip on
        // each move. It runs after the base view, which has just applied its own band selection.
        for (QGraphicsItem* item : scene.items(band, Qt::IntersectsItemShape, Qt::DescendingOrder))
            item->setSelected(!pressSelection.value(item, false));
    } else if (dragModifiers == Qt::ShiftModifier) {
        // Walks the scene, not the map: an item deleted since the press is no longer in it.
        for (QGraphicsItem* item : scene.items(Qt::DescendingOrder)) {
            // Adds the old selection back to what the band selected.
            if (pressSelection.value(item, false))
                item->setSelected(true);
        }
    }
}

void PGraphicsView::mouseReleaseEvent(QMouseEvent* event)
{
    bool emitClear = false;
    // Still set means the pointer never moved far enough, so this is a click.
    if (pendingPress) {
        QGraphicsItem* item = itemAt(event->pos());
        bool handled = false;
        if (item && event->button() == Qt::RightButton) {
            // Dropped before the signal, so that moves handled while a slot runs, for instance in
            // a menu's event loop, can't start a drag.
            pendingPress.reset();
            emit pRightClicked(item, false);
            handled = true;
        } else if (auto* row = isRow(item) ? dynamic_cast<PListItem*>(item) : nullptr) {
            // clicked() expects a point relative to the row's corner. It returns false outside the
            // check box, and the click then toggles the row's selection.
            const QPoint p = (mapToScene(event->pos()) - row->rowPos()).toPoint();
            handled = row->clicked(p);
            if (!handled)
                item->setSelected(!item->isSelected());
        } else if (item) {
            item->setSelected(!item->isSelected());
        } else {
            // On empty ground the base view gets the whole click, press and release; the signal
            // follows once both are done.
            QGraphicsView::mousePressEvent(pendingPress.get());
            emitClear = true;
        }
        pendingPress.reset();
        if (handled) {
            // The base view never saw this press; end the pressed state all the same.
            pressed = false;
            setScrollDirection(0);
            dragModifiers = Qt::NoModifier;
            return;
        }
    }
    pressed = false;
    setScrollDirection(0);
    dragModifiers = Qt::NoModifier;
    QGraphicsView::mouseReleaseEvent(event);
    if (emitClear)
        emit clearSelectedSig();
}
