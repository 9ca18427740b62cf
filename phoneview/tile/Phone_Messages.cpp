#include "phoneview/tile/Phone.h"

#include "control/ControlRender.h"
#include "foundation/SharedConstants.h"
#include "phoneview/render/FrameRotator.h"
#include "phoneview/render/QYUVOpenGLWidget.h"
#include "phoneview/stream/SWPhone.h"
#include "phoneview/tile/SharedControlPool.h"

#include <QClipboard>
#include <QDateTime>
#include <QFontMetrics>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionGraphicsItem>
#include <QTextOption>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QTimerEvent>
#include <QTransform>
#include <QtDebug>
#include <QtMath>

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>

namespace {

const QColor tileWhite(255, 255, 255);

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

// The value after the first "=" of each comma-separated part, by position.
bool parseStreamCommand(const QString& command, int values[3])
{
    const QStringList parts = command.split(QLatin1Char(','));
    if (parts.size() < 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        const int eq = parts[i].indexOf(QLatin1Char('='));
        if (eq < 0)
            return false;
        values[i] = parts[i].mid(eq + 1).toInt(nullptr, 10);
    }
    return true;
}

} // namespace

Phone::Phone(int order, const QString& id, const QString& name, const QString& group, const QRectF& rect,
             QGraphicsItem* parent)
    : QObject(nullptr), QGraphicsItem(parent), id(id), ctx(std::make_shared<PhoneCtx>()), order(order),
      group(group)
{
    view = new QYUVOpenGLWidget(nullptr);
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
    buildLabelPixmaps();
}

Phone::~Phone()
{
    {
        std::lock_guard<std::mutex> lock(ctx->state->mutex);
        stopScrcpy();
    }
    if (stream)
        stream->stopPlay();
    if (streamThread) {
        streamThread->quit();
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
    const int d = metrics.horizontalAdvance(QLatin1Char('0'));
    const int lh = metrics.height();
    const QRectF frame(0, 0, w - 3, h - 1);
    const QRectF header(itemRect.x(), itemRect.y(), w, 10 / 3 + lh + 3);
    const qreal hh = header.height();
    const QRectF badge(header.x() + 5, header.y() + 2, 5 * d, lh);
    const QRectF nameArea(badge.right() + 5, badge.y(), header.right() - badge.right() - 5, badge.height());
    const QRect picture(3, int(hh), int(w - 8), int(h - hh - 3));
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
        p.drawText(nameArea, name, QTextOption());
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
    if (s != selected && !ctx->isInControl()) {
        selected = s;
        emit selectedChanged(selected);
    }
    Look look;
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
    if (labelPixmaps[look])
        painter->drawPixmap(0, 0, *labelPixmaps[look]);

    if (!ctx->isInControl() && processBarVisible) {
        const QRectF& rect = ctx->tileRect;
        const int w = int(rect.width() - 8);
        const int filled = std::clamp(w * processBarValue / 100, 0, std::max(w, 0));
        const int y = int(rect.height() - 5);
        painter->fillRect(4, y, w, 5, colorWhite);
        painter->fillRect(4, y, filled, 5, colorPrimary);
    }
    painter->restore();
}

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
    buildLabelPixmaps();
    update();
}

void Phone::pSetOrder(QString text)
{
    order = text.toInt(nullptr, 10);
    buildLabelPixmaps();
    update();
}

void Phone::pSetGroup(QString value)
{
    group = value;
}

void Phone::pSetVisable(bool visable)
{
    setVisible(visable);
}

void Phone::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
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
    if (!isSelected())
        QGraphicsItem::mousePressEvent(event);
}

void Phone::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!isSelected())
        QGraphicsItem::mouseMoveEvent(event);
}

void Phone::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!isSelected())
        QGraphicsItem::mousePressEvent(event);
}

QVariant Phone::itemChange(GraphicsItemChange change, const QVariant& value)
{
    return QGraphicsItem::itemChange(change, value);
}

// ---- online state and visibility

bool Phone::isInControl() const
{
    return controlRender || ctx->isInControl();
}

