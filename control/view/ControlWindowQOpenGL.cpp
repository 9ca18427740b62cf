#include "control/view/ControlWindowQOpenGL.h"

#include "control/view/Mp4Recorder.h"
#include "foundation/Options.h"
#include "phoneview/tile/Phone.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTimerEvent>
#include <QtDebug>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// An empty or relative folder option resolves against the working folder.
QString optionFolder(const StringOption& option)
{
    return QDir::current().absoluteFilePath(option.get());
}

} // namespace

ControlWindowQOpenGL::ControlWindowQOpenGL(QWidget* window) : QYUVOpenGLWidget(window), window(window)
{
    qRegisterMetaType<AVFrame*>("AVFrame*");
    setFocusPolicy(Qt::StrongFocus);
    installEventFilter(this);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    connect(this, &ControlWindowQOpenGL::renderTextureSig, this, &ControlWindowQOpenGL::renderTextureSlot,
            Qt::QueuedConnection);
    connect(this, &ControlWindowQOpenGL::renderImageSig, this, &ControlWindowQOpenGL::renderImageSlot,
            Qt::QueuedConnection);
    releaseTimer.setSingleShot(true);
    connect(&releaseTimer, &QTimer::timeout, this, &ControlWindowQOpenGL::liftSwipeFinger);
    readWheelSettings();
}

ControlWindowQOpenGL::~ControlWindowQOpenGL()
{
    if (recorder) {
        recorder->close();
        delete recorder;
        recorder = nullptr;
    }
    recording = false;
    controlPhone.reset();
    releaseFrames();
}

// ---- ControlRender

bool ControlWindowQOpenGL::hasControlPhone()
{
    return controlPhone != nullptr;
}

void ControlWindowQOpenGL::clearFrame()
{
    QYUVOpenGLWidget::clearFrame();
}

void ControlWindowQOpenGL::renderTexture(AVFrame* frame, int clockwise)
{
    if (window && (window->windowState() & Qt::WindowMinimized))
        return;
    // The queue carries a reference of its own: the producer may free its frame at once.
    AVFrame* ref = frame ? av_frame_clone(frame) : nullptr;
    if (frame && !ref)
        return;
    if (ref) {
        QMutexLocker lock(&pendingMutex);
        pendingFrames.append(ref);
    }
    emit renderTextureSig(ref, clockwise);
}

void ControlWindowQOpenGL::renderImage(QImage img, int clockwise, int screenRotation)
{
    if (window && (window->windowState() & Qt::WindowMinimized))
        return;
    emit renderImageSig(img, clockwise, screenRotation);
}

void ControlWindowQOpenGL::appendControlPhone(std::shared_ptr<Phone>) {}

void ControlWindowQOpenGL::clearControlPhoneList() {}

QString ControlWindowQOpenGL::controlPhoneId()
{
    return controlPhone ? controlPhone->getId() : QString();
}

void ControlWindowQOpenGL::raiseControlWindow()
{
    if (!window)
        return;
    window->raise();
    window->activateWindow();
}

// ---- frames

void ControlWindowQOpenGL::renderImageSlot(QImage img, int clockwise, int ScreenRotation)
{
    QMutexLocker frameLock(&frameMutex);
    if (!isVisible())
        return;
    {
        QMutexLocker lock(&counterMutex);
        if (multi && shownFrames > 20)
            return;
    }
    this->clockwise = clockwise;
    const QSize size = img.size();
    if (size.isEmpty())
        return;
    const bool landscape = size.width() > size.height();
    const bool wasLandscape = lastFrameSize.width() > lastFrameSize.height();
    if (sizeDirty || screenRotation != ScreenRotation || landscape != wasLandscape) {
        lastFrameSize = size;
        screenRotation = ScreenRotation;
        sizeDirty = false;
        emit sizeHorizenChanged(lastFrameSize.height() < lastFrameSize.width());
    }
    setFrameSize(size);
    updateImage(img);
    {
        QMutexLocker lock(&counterMutex);
        ++shownFrames;
    }
    update();
}

void ControlWindowQOpenGL::keepFrame(AVFrame* frame)
{
    {
        QMutexLocker lock(&pendingMutex);
        // A frame that did not come through renderTexture still gets a reference of its own.
        if (!frame || !pendingFrames.removeOne(frame))
            frame = frame ? av_frame_clone(frame) : nullptr;
    }
    if (currentFrame)
        av_frame_free(&currentFrame);
    currentFrame = frame;
}

void ControlWindowQOpenGL::releaseFrames()
{
    QMutexLocker lock(&pendingMutex);
    for (AVFrame* frame : qAsConst(pendingFrames))
        av_frame_free(&frame);
    pendingFrames.clear();
    if (currentFrame)
        av_frame_free(&currentFrame);
}

void ControlWindowQOpenGL::renderTextureSlot(AVFrame* avframe, int)
{
    QMutexLocker frameLock(&frameMutex);
    if (!isVisible()) {
        QMutexLocker lock(&pendingMutex);
        if (pendingFrames.removeOne(avframe))
            av_frame_free(&avframe);
        return;
    }
    keepFrame(avframe);
    if (!currentFrame)
        return;
    const QSize size(currentFrame->width, currentFrame->height);
    if (size.isEmpty())
        return;
    if (size != lastFrameSize || sizeDirty) {
        lastFrameSize = size;
        sizeDirty = false;
        emit sizeHorizenChanged(size.height() < size.width());
    }
    setFrameSize(size);
    updateTextures(currentFrame->data[0], currentFrame->data[1], currentFrame->data[2],
                   quint32(currentFrame->linesize[0]), quint32(currentFrame->linesize[1]),
                   quint32(currentFrame->linesize[2]));
    {
        QMutexLocker lock(&counterMutex);
        ++shownFrames;
    }
    update();
    if (recording && recorder)
        recorder->writeFrame(currentFrame);
}

