#pragma once
// Where windows go on the screen: every window or panel placed beside another
// (side panels, the paste window, the GPS picker, per-phone windows, the
// control window itself) is kept whole inside the available area of the
// screen it belongs to; a panel with no room on the right of its window goes
// to the left, and panels open together stand side by side while there is
// room. The rectangle functions are pure; the widget functions read the
// screens from QGuiApplication. GUI thread only.
#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

namespace WindowPlacement {

// The area (of `areas`, the screens' available geometries) that a window at
// `window` belongs to: the one holding its centre, else the one it overlaps
// most, else the one nearest to it. An empty list gives `window` itself.
QRect areaFor(const QRect& window, const QList<QRect>& areas);

// `window` moved (never resized) so that it lies whole inside `area`; one
// larger than the area keeps its top-left corner at the area's.
QRect keepInside(const QRect& window, const QRect& area);

// One panel to place beside a window: its size and the top it asks for.
struct Panel {
    QSize size;
    int top = 0;
};

// Places `panels`, in order, beside `anchor` within `area`: each goes in the
// first column, right of the anchor first and then left of it, where it
// overlaps neither the anchor nor a panel placed before it (nor `taken`);
// when no column has room it stays in the first column on the right, or on
// the left when the right has no room at all. Every result is kept inside
// `area`.
QList<QRect> beside(const QRect& anchor, const QList<Panel>& panels, const QRect& area,
                    const QList<QRect>& taken = {});

// The available geometries of the screens, in QGuiApplication's order.
QList<QRect> screenAreas();
// The available area of the screen that the global rectangle belongs to.
QRect screenAreaFor(const QRect& globalRect);
// A widget's rectangle in global coordinates (a child's too).
QRect globalRect(const QWidget* widget);
// Moves a top-level window whole into the screen it belongs to.
void keepOnScreen(QWidget* window);
// Moves a top-level window so that it is centred on `over` (global), kept on screen.
void centreOver(QWidget* window, const QRect& over);

// Makes a dialog or box about to be shown stand above the window that asked
// for it: transient for that window and stay-on-top when it is. Call while
// the dialog is hidden.
void standAbove(QWidget* dialog, QWidget* asker);

} // namespace WindowPlacement
