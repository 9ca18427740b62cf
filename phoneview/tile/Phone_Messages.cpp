// The messages the tile sends its phone: keys, pointer, text, paste,
// position, buttons, heartbeat and stream levels; and the video pause.
#include "phoneview/tile/Phone.h"

#include "phoneview/render/QYUVOpenGLWidget.h"
#include "phoneview/stream/SWPhone.h"
#include "phoneview/tile/SerialTasks.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>
#include <QtDebug>
#include <QtMath>

#include <algorithm>

namespace {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

bool Phone::guardDrops() const
{
    // This is false for every cloud phone, even an offline one, so callers that also test
    // cloudPhone depend on that flag alone.
    return ctx->isOffline() && !cloudPhone;
}

// Null while there is no stream or no player. Callers keep the returned pointer for as long as
// they use the source, since the stream can be replaced in between.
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
    // A queued task must not keep the tile alive, so it holds a weak pointer and is skipped once
    // the tile is gone. The check happens only at the start, which is why tasks capture what they
    // need and not the tile itself.
    const std::weak_ptr<Phone> self = weak_from_this();
    controlTasks->post([self, task = std::move(task)] {
        if (!self.expired())
            task();
    });
}

// The scan code, modifiers and repeat flag go no further: the phone takes the key code alone.
void Phone::msg_key(quint32 type, int keyCode, int, quint16, quint8)
{
    if (guardDrops() || !cloudPhone)
        return;
    // KeyDown is sent as 1 and any other type as 2.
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
    // Fractions become whole pixels of the source picture: 0.25 of a width of 720 is 180.
    int xs = int(viewSink->getSrcWidth() * x);
    int ys = int(viewSink->getSrcHeight() * y);
    // A lift goes out without a position, and the wheel type counts as a lift, as they always have.
    if (type == ButtonUp)
        xs = ys = -1;
    int action;
    if (type == ButtonDown) {
        action = 0;
        // msg_mouseMove sends moves only while this is set, so hovering without a press does not
        // reach the phone.
        touchDown = true;
    } else if (type == ButtonUp || type == Wheel) {
        action = 1;
        touchDown = false;
    } else {
        // Types other than press, release and wheel send nothing and leave touchDown as it was.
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
    // Sends at most one move per 22 ms, about 45 a second; the moves in between are dropped, not
    // queued.
    if (now - lastMoveTime < 22)
        return;
    // Noted before the checks below, so a move refused there uses up the interval too.
    lastMoveTime = now;
    // The deltas are fractions of the picture, so more than 1 means a jump longer than its whole
    // width or height.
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

// No wheel reaches a phone from a tile; the call stays for the grid's wheel path.
void Phone::msg_mouseWheel(float, float, int, int, int) {}

void Phone::control_char(const char* text)
{
    if (guardDrops() || !cloudPhone || !text)
        return;
    // The text is copied because the task may run after the caller's pointer has become invalid.
    const QByteArray bytes(text);
    const std::shared_ptr<SWDataSource> source = playerSource();
    if (!source)
        return;
    runOnControlPool([source, bytes] { source->sendInputString(bytes.constData(), bytes.size()); });
}

// True means that the guard let the text pass, not that it was sent: without a source the result
// is still true.
bool Phone::msg_paste(QString text)
{
    if (guardDrops())
        return false;
    // Unlike control_char, the pasted text goes with its terminating zero byte.
    QByteArray bytes = text.toUtf8();
    bytes.append('\0');
    const std::shared_ptr<SWDataSource> source = cloudPhone ? playerSource() : nullptr;
    // The size includes the zero byte, so a two-byte text is sent as three bytes.
    if (source)
        runOnControlPool([source, bytes] { source->sendInputString(bytes.constData(), bytes.size()); });
    return true;
}

// Longitude first, latitude second, as the control window passes them.
void Phone::control_pos(double a, double b)
{
    if (guardDrops() || !cloudPhone)
        return;
    const std::shared_ptr<SWDataSource> source = playerSource();
    if (!source)
        return;
    runOnControlPool([source, a, b] { source->sendInputLocation(a, b, 0, 0, 0, 0, 0, 0, nullptr); });
}

// logDrop affects only the log line; a dropped key is not sent in either case.
void Phone::sendButtonKey(int code, bool logDrop)
{
    if (guardDrops()) {
        // msg_Home logs msg_Task's line and msg_Return logs none: kept for whoever searches the log.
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
    // Goes to the stream object itself, so it needs no data source.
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
    // The heartbeat is a key-up of key 0: traffic that the phone does not act on.
    runOnControlPool([source] { source->sendKeyEvent(2, 0); });
}

// The phones have no screen-off call; the message stays for its callers.
void Phone::msg_screenOff() {}

void Phone::msg_updateMaxSize(QString command)
{
    // The sink learns the control state even if the command is then refused.
    if (const std::shared_ptr<SWPView> viewSink = sink())
        viewSink->setControl(isInControl());
    // After a control window lets go, one command still passes and clears the flag; the next is
    // refused unless the tile is in control again.
    if (justDetached)
        justDetached = false;
    else if (!isInControl())
        return;
    lastStreamCmd = command;
    msg_updateMaxSize1(command);
}

void Phone::msg_updateMaxSize1(QString command)
{
    if (const std::optional<StreamLevel> level = StreamLevel::fromCommand(command))
        setStreamLevel(*level);
}

void Phone::setStreamLevel(const StreamLevel& level)
{
    maxSize = level.maxSize;
    const int bitrate = level.bitRate;
    const int fps = controlRender ? std::min(level.fps, 20) : level.fps;
    const int width = maxSize * 9 / 16;
    const int height = maxSize;
    if (guardDrops() || !cloudPhone || !stream)
        return;
    const std::shared_ptr<SWPView> viewSink = stream->view();
    const std::shared_ptr<SWDataSource> source = stream->dataSource();
    // The sink guards its output size itself; the task keeps its own
    // references, since the stream object may go on the GUI thread meanwhile.
    runOnControlPool([viewSink, source, width, height, bitrate, fps] {
        viewSink->setDstSize(144, 256);
        SWPhone::setVideoLevel(source, 0, 0, 144, 256, 0, bitrate, fps);
        viewSink->setDstSize(width, height);
        SWPhone::setVideoLevel(source, 0, 0, width, height, 0, bitrate, fps);
    });
}

std::optional<StreamLevel> Phone::streamPreset(int scale)
{
    if (scale < 0 || scale > 349)
        return std::nullopt;
    if (scale <= 89)
        return StreamLevel{256, 256, 3};
    if (scale <= 179)
        return StreamLevel{256, 512, 4};
    if (scale <= 269)
        return StreamLevel{512, 1024, 6};
    return StreamLevel{512, 2048, 8};
}

void Phone::applyStreamPreset(int scale)
{
    if (isInControl())
        return;
    tileScale = scale;
    updateScreenCast();
    if (!lastVisible)
        return;
    if (const std::optional<StreamLevel> preset = streamPreset(scale))
        setStreamLevel(*preset);
}

void Phone::reapplyStreamPreset()
{
    applyStreamPreset(tileScale);
}

void Phone::updateScreenCast()
{
    // The comparison with screenCastPaused and its update belong together, so the lock covers
    // both.
    QMutexLocker locker(&tileMutex);
    bool pause = minimized || !isInVisibleArea();
    // Control overrides a minimized window, so the control window keeps getting pictures.
    if (isInControl())
        pause = false;
    if (pause == screenCastPaused)
        return;
    // Recorded even when there is no source yet; startCloudPhone reads it and pauses a new stream
    // accordingly.
    screenCastPaused = pause;
    if (const std::shared_ptr<SWDataSource> source = playerSource()) {
        source->screenCast(pause ? 0 : 1);
        // The stream is not null here, because playerSource found a source through it.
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
    // Kept even without a stream, since startCloudPhone passes it to the next one.
    displayInput = k;
    if (stream)
        stream->setDiDisplayInput(k);
}

void Phone::onCopyFromRemote(QString str)
{
    // Only a tile in control may write the clipboard, so other phones in the grid cannot overwrite
    // it.
    if (!isInControl())
        return;
    // Text that is not valid JSON gives an empty object, which the opType check then rejects.
    const QJsonObject message = QJsonDocument::fromJson(str.toUtf8()).object();
    if (message.value(QLatin1String("opType")).toString() != QLatin1String("clipboardChanged"))
        return;
    const QJsonValue content = message.value(QLatin1String("content"));
    // Empty content is ignored and does not clear the local clipboard.
    if (!content.isString() || content.toString().isEmpty())
        return;
    QGuiApplication::clipboard()->setText(content.toString(), QClipboard::Clipboard);
}
