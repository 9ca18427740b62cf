#include "foundation/widgets/TitleBar.h"

#include "foundation/SharedConstants.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QFont pixelFont(int pixels, int weight)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

TitleBar::TitleBar(QWidget* parent) : QWidget(parent), titleFont(pixelFont(20, 75))
{
    // Without tracking, moves arrive only while a mouse button is down and hovering would go
    // unnoticed.
    setMouseTracking(true);
}

void TitleBar::initControlBtn(const QString& minIcon, const QString& maxIcon, const QString& restoreIcon,
                              const QString& closeIcon, std::function<void()> closeAction)
{
    minButton.state = 0;
    maxButton.state = 0;
    closeButton.state = 0;
    minButton.icon = QPixmap(minIcon);
    maxButton.icon = QPixmap(maxIcon);
    closeButton.icon = QPixmap(closeIcon);
    this->restoreIcon = QPixmap(restoreIcon);
    // Only a broken resource bundle gets here. qFatal ends the process through
    // the log handler instead of unwinding an exception through Qt's code.
    if (minButton.icon.isNull() || maxButton.icon.isNull() || closeButton.icon.isNull() ||
        this->restoreIcon.isNull())
        qFatal("%s", QStringLiteral("无法载入资源文件").toUtf8().constData());

    minButton.action = [this] {
        if (!closeOnly && window)
            window->showMinimized();
    };
    maxButton.action = [this] {
        if (closeOnly || !window)
            return;
        if (window->isMaximized() && !keepMaximized)
            window->showNormal();
        else
            window->showMaximized();
        followWindowState();
    };
    if (closeAction)
        closeButton.action = std::move(closeAction);
    else
        closeButton.action = [this] {
            if (window)
                window->close();
        };

    for (TitleButton* b : {&minButton, &maxButton, &closeButton})
        b->area.setSize(b->icon.size());
    layoutButtons();
    followWindowState();
}

void TitleBar::followWindowState()
{
    // The window manager maximises and restores too, and a window may start
    // maximised: the image shows the window's real state, not the clicks.
    if (window && watched != window) {
        if (watched)
            watched->removeEventFilter(this);
        watched = window;
        window->installEventFilter(this);
    }
    if (windowMaximized() != showsRestore) {
        std::swap(maxButton.icon, restoreIcon);
        showsRestore = !showsRestore;
        update(maxButton.area.toAlignedRect());
    }
}

bool TitleBar::eventFilter(QObject* watchedObject, QEvent* event)
{
    if (watchedObject == window && event->type() == QEvent::WindowStateChange)
        followWindowState();
    return QWidget::eventFilter(watchedObject, event);
}

void TitleBar::layoutButtons()
{
    // Placed from the right edge: in an 800 px bar with 40 px images, close starts at 760,
    // maximise at 720 and minimise at 680.
    const qreal w = width();
    const qreal wC = closeButton.area.width();
    const qreal wM = maxButton.area.width();
    const qreal wN = minButton.area.width();
    closeButton.area.moveTo(w - wC, 0);
    maxButton.area.moveTo(w - wC - wM, 0);
    minButton.area.moveTo(w - wC - wM - wN, 0);
}

bool TitleBar::windowMaximized() const
{
    return window && window->isMaximized();
}

// Returns true when a button takes the event, and the caller must then stop at once, because an
// action may have deleted the bar. A move over a button already hovered returns false, so a drag
// can go on across it.
bool TitleBar::handleButtons(QMouseEvent* event)
{
    const QPointF pos = event->localPos();
    bool changed = false;
    const bool move = event->type() == QEvent::MouseMove;
    const bool leftRelease = event->type() == QEvent::MouseButtonRelease && event->button() == Qt::LeftButton;
    const bool leftPress = event->type() == QEvent::MouseButtonPress && event->button() == Qt::LeftButton;

    if (move || leftRelease) {
        QPointer<TitleBar> alive(this);
        for (TitleButton* b : {&minButton, &maxButton, &closeButton}) {
            if (b->area.contains(pos)) {
                if (leftRelease) {
                    b->state = 0;
                    // Repaint is requested before the action runs, as the bar may not exist
                    // afterwards.
                    update(b->area.toAlignedRect());
                    changed = true;
                    if (b->action)
                        b->action();
                    // An action may take the whole window, bar included, away.
                    if (!alive)
                        return true;
                } else if (b->state != 1) {
                    b->state = 1;
                    update(b->area.toAlignedRect());
                    changed = true;
                }
            } else if (b->state != 0) {
                // Losing the highlight is not counted as taking the event, so the same move can
                // still drag the window.
                b->state = 0;
                update(b->area.toAlignedRect());
            }
        }
    } else if (leftPress) {
        for (TitleButton* b : {&minButton, &maxButton, &closeButton}) {
            if (b->area.contains(pos) && b->state != 2) {
                b->state = 2;
                update(b->area.toAlignedRect());
                changed = true;
            }
        }
    }
    return changed;
}

void TitleBar::mousePressEvent(QMouseEvent* event)
{
    if (handleButtons(event))
        return;
    if (!windowMaximized() && !moveDisabled) {
        // Leaves before the press is recorded, so a right press neither drags nor alters pressPos.
        if (event->button() == Qt::RightButton)
            return;
        lastDragPos = event->globalPos();
        dragging = true;
    }
    // Recorded even when the window cannot be dragged, so click-to-copy works on a maximised or
    // fixed window too.
    pressPos = event->pos();
    pressTime = nowMs();
}