bool Phone::isInVisibleArea()
{
    if (!panelView)
        return false;
    if (isInControl())
        return true;
    if (!isVisible())
        return false;
    const QRectF visible = panelView->mapToScene(panelView->viewport()->rect()).boundingRect();
    return visible.intersects(sceneBoundingRect());
}

void Phone::setIsOffline(bool isOffline)
{
    if (!isOffline && visibilityTimerId == 0)
        visibilityTimerId = startTimer(500, Qt::CoarseTimer);
    if (isOffline && ctx->isOffline())
        return;
    if (isOffline) {
        if (ctx->isInControl() && mainControlRender)
            mainControlRender->clearFrame();
        if (visibilityTimerId != 0)
            killTimer(visibilityTimerId);
        visibilityTimerId = 0;
    }
    ctx->setOffline(isOffline);
    emit IsOfflineChanged(isOffline);
    needUpdateCount = 0;
    qDebug() << "emit Phone::IsOfflineChanged" << id << isOffline << "\n";
}

void Phone::setOnOff(bool onOff)
{
    ctx->setOnOff(onOff);
    emit updateSortReq();
}

void Phone::setDevOffline(bool devOffline)
{
    ctx->setDevOffline(devOffline);
    emit updateSortReq();
}

void Phone::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != visibilityTimerId) {
        QObject::timerEvent(event);
        return;
    }
    if (!visibilityArmed)
        return;
    const bool visible = isInVisibleArea();
    if (visible == lastVisible)
        return;
    lastVisible = visible;
    if (visible)
        refreshScreen();
    applyStreamPreset(tileScale);
}

void Phone::refreshScreen()
{
    emit refreshScreenReq();
}

bool Phone::isNeedUpdate()
{
    if (needUpdateCount < 20) {
        ++needUpdateCount;
        return true;
    }
    return false;
}

void Phone::setCurrentUpdate(bool current)
{
    currentUpdate = current;
    if (current)
        currentUpdateMisses = 0;
    else
        ++currentUpdateMisses;
}

// ---- local connection (not available in this build)

void Phone::setConnectParams(const QString& host, int port, PhoneCtxState::OfflineCallback offlineCallback,
                             void* offlineContext, PhoneCtxState::ClipboardCallback clipboardCallback,
                             void* clipboardContext)
{
    PhoneCtxState& s = *ctx->state;
    s.host = host;
    s.port = port;
    s.offlineCallback = offlineCallback;
    s.offlineContext = offlineContext;
    s.clipboardCallback = clipboardCallback;
    s.clipboardContext = clipboardContext;
}

bool Phone::tryConnect()
{
    return false;
}

bool Phone::startScrcpy()
{
    if (ctx->localStarted)
        return false;
    if (!tryConnect())
        return false;
    ctx->localStarted = true;
    emit startScrcpyed();
    setIsOffline(false);
    return true;
}

void Phone::stopScrcpy()
{
    ctx->stopLocalConnection();
}

void Phone::reConnectScrcpy(int) {}

void Phone::lockState()
{
    ctx->state->mutex.lock();
}

void Phone::unlockState()
{
    ctx->state->mutex.unlock();
}

// ---- the stream

SWPhone* Phone::swPhone() const
{
    return stream;
}

QYUVOpenGLWidget* Phone::videoView() const
{
    return view;
}

SWPhone* Phone::makeStream(bool withConnections)
{
    auto* phone = new SWPhone(this);
    phone->setToken(token);
    if (withConnections)
        connectStream(phone);
    return phone;
}

void Phone::connectStream(SWPhone* phone)
{
    connect(phone->view().get(), &SWPView::ImageUpdate, this, &Phone::setImage, Qt::QueuedConnection);
    connect(phone, &SWPhone::disconnected, this, &Phone::onDisconnected, Qt::QueuedConnection);
    connect(phone, &SWPhone::connected, this, &Phone::onConnected, Qt::QueuedConnection);
    connect(phone, &SWPhone::reconnecting, this, &Phone::onReconnecting, Qt::QueuedConnection);
    connect(phone, &SWPhone::playInfo, this, &Phone::onPlayInfo, Qt::QueuedConnection);
    connect(phone, &SWPhone::copyFromRemote, this, &Phone::onCopyFromRemote, Qt::QueuedConnection);
}

