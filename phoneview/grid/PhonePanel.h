#pragma once
// The grid of live phone tiles: a view over its own scene that keeps the
// ordered tile list, lays the shown tiles out in rows, filters, sorts and
// zooms them, gives each tile the stream preset of its size, routes direct
// input (pointer, wheel, keys, paste) to the tile under the pointer and, in
// sync mode, to every selected tile, and beats the streams' heartbeat.
// GUI thread only. tileMutex guards the tile list for the operations other
// subsystems call (add, remove, lookups, counts, control lists); layoutPhones
// and the heartbeat walk (and the layout sorts) the list without it, which
// holds because every writer of the list runs on the GUI thread too. addPhone
// lays out only after releasing the mutex (the layout's signals reach code
// that counts the tiles). layoutTimerMutex guards the layout-pending flag.
// Lock order: registry, render-rate limiter, tileMutex.
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

class ControlRender;
class HeldKeys;
class Phone;
class QMouseEvent;
class QTimer;

class PhonePanel : public QGraphicsView {
    Q_OBJECT

public:
    // What a control-list refresh is for; the list does not depend on it.
    enum ControlType { ControlKey, ControlMouse, ControlButton };
    Q_ENUM(ControlType)

    explicit PhonePanel(QWidget* parent = nullptr);
    ~PhonePanel() override;

    // The main control window's render side; the main window writes it before the first tile.
    ControlRender* mainRender = nullptr;

    std::shared_ptr<Phone> addPhone(const QString& id, int order, const QString& name, const QString& group,
                                    const QRectF& rect);
    // order and name are accepted for the registry's calls; only the id is compared.
    void removePhone(const QString& id, int order = -1, const QString& name = QString());
    bool hasPhone(const QString& id);
    std::shared_ptr<Phone> findPhone(const QString& id, const QString& name = QString());
    QList<std::shared_ptr<Phone>> selectedPhones();
    // The tiles in display order (a copy, under the tile-list mutex).
    QList<std::shared_ptr<Phone>> phones();

    void setGroupFilter(const QString& filter);
    void setSearchText(const QString& text);
    void setTileScale(int scale);
    int tileScale() const { return scaleValue; }
    int columnCount() const { return columns; }

    // Coalesces layout requests into one layout 100 ms after the last.
    void requestLayout();
    void layoutPhones();
    void heartbeatTick();

    Q_INVOKABLE void refreshControlPhoneList(PhonePanel::ControlType type,
                                             QList<std::shared_ptr<Phone>>& list, bool button = false);
    Q_INVOKABLE void updateFloatWindowPos(Phone* tile);

    // The tile the floating tool window belongs to and the tile of the last direct press.
    std::shared_ptr<Phone> floatingPhone() const { return floatingTile.lock(); }
    std::shared_ptr<Phone> directPhone() const { return directTile.lock(); }

signals:
    void horizonChanged(bool horizon);
    void pRightClicked(QGraphicsItem* item, bool table);
    void displayCorver(bool display);
    void ViewItemsCountChanged();
    void clearSelectedSig();
    void selectedChanged(QPoint pos);
    void installAPK(QString devid);
    void adbshell(QString devid);
    void MouseMoveSig(QPoint pos);

public slots:
    void setStatus(int status);
    void clearSelected();
    void setHorizon(bool horizon);
    bool horizon() const { return horizonFlag; }
    void setKeepSelected(bool k) { keepSelected = k; }
    void setTrans2(bool k);
    void setDisplayInput(bool k);
    void setDiectOP(bool k);
    void setControlMouse(bool k) { mouseSync = k; }
    void setControlKey(bool k) { keySync = k; }
    bool keepsSelected() const { return keepSelected; }
    bool isTrans2() const { return trans2; }
    bool displaysInput() const { return displayInput; }
    bool isDirectOp() const { return directOp; }
    bool controlMouse() const { return mouseSync; }
    bool controlKey() const { return keySync; }
    void setOnlySelected(bool onlySelected);
    bool onlySelected() const { return onlySelectedFlag; }
    void itemSelectedChanged();
    int getViewItemsCount();
    void setClockwise(int clockwise);
    int clockwise() const { return clockwiseValue; }
    void refreshScreen() { refreshAll = true; }
    void paste();
    void msg_Home_Return_Task(QString name);
    void pasteList(QString text);
    void buttonClicked(QString name);
    // The view's own wheel handling (scroll, zoom), for callers that bypass the direct path.
    void wheelEventSlot(QWheelEvent* event);
    void updateFloatWindowPosForce();
    void setSortType(int sortType);
    void setFilterVipType(int filterVipType);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // The tile of an item of the scene (the item itself or its parent), null for none.
    std::shared_ptr<Phone> tileOf(QGraphicsItem* item) const;
    std::shared_ptr<Phone> tileAt(const QPoint& viewPos) const;
    // The tile whose video child lies under the point, null for none.
    std::shared_ptr<Phone> videoTileAt(const QPoint& viewPos) const;
    QPoint videoPoint(const std::shared_ptr<Phone>& tile, const QPoint& viewPos) const;
    bool passesGroup(const std::shared_ptr<Phone>& tile) const;
    bool passesSearch(const std::shared_ptr<Phone>& tile) const;
    // Hands one synced input to every other selected tile when the sync flag of
    // its type is on (mouse sync for ControlMouse, key sync for keys and
    // buttons); the targets are those of refreshControlPhoneList.
    void fanOut(ControlType type, const std::function<void(Phone&)>& send, const Phone* except = nullptr);
    void setFloatingTile(const std::shared_ptr<Phone>& tile);
    void endDirectControl();
    bool directPress(QMouseEvent* event);
    bool directRelease(QMouseEvent* event);
    bool directKey(QKeyEvent* event, bool press);
    // What the direct tile (and, with key sync, the others) get of a key:
    // one press and one release per physical press (heldKeys).
    void sendDirectKey(QKeyEvent* event, bool press);
    void pasteToTiles(const QString& text);
    void stopAutoScroll();

    int clockwiseValue = 0;
    int columns = 5;
    QGraphicsScene scene;
    QList<std::shared_ptr<Phone>> tiles;
    QMutex tileMutex;
    QString groupFilter;
    QString searchText;
    int scaleValue = 0;
    bool horizonFlag = false;
    bool keepSelected = false;
    bool trans2 = false;
    bool onlySelectedFlag = false;
    bool directOp = false;
    bool mouseSync = false;
    bool keySync = false;
    bool displayInput = false;
    QTimer* layoutTimer;
    QTimer* heartbeatTimer;
    bool layoutPending = false;
    QMutex layoutTimerMutex;
    int sortType = 0;
    int vipFilter = 0;
    int statusFilter = 0;
    bool refreshAll = false;
    bool floatReposition = false;

    // Direct operation and selection. Tiles are held weakly: a tile removed
    // from the grid while it is pressed or floating is simply forgotten.
    std::weak_ptr<Phone> floatingTile;
    QString floatingTileId;
    std::weak_ptr<Phone> directTile;
    HeldKeys* heldKeys = nullptr;     // a child, made with the first direct key
    std::weak_ptr<Phone> pressedTile; // its video child is under a direct press
    QPointF lastPointer;
    std::unique_ptr<QMouseEvent> pendingPress;
    QPoint pendingPressPos;
    QString pressTileId;
    bool dragging = false;
    Qt::KeyboardModifiers moveModifiers;
    int autoScrollDirection = 0;
    int autoScrollTimerId = 0;
    QHash<QGraphicsItem*, bool> selectionSnapshot;
};