void TitleBar::mouseMoveEvent(QMouseEvent* event)
{
    if (handleButtons(event))
        return;
    const QPoint p = event->pos();
    if (p.x() > 0 && p.x() < width() && p.y() > 0 && p.y() < height())
        lastInsideTime = nowMs();
    else if (nowMs() - lastInsideTime > 1000)
        return; // a fast drag may outrun the bar for up to a second
    if (!dragging || windowMaximized() || !window)
        return;
    const QPoint g = event->globalPos();
    // (0, 0) means no earlier point, so such a move only records one. Otherwise the window shifts
    // by the cursor's step: from (500, 300) to (510, 305) moves it by 10 and 5.
    if (lastDragPos != QPoint(0, 0))
        window->move(window->pos() + (g - lastDragPos));
    lastDragPos = g;
}

void TitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    // After a true result no member may be touched: the button's action may have taken the bar
    // away.
    if (handleButtons(event))
        return;
    if (dragging && !windowMaximized()) {
        lastDragPos = QPoint(0, 0);
        dragging = false;
    }
    // A dragged window travels with the cursor, so the release can have the same bar coordinates
    // as the press; the 200 ms limit helps tell a click from a drag.
    if (event->button() == Qt::LeftButton && event->pos() == pressPos && nowMs() - pressTime < 200 &&
        !copyText.isEmpty())
        QGuiApplication::clipboard()->setText(copyText);
}

void TitleBar::leaveEvent(QEvent* event)
{
    // Once the cursor is outside, no further hover moves arrive to clear a highlight.
    minButton.state = 0;
    maxButton.state = 0;
    closeButton.state = 0;
    update();
    QWidget::leaveEvent(event);
}

void TitleBar::paintEvent(QPaintEvent*)
{
    followWindowState();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.fillRect(rect(), colorPrimary);
    if (mode == 1)
        paintPhoneHeader(painter);
    else
        paintTitle(painter);

    for (const TitleButton* b : {&minButton, &maxButton, &closeButton}) {
        const bool isClose = b == &closeButton;
        if (closeOnly && !isClose)
            continue;
        if (b->state == 1)
            painter.fillRect(b->area, isClose ? colorDanger : colorPrimary.lighter(120));
        else if (b->state == 2)
            painter.fillRect(b->area, isClose ? colorDanger.darker(120) : colorPrimary.lighter(110));
        painter.drawPixmap(b->area, b->icon, QRectF(b->icon.rect()));
    }
}

void TitleBar::paintTitle(QPainter& painter)
{
    painter.setPen(colorWhite);
    painter.setFont(titleFont);
    const int h = height();
    const int f = QFontMetrics(titleFont).height();
    if (headline.isEmpty()) {
        // Drawing at a point puts the text's baseline there: with h 40 and f 24, y is 8 + 24 - 7 =
        // 25.
        painter.drawText(QPoint(40, (h - f) / 2 + f - 7), title);
        return;
    }
    QFont small;
    small.setPixelSize(12);
    const int s = QFontMetrics(small).height();
    // A headline replaces title altogether. With h 60, s 14 and f 24 its baseline is 11 + 24 - 5 =
    // 30, the footnote's is 50 and the side note's 35.
    painter.drawText(QPoint(40, (h - s - f) / 2 + f - 5), headline);
    painter.setFont(small);
    painter.drawText(QPoint(40, h - 10), footnote);
    QFont side;
    side.setPixelSize(16);
    painter.setFont(side);
    painter.drawText(QPoint(150, h / 2 + 5), sideNote);
}

void TitleBar::paintPhoneHeader(QPainter& painter)
{
    const int w = width();
    const int h = height();
    QFont font = pixelFont(14, 75);
    painter.setFont(font);
    painter.setPen(colorWhite);
    const QFontMetrics metrics(font);
    const int d = metrics.horizontalAdvance(QLatin1Char('0'));
    const int t = metrics.height();

    // Wide enough for three digits: with d 8 and t 16 the badge is 29 by 21 px.
    const QRect badge(5, 3, 3 * d + 5, t + 5);
    painter.fillRect(badge, colorBadge);
    bool ok = false;
    int index = indexText.toInt(&ok, 10);
    if (!ok)
        index = 0;
    // Pads to three digits with zeros: 7 becomes "007", 1234 stays whole, and a text that is no
    // number shows "000".
    painter.drawText(badge, Qt::AlignCenter, QStringLiteral("%1").arg(index, 3, 10, QLatin1Char('0')));

    font.setPixelSize(12);
    painter.setFont(font);
    // The width leaves 200 px of the bar out of the title's share; the height is the badge's, so
    // both centre on one line.
    const QRect titleRect(badge.x() + badge.width() + 4, 3, w - 200, t + 5);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);

    font.setPixelSize(10);
    font.setWeight(50);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const int badgeBottom = badge.y() + badge.height();
    // Shares the title's right edge and ends 1 px above the bar's bottom: with the badge ending at
    // 24, it starts at 26 and is h - 27 high.
    const QRect infoRect(2, badgeBottom + 2, titleRect.x() + titleRect.width() - 2, h - badgeBottom - 3);
    // One multi-argument arg(): a "%" inside a value is never read as a marker.
    const QString info = QStringLiteral("分辨率:%2 FPS:%3 剩余时间:%1 ").arg(remainingTime, resolution, fps);
    painter.drawText(infoRect, Qt::AlignLeft | Qt::AlignVCenter, info);
}

void TitleBar::resizeEvent(QResizeEvent* event)
{
    // The buttons hang on the right edge, so their areas must move before the next paint or hit
    // test.
    layoutButtons();
    update();
    QWidget::resizeEvent(event);
}
