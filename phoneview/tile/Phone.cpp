#include "phoneview/tile/Phone.h"

#include "foundation/SharedConstants.h"
#include "foundation/widgets/TextFit.h"
#include "phoneview/render/QYUVOpenGLWidget.h"
#include "phoneview/stream/SWPhone.h"
#include "phoneview/tile/SerialTasks.h"
#include "phoneview/tile/SharedControlPool.h"

#include <QFontMetrics>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionGraphicsItem>
#include <QTextOption>
#include <QThread>
#include <QtDebug>
#include <QtMath>

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>

namespace {

const QColor tileWhite(255, 255, 255);

QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

// The header's height for the application's font (as buildLabelPixmaps draws it).
qreal headerHeight()
{
    // 10 / 3 is integer division and gives 3, so a font height of 16 makes a header of 22.
    // buildLabelPixmaps repeats this sum, and the two must stay equal or the view is resized after
    // its first showing.
    return 10 / 3 + QFontMetrics(QGuiApplication::font()).height() + 3;
}

// Where the video view sits in a tile of that size: below the header, inside the frame.
QRect pictureAreaOf(const QRectF& tile, qreal header)
{
    // A 200 x 400 tile with a header of 22 gives a view at (3, 22) of 192 x 375.
    return QRect(3, int(header), int(tile.width() - 8), int(tile.height() - header - 3));
}

// The order badge and the name beside it, in the header of a tile at that place.
QRectF badgeAreaOf(const QRectF& tile, const QFontMetrics& metrics)
{
    const int d = metrics.horizontalAdvance(QLatin1Char('0'));
    return QRectF(tile.x() + 5, tile.y() + 2, 5 * d, metrics.height());
}

QRectF nameAreaOf(const QRectF& tile, const QFontMetrics& metrics)
{
    const QRectF badge = badgeAreaOf(tile, metrics);
    return QRectF(badge.right() + 5, badge.y(), tile.x() + tile.width() - badge.right() - 5, badge.height());
}

} // namespace

QRectF Phone::labelNameArea(const QRectF& tileRect)
{
    return nameAreaOf(tileRect, QFontMetrics(QGuiApplication::font()));
}

QString Phone::labelText(const QString& name, const QRectF& tileRect)
{
    const QFontMetrics metrics(QGuiApplication::font());
    return fitText(name, metrics, int(nameAreaOf(tileRect, metrics).width()));
}

Phone::Phone(int order, const QString& id, const QString& name, const QString& group, const QRectF& rect,
             QGraphicsItem* parent)
    : QObject(nullptr), QGraphicsItem(parent), id(id), ctx(std::make_shared<PhoneCtx>()), order(order),
      group(group), controlTasks(std::make_shared<SerialTasks>(sharedControlPool()))
{
    view = new QYUVOpenGLWidget(nullptr);
    // Sized before the proxy embeds and so shows it: shown at Qt's default
    // size first, it made a first frame buffer of 640 x 480 whose memory
    // stayed with the tile (about 1.8 MB of each).
    view->setViewSize(pictureAreaOf(rect, headerHeight()).size());
    // The proxy is a child item of the tile and takes ownership of the view, so neither is deleted
    // by hand.
    proxy = new QGraphicsProxyWidget(this, Qt::WindowFlags());
    proxy->setWidget(view);
    view->setPhoneId(id);

    setFlags(ItemIsSelectable);
    setAcceptHoverEvents(true);

    ctx->name = name;
    ctx->tileRect = rect;

    avFrame = av_frame_alloc();
    if (!avFrame) {
        qWarning() << "Failed to allocate AVFrame"
                   << "\n";
        return;
    }
    // Comes last because it reads the name and rectangle stored in ctx and positions the proxy.
    buildLabelPixmaps();
}

Phone::~Phone()
{
    {
        // stopScrcpy runs under the state mutex here. The block ends before the stream is stopped,
        // so the lock is not held while the library shuts down or the thread is awaited.
        std::lock_guard<std::mutex> lock(ctx->state->mutex);
        stopScrcpy();
    }
    if (stream)
        stream->stopPlay();
    if (streamThread) {
        streamThread->quit();
        // Blocks until the thread has finished, so it no longer runs when the members go.
        streamThread->wait();
    }
    av_frame_free(&avFrame);
}

// ---- item: looks and painting

QRectF Phone::boundingRect() const
{
    return itemRect;
}

QPainterPath Phone::shape() const
{
    QPainterPath path;
    path.addRect(itemRect);
    return path;
}