bool Phone::dropStream()
{
    if (!stream)
        return false;
    stream->stopPlay();
    stream->disconnect();
    stream->view()->disconnect(this);
    stream->deleteLater();
    stream = nullptr;
    return true;
}

void Phone::creatCloudPhone(QString Token)
{
    cloudPhone = true;
    const quint64 generation = ++streamGeneration;
    // One idle thread per tile, whatever the number of streams it makes.
    if (!streamThread) {
        streamThread = new QThread(this);
        streamThread->start(QThread::InheritPriority);
    }
    // A second connect text replaces the running stream rather than doubling it.
    dropStream();
    setEnabled(true);
    token = Token;
    stream = makeStream(true);
    startCloudPhone();
    setIsOffline(false);
    armAfterStart(generation);
}

void Phone::armAfterStart(quint64 generation)
{
    // A second into the stream the tile asks for its own size and starts watching its visibility.
    QTimer::singleShot(1000, this, [this, generation] {
        if (!stream || generation != streamGeneration)
            return;
        applyStreamPreset(tileScale);
        visibilityArmed = true;
    });
}

bool Phone::startCloudPhone()
{
    if (!stream)
        return false;
    setClockwise(0);
    stream->startPlay();
    stream->setDiDisplayInput(displayInput);
    if (screenCastPaused) {
        if (std::shared_ptr<SWDataSource> source = stream->dataSource())
            source->screenCast(0);
    }
    return true;
}

void Phone::stopCloudPhone()
{
    ++streamGeneration;
    setEnabled(true);
    visibilityArmed = false;
    dropStream();
    // Every stop is answered, so a device switched off after a reconnect still gets its tile removed.
    stopSignalled = true;
    emit stopedCloudPhoneSig();
}

void Phone::restartSw()
{
    qDebug() << "restartSw"
             << "\n";
    setEnabled(false);
    const quint64 generation = ++streamGeneration;
    visibilityArmed = false;
    dropStream();
    cloudPhone = true;
    stream = makeStream(false);
    startCloudPhone();
    // The second stream follows a second later, without holding up the GUI thread.
    QTimer::singleShot(1000, this, [this, generation] {
        if (generation != streamGeneration)
            return;
        dropStream();
        cloudPhone = true;
        stream = makeStream(true);
        startCloudPhone();
        setIsOffline(false);
        setEnabled(true);
        // Else the kept stream would stay at the library's start size, too big for the tile.
        armAfterStart(generation);
    });
}

void Phone::onReconnecting(int) {}

void Phone::onConnected()
{
    ctx->setDisconnected(false);
    setViewShown(true);
    setIsOffline(false);
    update();
}

void Phone::onDisconnected(int)
{
    ctx->setDisconnected(true);
    if (view)
        view->setShown(false);
    update();
    emit disconnectSwSig();
}

void Phone::onPlayInfo(QString info)
{
    if (!isInControl())
        return;
    if (controlRender)
        controlRender->onPlayInfo(info);
    else if (mainControlRender)
        mainControlRender->onPlayInfo(info);
}

// The view shows the picture only while no overlay look (control, stream lost) covers it.
void Phone::setViewShown(bool shown)
{
    if (view)
        view->setShown(shown && !isInControl() && !ctx->isDisconnected());
}

// ---- frames

void Phone::setImage(QImage img, qlonglong ms)
{
    if (!stream)
        return;
    if (std::shared_ptr<SWPView> viewSink = stream->view()) {
        if (nowMs() - ms > 800) {
            QTimer::singleShot(3000, this, [viewSink] { viewSink->setAllowRender(true); });
            return;
        }
        viewSink->setAllowRender(true);
    }
    if (!isInVisibleArea())
        return;
    int rot = 0;
    const QImage rotated = rotateImage(img, rot);
    screenRotation = rot;

    if (isInControl()) {
        const std::shared_ptr<SWDataSource> source = playerSource();
        const int sr = source ? source->getScreenRotation() : 0;
        if (controlRender)
            controlRender->renderImage(rotated, rot, sr);
        else if (mainControlRender)
            mainControlRender->renderImage(rotated, rot, sr);
        return;
    }
    if (minimized || refreshPending || img.width() > 512 || img.height() > 512 || !view)
        return;
    view->setFrameSize(rotated.size());
    view->updateImage(rotated);
    ++drawnFrames;
    repaintView();
}

