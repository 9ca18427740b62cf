// The tile's frames: each picture to the tile's view or its control window,
// rotated as the phone is.
#include "phoneview/tile/Phone.h"

#include "control/render/ControlRender.h"
#include "phoneview/render/FrameRotator.h"
#include "phoneview/render/QYUVOpenGLWidget.h"
#include "phoneview/stream/SWPhone.h"

#include <QDateTime>
#include <QGraphicsProxyWidget>
#include <QTimer>
#include <QTransform>
#include <QtMath>

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>

namespace {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

void Phone::setImage(QImage img, qlonglong ms)
{
    if (!stream)
        return;
    if (std::shared_ptr<SWPView> viewSink = stream->view()) {
        // The stamp must be wall-clock milliseconds since the epoch. A picture 1000 ms old is
        // dropped and rendering is allowed 3 s later; the lambda's shared pointer keeps the sink
        // alive until then.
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

    // In control the picture goes to the window alone, at full size, and the tile's own view is
    // left as it is.
    if (isInControl()) {
        const std::shared_ptr<SWDataSource> source = playerSource();
        const int sr = source ? source->getScreenRotation() : 0;
        if (controlRender)
            controlRender->renderImage(rotated, rot, sr);
        else if (mainControlRender)
            mainControlRender->renderImage(rotated, rot, sr);
        return;
    }
    // The tile presets ask for at most 512, so a larger picture, such as 720 x 1280, is not one
    // meant for the tile.
    if (minimized || refreshPending || img.width() > 512 || img.height() > 512 || !view)
        return;
    // The turned size is used, since a quarter turn swaps width and height; setFrame later
    // compares its frames with this size.
    view->setFrameSize(rotated.size());
    view->updateImage(rotated);
    ++drawnFrames;
    repaintView();
}

// Only the item's area: the scene's repaint of the proxy draws the view
// afresh. An update() of the view itself would have it draw once more on its
// own, for a picture nobody sees.
void Phone::repaintView()
{
    update(proxy->geometry());
}

QImage Phone::rotateImage(QImage image, int& clockwise)
{
    int value = clockwiseValue;
    // An odd screen rotation with a portrait picture adds three quarter turns: 0 becomes 270.
    if (const std::shared_ptr<SWDataSource> source = playerSource()) {
        if (source->getScreenRotation() % 2 == 1 && image.width() < image.height())
            value = (value + 270) % 360;
    }
    if (!trans2 && !isInControl() && view) {
        const bool viewLandscape = view->width() > view->height();
        bool imageLandscape = image.width() > image.height();
        // A quarter turn swaps the orientation, so the comparison uses the picture as it will look
        // after the turn. With value 270 a portrait picture counts as landscape; a portrait view
        // then adds 90, and the resulting 360 becomes 0.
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
    // rotate() sees this on its next frame and sets up its filters for the new angle.
    rotationChanged = true;
}

AVFrame* Phone::rotate(AVFrame* frame, int& clockwise0)
{
    clockwise0 = clockwiseValue;
    if (clockwiseValue == 0 || !frame)
        return frame;
    // The filters are set up for one frame size and one angle, so a change in either needs
    // initFilters again before filtering.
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
    // Noted even for a frame that is refused below.
    lastFrameTime = nowMs();
    if (!frame || !view || QSize(frame->width, frame->height) != view->frameSize())
        return;
    // Integer percentage of the size last asked for: with maxSize 512, a longer side of 500 gives
    // 2 and passes, while 496 gives 3 and is dropped. A maxSize of 0 skips the check and so avoids
    // dividing by zero.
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
    // Requests no repaint itself, unlike setFrame.
    if (view)
        view->updateTextures(dataY, dataU, dataV, linesizeY, linesizeU, linesizeV);
}

void Phone::setFrameSize(QSize size)
{
    if (view)
        view->setFrameSize(size);
}
