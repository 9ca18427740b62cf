#pragma once
// Graphics view of the device list: owns its scene, keeps two invisible
// markers that fix the scene's extent, and selects by click or rubber band.
// A press reaches the base view only once the pointer has moved 10 pixels,
// so a plain click never starts a rubber band. GUI thread only.
// Items that carry a record under PItemDataRole are rows, owned by their
// shared pointers: the view only shows them and never deletes them.
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHash>
#include <QMouseEvent>
#include <QPoint>

#include <memory>

class QGraphicsEllipseItem;

class PGraphicsView : public QGraphicsView {
    Q_OBJECT

public:
    PGraphicsView(const QSize& size, QWidget* parent);
    explicit PGraphicsView(QWidget* parent);
    ~PGraphicsView() override;

    int getWidth() const { return fixedWidth; }
    int getHeight() const { return fixedHeight; }
    QSize sizeHint() const override;

    // Whether an item is a row rather than a marker.
    static bool isRow(const QGraphicsItem* item);

signals:
    void pRightClicked(QGraphicsItem* item, bool table);
    void clearSelectedSig();

public slots:
    void addItem(QGraphicsItem* item);
    void clear();
    void removeItem(QGraphicsItem* item);
    void setWidth(int width);
    void clearSelected();
    void setHeight(int height);

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    QGraphicsScene scene;

private:
    void addMarkers();
    void updateBottomMarker();
    void setScrollDirection(int direction);
    // Takes the rows out of the scene so that only their owners delete them.
    void releaseRows();

    int fixedWidth = 300;
    int fixedHeight = 400;
    bool pressed = false;
    // 0 none, 1 up, 2 down.
    int scrollDirection = 0;
    int scrollTimerId = 0;
    QHash<QGraphicsItem*, bool> pressSelection;
    Qt::KeyboardModifiers dragModifiers;
    std::unique_ptr<QMouseEvent> pendingPress;
    QPoint pressPos;
    QGraphicsEllipseItem* bottomMarker = nullptr;
};
