/*
 * Keeps the time of the last permitted render per tile id and refuses another until the interval
 * has passed. Changes of tile count or budget end in recompute, which derives the interval that
 * isAllowRender reads.
 */
#include "phoneview/grid/FpsDeal.h"

#include "phoneview/grid/PhonePanel.h"

#include <QMutexLocker>

#include <algorithm>

FpsDeal* FpsDeal::instance()
{
    static FpsDeal deal;
    return &deal;
}

bool FpsDeal::isAllowRender(QString id)
{
    return isAllowRender(id, QDateTime::currentDateTime());
}

bool FpsDeal::isAllowRender(const QString& id, const QDateTime& now)
{
    QMutexLocker locker(&mutex);
    const auto it = lastRender.constFind(id);
    if (intervalMs > 0 && it != lastRender.constEnd()) {
        const int elapsed = int(it.value().msecsTo(now));
        // A negative elapsed time, after the clock was set back, allows the render instead of
        // stalling the tile until the clock catches up.
        if (elapsed >= 0 && elapsed < intervalMs)
            return false;
    }
    lastRender.insert(id, now);
    return true;
}

void FpsDeal::ViewItemsChanged()
{
    QMutexLocker locker(&mutex);
    auto* panel = qobject_cast<PhonePanel*>(sender());
    if (!panel)
        return;
    shown = panel->getViewItemsCount();
    recompute();
}

void FpsDeal::setShownTiles(int count)
{
    QMutexLocker locker(&mutex);
    shown = count;
    recompute();
}

void FpsDeal::min_p_changed(int p)
{
    QMutexLocker locker(&mutex);
    // An index past either end of the table takes its nearest entry.
    budgetValue = budgetTable[std::clamp(p, 0, 3)];
    recompute();
}

// Callers already hold the non-recursive mutex, so locking it here would deadlock.
void FpsDeal::recompute()
{
    if (shown <= 0) {
        intervalMs = 100;
        return;
    }
    // 400 over 12 tiles gives 33 renders each and 30 ms; 401 tiles give 0, hence no limit.
    const int share = budgetValue / shown;
    // No budget yet, or more tiles than renders: no limit rather than a division by zero.
    intervalMs = share > 0 ? int(1000.0 / share) : 0;
}

int FpsDeal::interval() const
{
    QMutexLocker locker(&mutex);
    return intervalMs;
}

int FpsDeal::budget() const
{
    QMutexLocker locker(&mutex);
    return budgetValue;
}

int FpsDeal::shownTiles() const
{
    QMutexLocker locker(&mutex);
    return shown;
}