void Phone::repaintView()
{
    view->update();
    update(proxy->geometry());
}

QImage Phone::rotateImage(QImage image, int& clockwise)
{
    int value = clockwiseValue;
    if (const std::shared_ptr<SWDataSource> source = playerSource()) {
        if (source->getScreenRotation() % 2 == 1 && image.width() < image.height())
            value = (value + 270) % 360;
    }
    if (!trans2 && !isInControl() && view) {
        const bool viewLandscape = view->width() > view->height();
        bool imageLandscape = image.width() > image.height();
        if (value % 180 != 0)
            imageLandscape = !imageLandscape;
        if (viewLandscape != imageLandscape)
            value += viewLandscape ? -90 : 90;
    }
    // Turns that add up to a whole turn leave the picture as it is.
    value = ((value % 360) + 360) % 360;
    clockwise = value;
    if (value == 0)
        return image;
    QImage turned = image.transformed(QTransform().rotate(value), Qt::FastTransformation);
    if (turned.format() != QImage::Format_RGB888)
        turned = turned.convertToFormat(QImage::Format_RGB888);
    return turned;
}

void Phone::setClockwise(int value)
{
    if (value == clockwiseValue)
        return;
    clockwiseValue = value;
    rotationChanged = true;
}

AVFrame* Phone::rotate(AVFrame* frame, int& clockwise0)
{
    clockwise0 = clockwiseValue;
    if (clockwiseValue == 0 || !frame)
        return frame;
    const QSize size(frame->width, frame->height);
    if (!rotator) {
        rotator = new FrameRotator(this);
        rotator->initFilters(frame, float(clockwiseValue));
        rotatorFrameSize = size;
        rotationChanged = false;
    } else if (size != rotatorFrameSize || rotationChanged) {
        rotator->initFilters(frame, float(clockwiseValue));
        rotatorFrameSize = size;
        rotationChanged = false;
    }
    return rotator->filterFrame(frame);
}

void Phone::setFrame(AVFrame* frame)
{
    lastFrameTime = nowMs();
    if (!frame || !view || QSize(frame->width, frame->height) != view->frameSize())
        return;
    if (maxSize != 0 && qAbs(maxSize - std::max(frame->width, frame->height)) * 100 / maxSize > 2)
        return;
    lastFrame = frame;
    view->updateTextures(frame->data[0], frame->data[1], frame->data[2], quint32(frame->linesize[0]),
                         quint32(frame->linesize[1]), quint32(frame->linesize[2]));
    repaintView();
}

void Phone::updateRender(quint8* dataY, quint8* dataU, quint8* dataV, quint32 linesizeY, quint32 linesizeU,
                         quint32 linesizeV)
{
    if (view)
        view->updateTextures(dataY, dataU, dataV, linesizeY, linesizeU, linesizeV);
}

void Phone::setFrameSize(QSize size)
{
    if (view)
        view->setFrameSize(size);
}

// ---- control hand-over

void Phone::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*)
{
    handOver();
}

void Phone::handOver()
{
    if (ctx->isOffline()) {
        qDebug() << "Phone::offline" << id << ctx->isOffline() << "\n";
        return;
    }
    if (ctx->isDisconnected()) {
        emit reportReconnectSig();
        restartSw();
    }
    if (controlRender) {
        controlRender->raiseControlWindow();
        return;
    }
    if (mainControlRender && mainControlRender->hasControlPhone()) {
        if (mainControlRender->controlPhoneId() == id) {
            if (isInControl()) {
                mainControlRender->raiseControlWindow();
                return;
            }
        } else {
            mainControlRender->releaseControlPhone();
        }
    }
    // Without a window to take it the tile would be left under control with no way back.
    const std::shared_ptr<Phone> self = weak_from_this().lock();
    if (!stream || !mainControlRender || !self)
        return;
    ctx->setInControl(true);
    setViewShown(false);
    mainControlRender->setControlPhone(self);
    emit InControlChanged(true);
    updateScreenCast();
}

