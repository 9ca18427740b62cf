// The tile's online state, its visibility in the grid, and the local
// connection this build lacks.
#include "phoneview/tile/Phone.h"

#include "control/render/ControlRender.h"
#include "phoneview/render/QYUVOpenGLWidget.h"

#include <QClipboard>
#include <QGraphicsView>
#include <QTimer>
#include <QTimerEvent>
#include <QtDebug>

// ---- online state and visibility

bool Phone::isInControl() const
{
    // Either is enough: a control window of its own, or the context flag.
    return controlRender || ctx->isInControl();
}

bool Phone::isInVisibleArea()
{
    // Without a panel the answer is false even for a tile in control, so this check comes first.
    if (!panelView)
        return false;
    if (isInControl())
        return true;
    if (!isVisible())
        return false;
    const QRectF visible = panelView->mapToScene(panelView->viewport()->rect()).boundingRect();
    // Partial overlap counts as visible.
    return visible.intersects(sceneBoundingRect());
}

void Phone::setIsOffline(bool isOffline)
{
    // The zero id shows that no timer runs, so repeated online calls do not start a second one.
    if (!isOffline && visibilityTimerId == 0)
        visibilityTimerId = startTimer(500, Qt::CoarseTimer);
    if (isOffline && ctx->isOffline())
        return;
    if (isOffline) {
        // The window is cleared while the tile still counts as online.
        if (ctx->isInControl() && mainControlRender)
            mainControlRender->clearFrame();
        if (visibilityTimerId != 0)
            killTimer(visibilityTimerId);
        visibilityTimerId = 0;
    }
    // Set before the signal, so receivers read the new flag. After going online, ctx->isOffline()
    // still returns true for the first 800 ms.
    ctx->setOffline(isOffline);
    emit IsOfflineChanged(isOffline);
    // Gives isNeedUpdate another 20 positive answers.
    needUpdateCount = 0;
    qDebug() << "emit Phone::IsOfflineChanged" << id << isOffline << "\n";
}

void Phone::setOnOff(bool onOff)
{
    ctx->setOnOff(onOff);
    // Asks for a new sort even if the value has not changed.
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
    // applyStreamPreset reads lastVisible, so the new value must be stored before that call.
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
    // True for the first 20 calls after an online or offline change, then false until the next
    // one.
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
    // Can block the calling thread for up to 3 s if a local connection was started; otherwise it
    // returns at once.
    ctx->stopLocalConnection();
}

void Phone::reConnectScrcpy(int) {}

void Phone::lockState()
{
    // Each call needs a matching unlockState on the same thread, and a second lock before that is
    // not allowed, since std::mutex is not recursive.
    ctx->state->mutex.lock();
}

void Phone::unlockState()
{
    ctx->state->mutex.unlock();
}
