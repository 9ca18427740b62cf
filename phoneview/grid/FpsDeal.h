#pragma once
// Process-wide render-rate limiter for the small tiles: spreads a frame budget
// over the tiles in view and answers per tile whether a render is due. Lives
// on the GUI thread; mutex guards every member, whichever thread calls. Lock
// order: this mutex before the grid's tile-list mutex (ViewItemsChanged holds
// it while it counts the grid's tiles).
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>

class FpsDeal : public QObject {
    Q_OBJECT

public:
    static FpsDeal* instance();

    // Renders per second for all tiles in view, by tile-quality option index.
    static constexpr int budgetTable[4] = {400, 400, 400, 400};

    // The decision at a given time; the slot asks with the current time.
    bool isAllowRender(const QString& id, const QDateTime& now);
    // Minimum milliseconds between two renders of one tile; 0 means no limit.
    int interval() const;
    int budget() const;
    int shownTiles() const;
    // Sets the count of tiles in view and recomputes, as ViewItemsChanged does with the grid's count.
    void setShownTiles(int count);

public slots:
    bool isAllowRender(QString id);
    void ViewItemsChanged();
    void min_p_changed(int p);

private:
    FpsDeal() = default;
    void recompute();

    int shown = 0;
    int budgetValue = 0;
    int intervalMs = 100;
    QHash<QString, QDateTime> lastRender;
    mutable QMutex mutex;
};