void Phone::setControlRender(ControlRender* render)
{
    controlRender = render;
    if (render) {
        if (!stream)
            return;
        if (ctx->isDisconnected())
            restartSw();
        if (std::shared_ptr<Phone> self = weak_from_this().lock())
            render->setControlPhone(self);
        setViewShown(false);
        emit InControlChanged(true);
    } else {
        setViewShown(true);
        justDetached = true;
        emit InControlChanged(false);
    }
}

void Phone::setInControl(bool inControl)
{
    refreshPending = true;
    ctx->setInControl(inControl);
    setViewShown(!inControl);
    if (!inControl)
        applyStreamPreset(tileScale);
    update();
    emit InControlChanged(inControl);
    // On the GUI thread, so the tile is never touched from elsewhere.
    QTimer::singleShot(100, this, [this] {
        refreshPending = false;
        refreshScreen();
    });
}

void Phone::closeControl()
{
    if (!isInControl())
        return;
    if (controlRender)
        controlRender->closeControlSig();
    else if (mainControlRender)
        mainControlRender->closeControlSig();
}

void Phone::pSetSelected(bool value)
{
    if (ctx->isInControl()) {
        emit selectedChanged(true);
        return;
    }
    if (value && !ctx->isOffline() && ctx->onOff())
        setVisible(true);
    selected = value;
    setFlag(ItemIsSelectable, true);
    setSelected(value);
    update();
    emit beSettedSelected();
}

// ---- messages to the phone

bool Phone::guardDrops() const
{
    return ctx->isOffline() && !cloudPhone;
}

std::shared_ptr<SWDataSource> Phone::playerSource() const
{
    if (!stream)
        return nullptr;
    const std::shared_ptr<SWPlayer> player = stream->player();
    return player ? player->getDataSource() : nullptr;
}

std::shared_ptr<SWPView> Phone::sink() const
{
    return stream ? stream->view() : nullptr;
}

void Phone::runOnControlPool(std::function<void()> task)
{
    const std::weak_ptr<Phone> self = weak_from_this();
    sharedControlPool()->start([self, task = std::move(task)] {
        if (!self.expired())
            task();
    });
}

void Phone::msg_key(quint32 type, int keyCode, int, quint16, quint8)
{
    if (guardDrops() || !cloudPhone)
        return;
    if (const std::shared_ptr<SWDataSource> source = playerSource())
        source->sendKeyEvent(type == KeyDown ? 1 : 2, keyCode);
}

void Phone::msg_mouseButton(float x, float y, quint32 type, int, int)
{
    if (guardDrops() || !cloudPhone)
        return;
    const std::shared_ptr<SWPView> viewSink = sink();
    if (!viewSink)
        return;
    int xs = int(viewSink->getSrcWidth() * x);
    int ys = int(viewSink->getSrcHeight() * y);
    if (type == ButtonUp)
        xs = ys = -1;
    int action;
    if (type == ButtonDown) {
        action = 0;
        touchDown = true;
    } else if (type == ButtonUp || type == Wheel) {
        action = 1;
        touchDown = false;
    } else {
        return;
    }
    float pressure = 0;
    viewSink->OnTouchEvent(action, 1, &xs, &ys, &pressure);
}

void Phone::msg_mouseMove(float x, float y, float dx, float dy, int)
{
    if (guardDrops())
        return;
    if (cloudPhone && !touchDown)
        return;
    const qint64 now = nowMs();
    if (now - lastMoveTime < 22)
        return;
    lastMoveTime = now;
    if (qAbs(dx) > 1 || qAbs(dy) > 1)
        return;
    const std::shared_ptr<SWPView> viewSink = cloudPhone ? sink() : nullptr;
    if (!viewSink)
        return;
    // The same pixels of the phone's picture as touch down and up, so a drag does not jump.
    int xs = int(viewSink->getSrcWidth() * x);
    int ys = int(viewSink->getSrcHeight() * y);
    float pressure = 0;
    viewSink->OnTouchEvent(2, 1, &xs, &ys, &pressure);
}

void Phone::msg_mouseWheel(float, float, int, int, int) {}