// ---- frame rate

void ControlWindowQOpenGL::timerEvent(QTimerEvent*)
{
    int taken = 0;
    {
        QMutexLocker lock(&counterMutex);
        taken = shownFrames;
        shownFrames = 0;
    }
    emit fpsUpdate(taken);
}

// ---- control

void ControlWindowQOpenGL::setControlPhone(std::shared_ptr<Phone> phone)
{
    // Releases kept back belong to the phone that had the presses.
    if (heldKeys)
        heldKeys->reset();
    controlPhone = std::move(phone);
    if (window) {
        window->show();
        window->showNormal();
        window->setAttribute(Qt::WA_MouseTracking, true);
    }
    setPhoneId(QStringLiteral("control %1").arg(controlPhone ? controlPhone->getId() : QString()));
    {
        QMutexLocker lock(&counterMutex);
        shownFrames = 0;
    }
    if (fpsTimerId > 0)
        killTimer(fpsTimerId);
    fpsTimerId = startTimer(1000, Qt::CoarseTimer);
    sizeDirty = true;
    emit controlPhoneChanged();
    emit hasControlPhoneSig(true);
}

void ControlWindowQOpenGL::releaseControlPhone()
{
    if (heldKeys)
        heldKeys->reset();
    if (controlPhone) {
        if (fpsTimerId > 0)
            killTimer(fpsTimerId);
        fpsTimerId = 0;
        {
            QMutexLocker lock(&counterMutex);
            shownFrames = 0;
        }
        controlPhone->setInControl(false);
        const bool selected = cb_main_selected.get();
        controlPhone->setSelected(selected);
        emit controlPhone->selectedChanged(selected);
        controlPhone.reset();
    }
    emit hasControlPhoneSig(false);
}

void ControlWindowQOpenGL::stopControl()
{
    if (fpsTimerId > 0) {
        killTimer(fpsTimerId);
        fpsTimerId = 0;
    }
    if (controlPhone)
        releaseControlPhone();
}

void ControlWindowQOpenGL::setClockwise(int clockwise)
{
    this->clockwise = clockwise;
    if (controlPhone)
        controlPhone->setClockwise(clockwise);
    else
        qDebug() << "Phone is empty!";
}

QSize ControlWindowQOpenGL::getFrameSize()
{
    return lastFrameSize;
}

void ControlWindowQOpenGL::setMulti(bool multi)
{
    this->multi = multi;
}

// ---- screenshot and recording

QString ControlWindowQOpenGL::fileSafeName(const QString& name)
{
    static const QString forbidden = QStringLiteral("/\\*?\"<>|:.");
    QString safe = name;
    for (QChar& c : safe)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || forbidden.contains(c))
            c = QLatin1Char('_');
    return safe;
}

bool ControlWindowQOpenGL::screenshot()
{
    if (!controlPhone)
        return false;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("_yyyyMMdd_hhmmss_zzz"));
    const QString fileName = fileSafeName(controlPhone->getName()) + stamp + QStringLiteral(".png");
    const QString path = QDir(optionFolder(ed_jpg)).absoluteFilePath(fileName);
    const QImage picture = grabFramebuffer();
    return !picture.isNull() && picture.save(path, "PNG", 100);
}

void ControlWindowQOpenGL::setMp4Working(bool working)
{
    if (working) {
        // A second start keeps the running recording.
        if (recording || !controlPhone || !currentFrame)
            return;
        const QString path =
            QStringLiteral("%1/%2_%3.mp4")
                .arg(QDir::cleanPath(optionFolder(ed_mp4)), fileSafeName(controlPhone->getName()),
                     QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss_zzz")));
        recorder = new Mp4Recorder(path);
        // A recorder that did not open takes no frames; the switch still reads as on.
        if (!recorder->open(currentFrame->width, currentFrame->height))
            qDebug().noquote() << "Mp4Recorder: cannot record to" << path;
        recording = true;
        return;
    }
    recording = false;
    if (recorder) {
        recorder->close();
        delete recorder;
        recorder = nullptr;
    }
}

bool ControlWindowQOpenGL::getMp4Working()
{
    return recording;
}

// ---- geometry

bool ControlWindowQOpenGL::isMaxFiexed()
{
    return window && window->isMaximized() && lastFrameSize.height() >= lastFrameSize.width();
}

int ControlWindowQOpenGL::width0()
{
    if (isMaxFiexed() && lastFrameSize.height() > 0)
        return lastFrameSize.width() * height() / lastFrameSize.height();
    return width();
}

QPoint ControlWindowQOpenGL::transPoint(QPoint p)
{
    int x = p.x();
    if (isMaxFiexed() && lastFrameSize.height() > 0)
        x = p.x() - (width() - width0()) / 2;
    clockwise = clockwise % 360;
    switch (clockwise) {
    case 90:
        return QPoint(p.y(), width0() - x);
    case 180:
        return QPoint(width0() - x, height() - p.y());
    case 270:
        return QPoint(height() - p.y(), x);
    default:
        return QPoint(x, p.y());
    }
}

bool ControlWindowQOpenGL::isTrans()
{
    return clockwise % 180 != 0;
}

float ControlWindowQOpenGL::getwidth()
{
    return isTrans() ? float(height()) : float(width0());
}

float ControlWindowQOpenGL::getheight()
{
    return isTrans() ? float(width0()) : float(height());
}
