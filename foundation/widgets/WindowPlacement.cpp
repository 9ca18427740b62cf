/*
 * Chooses a screen area for a rectangle and shifts rectangles to fit it. The widget functions read
 * global rectangles and screen areas, pass them through areaFor() and keepInside(), and move the
 * window to the result. beside() builds on freeColumn(), which walks outward from the anchor past
 * occupied rectangles; it first looks for an arrangement where nothing overlaps, and only then
 * settles for one that may overlap. Edges are QRect's inclusive ones, where right() is left() +
 * width() - 1, so neighbouring columns differ by one pixel.
 */
#include "foundation/widgets/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <climits>

namespace WindowPlacement {

namespace {

// Widened to 64 bits before multiplying, since the product of two int sides can exceed an int.
qint64 overlap(const QRect& a, const QRect& b)
{
    const QRect i = a.intersected(b);
    return i.isEmpty() ? 0 : qint64(i.width()) * i.height();
}

// Squared distance from the point to the nearest pixel of the area, 0 inside it. Squares are
// enough for comparing and need no root. For an area ending at (1919, 1079) and the point (1922,
// 1083), dx is 3 and dy is 4, giving 25.
qint64 distance(const QRect& area, const QPoint& p)
{
    const int dx = p.x() < area.left()    ? area.left() - p.x()
                   : p.x() > area.right() ? p.x() - area.right()
                                          : 0;
    const int dy = p.y() < area.top()      ? area.top() - p.y()
                   : p.y() > area.bottom() ? p.y() - area.bottom()
                                           : 0;
    return qint64(dx) * dx + qint64(dy) * dy;
}

bool hits(const QRect& r, const QList<QRect>& others)
{
    return std::any_of(others.begin(), others.end(), [&r](const QRect& o) { return r.intersects(o); });
}

} // namespace

QRect areaFor(const QRect& window, const QList<QRect>& areas)
{
    if (areas.isEmpty())
        return window;
    const QPoint centre = window.center();
    for (const QRect& a : areas)
        if (a.contains(centre))
            return a;
    QRect best = areas.first();
    qint64 bestOverlap = 0;
    // The strict comparison keeps the earlier area on a tie, so the order of `areas` decides
    // between equal overlaps; the distance loop below works the same way.
    for (const QRect& a : areas)
        if (overlap(window, a) > bestOverlap) {
            bestOverlap = overlap(window, a);
            best = a;
        }
    if (bestOverlap > 0)
        return best;
    qint64 nearest = LLONG_MAX;
    for (const QRect& a : areas)
        if (distance(a, centre) < nearest) {
            nearest = distance(a, centre);
            best = a;
        }
    return best;
}

QRect keepInside(const QRect& window, const QRect& area)
{
    QRect r = window;
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    // Left and top are corrected last so that they win when the window is larger than the area. A
    // window 2000 wide at x 100 in an area spanning 0 to 1919 is first pulled to x -80 by the
    // right edge, then set to 0 here.
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

namespace {

QRect column(const Panel& panel, int x, const QRect& area)
{
    QRect r(QPoint(x, panel.top), panel.size);
    // Only its height is clamped: a column is tried where it stands.
    r.moveTop(keepInside(r, area).top());
    return r;
}

// The first column on one side of the anchor, outward, where the panel hits
// nothing in `occupied`; false when that side has none.
bool freeColumn(const QRect& anchor, const Panel& panel, const QRect& area, const QList<QRect>& occupied,
                bool left, QRect& found)
{
    const int w = panel.size.width();
    if (!left) {
        // The panel's last pixel column is x + w - 1. With the anchor's right() at 299 and a width
        // of 200, the first try covers 300 to 499, so the area must reach at least 499.
        for (int x = anchor.right() + 1; x + w - 1 <= area.right();) {
            const QRect r = column(panel, x, area);
            if (!hits(r, occupied)) {
                found = r;
                return true;
            }
            // Jumps straight past the furthest blocker instead of testing every pixel: one whose
            // right() is 549 moves the next try to 550. Starting from x + 1 guarantees progress,
            // so the loop ends.
            int next = x + 1;
            for (const QRect& o : occupied)
                if (r.intersects(o))
                    next = std::max(next, o.right() + 1);
            x = next;
        }
        return false;
    }
    // Mirror of the right-hand walk: the first try ends one pixel before the anchor, and each jump
    // puts the panel's right edge just before the blocker that reaches furthest left.
    for (int x = anchor.left() - w; x >= area.left();) {
        const QRect r = column(panel, x, area);
        if (!hits(r, occupied)) {
            found = r;
            return true;
        }
        int next = x - 1;
        for (const QRect& o : occupied)
            if (r.intersects(o))
                next = std::min(next, o.left() - w);
        x = next;
    }
    return false;
}

} // namespace

QList<QRect> beside(const QRect& anchor, const QList<Panel>& panels, const QRect& area,
                    const QList<QRect>& taken)
{
    // Each panel goes right or left of the anchor. Of the choices that hide
    // nothing, the one with the fewest panels on the left wins, the earlier
    // panels keeping the right; a handful of panels makes this cheap.
    const int n = int(panels.size());
    // Every subset is tried, at most 256 for eight panels; a longer list goes directly to the
    // fallback below.
    if (n > 0 && n <= 8) {
        QList<int> masks;
        for (int m = 0; m < (1 << n); ++m)
            masks << m;
        // Bit k set means panel k goes left. Among masks with equally many bits the larger comes
        // first, which sends the later panels left: for three panels the order is 0, 4, 2, 1, 6,
        // 5, 3, 7.
        std::stable_sort(masks.begin(), masks.end(), [](int a, int b) {
            const int ca = __builtin_popcount(unsigned(a));
            const int cb = __builtin_popcount(unsigned(b));
            return ca != cb ? ca < cb : a > b;
        });
        for (int mask : masks) {
            QList<QRect> occupied = taken;
            occupied << anchor;
            QList<QRect> placed;
            bool fits = true;
            // A panel without a column ends this mask. The null rectangle then appended does no
            // harm, because both lists are dropped with the mask.
            for (int k = 0; k < n && fits; ++k) {
                QRect r;
                fits = freeColumn(anchor, panels.at(k), area, occupied, mask & (1 << k), r);
                placed << r;
                occupied << r;
            }
            if (fits)
                return placed;
        }
    }
    // No room for all: each takes the first free column, right then left, or
    // else the side with room, and stays whole on the screen.
    QList<QRect> placed;
    QList<QRect> occupied = taken;
    occupied << anchor;
    for (const Panel& panel : panels) {
        QRect chosen;
        if (!freeColumn(anchor, panel, area, occupied, false, chosen) &&
            !freeColumn(anchor, panel, area, occupied, true, chosen)) {
            // The same room test as freeColumn's first step, but ignoring `occupied`, so a panel
            // placed here may cover another one. With room on neither side the right is taken, and
            // keepInside() then shifts the panel back, over the anchor if need be.
            const bool rightRoom = anchor.right() + panel.size.width() <= area.right();
            const bool leftRoom = anchor.left() - panel.size.width() >= area.left();
            chosen = column(panel,
                            rightRoom || !leftRoom ? anchor.right() + 1 : anchor.left() - panel.size.width(),
                            area);
        }
        chosen = keepInside(chosen, area);
        placed << chosen;
        occupied << chosen;
    }
    return placed;
}

QList<QRect> screenAreas()
{
    QList<QRect> areas;
    // The available geometry leaves out space the desktop reserves, such as task bars.
    for (const QScreen* screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
}

QRect screenAreaFor(const QRect& globalRect)
{
    return areaFor(globalRect, screenAreas());
}

QRect globalRect(const QWidget* widget)
{
    // For a window pos() is already global and is the same point that move() sets; for a child it
    // is relative to the parent, so the origin has to be mapped.
    if (widget->isWindow())
        return QRect(widget->pos(), widget->size());
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

void keepOnScreen(QWidget* window)
{
    const QRect r = globalRect(window);
    const QRect inside = keepInside(r, screenAreaFor(r));
    if (inside.topLeft() != r.topLeft())
        window->move(inside.topLeft());
}

void centreOver(QWidget* window, const QRect& over)
{
    QRect r(QPoint(0, 0), window->size());
    r.moveCenter(over.center());
    // The screen is picked by `over`, not by where the window stands now, so the window follows
    // its owner to another screen.
    window->move(keepInside(r, screenAreaFor(over)).topLeft());
}

void standAbove(QWidget* dialog, QWidget* asker)
{
    QWidget* owner = asker ? asker->window() : nullptr;
    if (!dialog || !owner || owner == dialog)
        return;
    Qt::WindowFlags flags = dialog->windowFlags();
    // A plain window is never marked transient on X11; a dialog is.
    if ((flags & Qt::WindowType_Mask) == Qt::Window)
        flags = (flags & ~Qt::WindowType_Mask) | Qt::Dialog;
    // Changing the flags of a visible widget hides it, hence the write only when they differ and
    // the dialog is hidden.
    flags.setFlag(Qt::WindowStaysOnTopHint, owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    if (flags != dialog->windowFlags() && !dialog->isVisible())
        dialog->setWindowFlags(flags);
    // Forces the native window into being, since windowHandle() is null before that. It comes
    // after the flag change, which may recreate the native window.
    dialog->winId();
    if (QWindow* handle = dialog->windowHandle())
        handle->setTransientParent(owner->windowHandle());
}

} // namespace WindowPlacement