void Phone::control_char(const char* text)
{
    if (guardDrops() || !cloudPhone || !text)
        return;
    const QByteArray bytes(text);
    const std::shared_ptr<SWDataSource> source = playerSource();
    if (!source)
        return;
    runOnControlPool([source, bytes] { source->sendInputString(bytes.constData(), bytes.size()); });
}

bool Phone::msg_paste(QString text)
{
    if (guardDrops())
        return false;
    QByteArray bytes = text.toUtf8();
    bytes.append('\0');
    const std::shared_ptr<SWDataSource> source = cloudPhone ? playerSource() : nullptr;
    if (source)
        runOnControlPool([source, bytes] { source->sendInputString(bytes.constData(), bytes.size()); });
    return true;
}

void Phone::control_pos(double a, double b)
{
    if (guardDrops() || !cloudPhone)
        return;
    const std::shared_ptr<SWDataSource> source = playerSource();
    if (!source)
        return;
    runOnControlPool([source, a, b] { source->sendInputLocation(a, b, 0, 0, 0, 0, 0, 0, nullptr); });
}

void Phone::sendButtonKey(int code, bool logDrop)
{
    if (guardDrops()) {
        if (logDrop)
            qDebug() << "msg_Task return" << id << "离线"
                     << "\n";
        return;
    }
    if (const std::shared_ptr<SWDataSource> source = cloudPhone ? playerSource() : nullptr)
        source->sendKeyEvent(3, code);
}

void Phone::msg_Home()
{
    sendButtonKey(keyHome, true);
}

void Phone::msg_Return()
{
    sendButtonKey(keyBack, false);
}

void Phone::msg_Task()
{
    sendButtonKey(keyTaskSwitcher, true);
}

void Phone::msg_Shake()
{
    if (guardDrops()) {
        qDebug() << "msg_Shake return" << id << "离线"
                 << "\n";
        return;
    }
    if (cloudPhone && stream)
        stream->onShake();
}

void Phone::msg_heart()
{
    if (!cloudPhone)
        return;
    const std::shared_ptr<SWDataSource> source = playerSource();
    if (!source)
        return;
    runOnControlPool([source] { source->sendKeyEvent(2, 0); });
}

void Phone::msg_screenOff() {}

void Phone::msg_updateMaxSize(QString command)
{
    if (const std::shared_ptr<SWPView> viewSink = sink())
        viewSink->setControl(isInControl());
    if (justDetached)
        justDetached = false;
    else if (!isInControl())
        return;
    lastStreamCmd = command;
    msg_updateMaxSize1(command);
}

void Phone::msg_updateMaxSize1(QString command)
{
    int values[3];
    if (!parseStreamCommand(command, values))
        return;
    maxSize = values[0];
    const int bitrate = values[1];
    int fps = values[2];
    if (controlRender)
        fps = std::min(fps, 20);
    const int width = maxSize * 9 / 16;
    const int height = maxSize;
    if (guardDrops() || !cloudPhone || !stream)
        return;
    const std::shared_ptr<SWPView> viewSink = stream->view();
    const std::shared_ptr<SWDataSource> source = stream->dataSource();
    // The sink guards its output size itself; the task keeps its own references.
    runOnControlPool([viewSink, source, width, height, bitrate, fps] {
        viewSink->setDstSize(144, 256);
        if (source)
            source->setVideoLevel(0, 144, 256, 0, bitrate, fps);
        viewSink->setDstSize(width, height);
        if (source)
            source->setVideoLevel(0, width, height, 0, bitrate, fps);
    });
}

QString Phone::streamPreset(int scale)
{
    if (scale < 0 || scale > 349)
        return QString();
    if (scale <= 89)
        return QStringLiteral("set:maxSize=256,bit-rate=256,fps=3");
    if (scale <= 179)
        return QStringLiteral("set:maxSize=256,bit-rate=512,fps=4");
    if (scale <= 269)
        return QStringLiteral("set:maxSize=512,bit-rate=1024,fps=6");
    return QStringLiteral("set:maxSize=512,bit-rate=2048,fps=8");
}