void Phone::buildLabelPixmaps()
{
    const QString name = ctx->name;
    QMutexLocker locker(&tileMutex);
    prepareGeometryChange();
    itemRect = ctx->tileRect;

    const qreal w = itemRect.width();
    const qreal h = itemRect.height();
    const int r = 3;
    const QFontMetrics metrics(QGuiApplication::font());
    const int lh = metrics.height();
    const QRectF frame(0, 0, w - 3, h - 1);
    const QRectF header(itemRect.x(), itemRect.y(), w, 10 / 3 + lh + 3);
    const QRectF badge = badgeAreaOf(header, metrics);
    const QRectF nameArea = nameAreaOf(header, metrics);
    // A name wider than its place keeps the digits that tell phones apart.
    const QString shownName = fitText(name, metrics, int(nameArea.width()));
    const QRect picture = pictureAreaOf(itemRect, header.height());
    const QString number = QStringLiteral(" %1 ").arg(order, 3, 10, QLatin1Char('0'));

    struct Style {
        QColor header, badge, number, name;
        QColor fill; // invalid: the frame is not filled
        QPen outline;
        const char* overlay;
    };
    const Style styles[LookCount] = {
        {colorWhite, colorPrimary, tileWhite, colorPrimary, QColor(), QPen(withAlpha(colorInfo, 80)),
         nullptr},
        {colorWhite, colorPrimary, tileWhite, colorPrimary, withAlpha(colorPrimary, 30), QPen(colorPrimary),
         nullptr},
        {colorPrimary, colorWhite, colorPrimary, tileWhite, withAlpha(colorInfo, 30),
         QPen(colorPrimary, r + 2), nullptr},
        {colorBadge, colorWhite, colorBadge, tileWhite, QColor(), QPen(colorBadge, 5),
         ":/resource/control.png"},
        {colorPurple, colorWhite, colorPurple, tileWhite, QColor(), QPen(colorPurple, 5),
         ":/resource/disconnect.png"},
    };

    const QSize pixmapSize(qCeil(w), qCeil(h));
    for (int look = 0; look < LookCount; ++look) {
        const Style& s = styles[look];
        auto pixmap = std::make_shared<QPixmap>(pixmapSize);
        pixmap->fill(Qt::transparent);
        QPainter p(pixmap.get());
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (s.fill.isValid()) {
            p.setPen(Qt::NoPen);
            p.setBrush(s.fill);
            p.drawRoundedRect(frame, r, r);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(s.header);
        p.drawRoundedRect(header, r, r);
        p.setBrush(s.badge);
        p.drawRoundedRect(badge, r, r);
        p.setPen(s.number);
        p.drawText(badge, number, QTextOption());
        p.setPen(s.name);
        p.drawText(nameArea, shownName, QTextOption());
        if (s.overlay)
            p.drawPixmap(picture, QPixmap(QString::fromLatin1(s.overlay)));
        p.setPen(s.outline);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(frame, r, r);
        p.end();
        labelPixmaps[look] = pixmap;
    }

    if (view) {
        view->setViewSize(picture.size());
        proxy->setPos(picture.topLeft());
    }
}

void Phone::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);

    const bool s = option->state & QStyle::State_Selected;
    // Selection changes are noticed here, by comparing the scene's state with the last one
    // painted. Under control this is skipped, since the branch below forces the selection on.
    if (s != selected && !ctx->isInControl()) {
        selected = s;
        emit selectedChanged(selected);
    }
    Look look;
    // Lost wins over control, control over selection, and selection over hover.
    if (ctx->isDisconnected()) {
        look = LookLost;
    } else if (ctx->isInControl() || controlRender) {
        // A phone under control stays selected whatever the scene says.
        if (!s || !selected) {
            setSelected(true);
            selected = true;
            emit selectedChanged(true);
        }
        look = LookControl;
    } else {
        look = s ? LookSelected : hovered ? LookHovered : LookNormal;
    }
    // A look has no pixmap until buildLabelPixmaps has run, which the constructor skips when the
    // frame allocation fails.
    if (labelPixmaps[look])
        painter->drawPixmap(0, 0, *labelPixmaps[look]);

    if (!ctx->isInControl() && processBarVisible) {
        const QRectF& rect = ctx->tileRect;
        const int w = int(rect.width() - 8);
        // For a width of 192, a value of 50 fills 96, and 150 gives 288, which is cut to 192. The
        // inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
        const int filled = std::clamp(w * processBarValue / 100, 0, std::max(w, 0));
        const int y = int(rect.height() - 5);
        painter->fillRect(4, y, w, 5, colorWhite);
        painter->fillRect(4, y, filled, 5, colorPrimary);
    }
    painter->restore();
}

// Only the size is compared: a rectangle that merely moved is ignored and ctx keeps the old one.
void Phone::setTileRect(const QRectF& rect)
{
    if (rect.width() == ctx->tileRect.width() && rect.height() == ctx->tileRect.height())
        return;
    ctx->tileRect = rect;
    buildLabelPixmaps();
}

void Phone::pSetName(QString name)
{
    ctx->name = name;
    // The name is part of the pixmaps, so a repaint alone would still show the old one.
    buildLabelPixmaps();
    update();
}

void Phone::pSetOrder(QString text)
{
    // Text that is not a decimal number gives order 0, shown as 000.
    order = text.toInt(nullptr, 10);
    buildLabelPixmaps();
    update();
}

void Phone::pSetGroup(QString value)
{
    // The group is not painted, so nothing is rebuilt.
    group = value;
}

void Phone::pSetVisable(bool visable)
{
    setVisible(visable);
}

void Phone::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    // Only the flag changes; paint shows the hover look if the tile is neither selected,
    // controlled nor lost.
    hovered = true;
    update(ctx->tileRect);
}

void Phone::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    hovered = false;
    update(ctx->tileRect);
}

void Phone::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // In the base handler a plain left press selects this tile and clears the other selections.
    // For a tile already selected the press ends here.
    if (!isSelected())
        QGraphicsItem::mousePressEvent(event);
}

void Phone::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!isSelected())
        QGraphicsItem::mouseMoveEvent(event);
}

// Kept on purpose: the release goes to the base press handler, so the base
// release handler's Ctrl toggle never runs; the grid does its own selection.
void Phone::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!isSelected())
        QGraphicsItem::mousePressEvent(event);
}

QVariant Phone::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // The value is returned unaltered, so the scene's changes take effect as requested.
    return QGraphicsItem::itemChange(change, value);
}
