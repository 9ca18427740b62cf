// The grid's layout: where each tile goes for the scale and the view's width.
#include "phoneview/grid/PhonePanel.h"

#include "foundation/Options.h"
#include "phoneview/render/QYUVOpenGLWidget.h"
#include "phoneview/stream/SWPhone.h"
#include "phoneview/tile/Phone.h"

#include <QTimer>

#include <algorithm>

void PhonePanel::requestLayout()
{
    QMutexLocker locker(&layoutTimerMutex);
    // A new request restarts the 100 ms, so a burst of calls ends in one timeout after the last of
    // them.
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

    // 2 puts the latest expiry first, 1 the earliest, and other values use the tile's own order.
    // The sort is stable and in place, so equal tiles keep the order of the previous layout.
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
    // scaleValue is a percentage on top of 100: 0 gives the base size, 50 one and a half times it.
    QRectF rect(0, 0, smallTileBaseWidth * (scaleValue + 100) / 100,
                smallTileBaseHeight * (scaleValue + 100) / 100);
    // 18 units of the height do not turn with the picture: 120 by 258 becomes 240 by 138.
    if (horizonFlag)
        rect = QRectF(0, 0, rect.height() - 18, rect.width() + 18);
    const int cell = int(rect.width() + 2);
    // Narrower than one cell: one column, never a division by zero.
    columns = cell > 0 ? std::max(1, available / cell) : 1;
    // Leftover width goes between the columns: 1040 available with cells of 200 gives 5 columns
    // and (1040 - 1000) / 4 = 10. A single column has no gap to divide by.
    const int spacing = columns == 1 ? 0 : std::max(0, (available - columns * cell) / (columns - 1));

    qreal x = 0;
    int row = 0;
    qreal rowStep = 0;
    qreal tallest = 0;
    // With no tile placed, right and bottom stay 0 and the scene rect becomes 1 by 1. A null rect
    // would make the scene follow its items' bounds instead.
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
        // A vip or status filter of 0 lets every tile through.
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
        // Measured after setTileRect, since the step to the next tile and row comes from these
        // bounds.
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
            // One step serves all rows because the tiles share one rect: with bounds 300 high it
            // is 310, and row 2 starts at 620.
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
    // Done last, as the float window is placed from the tile's final scene position.
    if (floatReposition) {
        floatReposition = false;
        updateFloatWindowPosForce();
    }
}