void Phone::applyStreamPreset(int scale)
{
    if (isInControl())
        return;
    tileScale = scale;
    updateScreenCast();
    if (!lastVisible)
        return;
    const QString preset = streamPreset(scale);
    if (!preset.isEmpty())
        msg_updateMaxSize1(preset);
}

void Phone::reapplyStreamPreset()
{
    applyStreamPreset(tileScale);
}

void Phone::updateScreenCast()
{
    QMutexLocker locker(&tileMutex);
    bool pause = minimized || !isInVisibleArea();
    if (isInControl())
        pause = false;
    if (pause == screenCastPaused)
        return;
    screenCastPaused = pause;
    if (const std::shared_ptr<SWDataSource> source = playerSource()) {
        source->screenCast(pause ? 0 : 1);
        stream->setDiDisplayInput(displayInput);
    }
}

void Phone::setWindowMinimized(bool value)
{
    minimized = value;
    updateScreenCast();
}

void Phone::setDisplayInput(bool k)
{
    if (k == displayInput)
        return;
    displayInput = k;
    if (stream)
        stream->setDiDisplayInput(k);
}

void Phone::onCopyFromRemote(QString str)
{
    if (!isInControl())
        return;
    const QJsonObject message = QJsonDocument::fromJson(str.toUtf8()).object();
    if (message.value(QLatin1String("opType")).toString() != QLatin1String("clipboardChanged"))
        return;
    const QJsonValue content = message.value(QLatin1String("content"));
    if (!content.isString() || content.toString().isEmpty())
        return;
    QGuiApplication::clipboard()->setText(content.toString(), QClipboard::Clipboard);
}

// ---- the tile's own input

void Phone::transPoint_in(QPoint p, QPointF& pf)
{
    const QRect rect = view ? view->viewRect() : QRect();
    const float w = rect.width();
    const float h = rect.height();
    const QPoint q = p - rect.topLeft();
    const int r = (screenRotation + 360) % 360;
    switch (r) {
    case 90:
        pf = QPointF(q.y() / h, (w - q.x()) / w);
        break;
    case 180:
        pf = QPointF((w - q.x()) / w, (h - q.y()) / h);
        break;
    case 270:
        pf = QPointF((h - q.y()) / h, q.x() / w);
        break;
    default:
        pf = QPointF(q.x() / w, q.y() / h);
        qDebug() << "transPoint_in p:" << p.x() << p.y() << "pf:" << pf.x() << pf.y() << "clockwise:" << r
                 << "\n";
        break;
    }
}

bool Phone::transPoint(QPoint p, QPointF& pf)
{
    if (!view || !view->viewRect().contains(p))
        return false;
    transPoint_in(p, pf);
    return true;
}

bool Phone::mouseEvent(Qt::MouseButton button, QPoint pos, quint32 sdlEventType)
{
    QPointF pf;
    if (!transPoint(pos, pf))
        return false;
    int code;
    switch (button) {
    case Qt::LeftButton:
        code = 1;
        break;
    case Qt::MiddleButton:
        code = 2;
        break;
    case Qt::RightButton:
        // The right button is the phone's back key, on release.
        if (sdlEventType != ButtonDown)
            msg_Return();
        return true;
    default:
        return true;
    }
    msg_mouseButton(float(pf.x()), float(pf.y()), sdlEventType, code, 0);
    return true;
}

bool Phone::mousePressEvent(Qt::MouseButton button, QPoint pos)
{
    return mouseEvent(button, pos, ButtonDown);
}

bool Phone::mouseReleaseEvent(Qt::MouseButton button, QPoint pos)
{
    return mouseEvent(button, pos, ButtonUp);
}

bool Phone::mouseMoveEvent(QPointF lastp, QPointF nowp)
{
    QPointF last;
    QPointF now;
    transPoint_in(lastp.toPoint(), last);
    transPoint_in(nowp.toPoint(), now);
    msg_mouseMove(float(now.x()), float(now.y()), float(now.x() - last.x()), float(now.y() - last.y()), 1);
    return true;
}

bool Phone::wheelEvent(QPoint p, int delta)
{
    QPointF pf;
    if (!transPoint(p, pf))
        return false;
    msg_mouseWheel(float(pf.x()), float(pf.y()), 0, delta / 120, 0);
    return true;
}
