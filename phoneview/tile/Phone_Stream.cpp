// The tile's cloud stream: making, starting, restarting and dropping it, and
// the stream's reports.
#include "phoneview/tile/Phone.h"

#include "control/render/ControlRender.h"
#include "phoneview/render/QYUVOpenGLWidget.h"
#include "phoneview/stream/SWPhone.h"

#include <QThread>
#include <QTimer>
#include <QtDebug>

SWPhone* Phone::swPhone() const
{
    return stream;
}

QYUVOpenGLWidget* Phone::videoView() const
{
    return view;
}

bool Phone::streamLost() const
{
    return stream && ctx->isDisconnected();
}

SWPhone* Phone::makeStream(bool withConnections)
{
    currentStreamConnected = false;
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
        // Named before it starts, so that the system shows the name too.
        streamThread->setObjectName(QStringLiteral("tile ") + id);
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

// The library's own reconnect needs nothing of the tile; a lost stream is handled on disconnect.
void Phone::onReconnecting(int) {}

void Phone::onConnected()
{
    if (sender() && sender() != stream)
        return;
    currentStreamConnected = true;
    ctx->setDisconnected(false);
    setViewShown(true);
    setIsOffline(false);
    update();
}

void Phone::onDisconnected(int)
{
    // A stream already replaced or dropped says nothing about the current one
    // (its signals may still be queued).
    if (sender() && sender() != stream)
        return;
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
