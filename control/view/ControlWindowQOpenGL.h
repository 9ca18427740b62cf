#pragma once
// The video view of a control window and its render side for tiles: shows the
// frames of the one phone under control, reports the shown frame rate once a
// second, saves screenshots, drives an MP4 recording from the texture path,
// and turns mouse, keys, wheel, input-method text and Ctrl+V into input for
// the controlled phone and, with the sync options on, every other selected
// online phone.
//
// GUI thread only, except the wheel swipe, which is paced on the global pool
// and makes its phone calls back on the GUI thread to weakly held phones.
// frameMutex serialises the two frame slots; counterMutex guards shownFrames;
// pendingMutex guards pendingFrames; the swipe's own state (with its mutex)
// is shared with running swipes so that it outlives the view. The view owns
// its recorder and its frame references; the controlled phone is shared.
#include "control/render/ControlRender.h"
#include "phoneview/input/HeldKeys.h"
#include "phoneview/render/QYUVOpenGLWidget.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

class Mp4Recorder;
class Phone;
struct AVFrame;

class ControlWindowQOpenGL : public QYUVOpenGLWidget, public ControlRender {
    Q_OBJECT

public:
    explicit ControlWindowQOpenGL(QWidget* window);
    ~ControlWindowQOpenGL() override;

    // ControlRender
    bool hasControlPhone() override;
    void releaseControlPhone() override;
    void clearFrame() override;
    void renderTexture(AVFrame* frame, int clockwise) override;
    void renderImage(QImage img, int clockwise, int screenRotation) override;
    void setControlPhone(std::shared_ptr<Phone> phone) override;
    void appendControlPhone(std::shared_ptr<Phone> phone) override;
    void clearControlPhoneList() override;
    QString controlPhoneId() override;
    void raiseControlWindow() override;

    // Stops the frame-rate timer and releases the phone; the control window
    // calls it before it stops or closes.
    void stopControl();

    enum TargetKind { MouseTargets = 0, KeyTargets = 1 };
    // The phones one action goes to, rebuilt for every action: the controlled
    // phone, then (with the kind's sync option on) every other selected,
    // shown and online phone in device order.
    void targetPhones(int kind, std::vector<std::shared_ptr<Phone>>& out);

    // File names of screenshots and recordings: every character that cannot
    // stand in a file name, ':' and '.' become '_'.
    static QString fileSafeName(const QString& name);

    // Wheel-swipe tuning as read from "setting.ini" at construction.
    int swipeSteps() const;
    int swipeDelayMs() const;
    float swipeOffset() const;
    // The recorder of a running recording; null when none.
    Mp4Recorder* currentRecorder() const { return recorder; }
    bool isMulti() const { return multi; }

signals:
    void renderTextureSig(AVFrame* avframe, int clockwise);
    void renderImageSig(QImage img, int clockwise, int ScreenRotation);
    void sizeHorizenChanged(bool horizontal);
    void returnSig();
    void controlPhoneChanged();
    void hasControlPhoneSig(bool has);
    void fpsUpdate(int fps);
    void onPlayInfo(QString info) override;
    void inputTxt(QString content);
    void closeControlSig() override;

public slots:
    void renderTextureSlot(AVFrame* avframe, int clockwise);
    void renderImageSlot(QImage img, int clockwise, int ScreenRotation);
    bool screenshot();
    void setClockwise(int clockwise);
    QSize getFrameSize();
    void setMp4Working(bool working);
    bool getMp4Working();
    void setMulti(bool multi);
    QPoint transPoint(QPoint p);
    bool isTrans();
    float getwidth();
    float getheight();
    bool isMaxFiexed();
    int width0();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    struct SwipeState;

    // The point as fractions of the picture; snapped to the sync grid when asked.
    QPointF normalise(const QPoint& p, bool snap);
    // A press or release (type) of a phone button at the last point to every mouse target; none for 0.
    void sendMouseButton(quint32 type, int button, Qt::MouseButtons held);
    void readWheelSettings();
    // A wheel swipe or its trailing pause is running.
    bool swipeRunning() const;
    void liftSwipeFinger();
    void keyEvent(QKeyEvent* event, bool press);
    // What the phone sees of a key: one press and one release per physical press.
    void sendKey(QKeyEvent* event, bool press);
    // Takes a counted reference on frame for as long as the view keeps it.
    void keepFrame(AVFrame* frame);
    void releaseFrames();

    std::shared_ptr<Phone> controlPhone;
    QWidget* window = nullptr;
    QSize lastFrameSize{-1, -1};
    int screenRotation = 0;
    AVFrame* currentFrame = nullptr;
    QMutex frameMutex;
    QPoint lastPoint;
    int clockwise = 0;
    bool recording = false;
    Mp4Recorder* recorder = nullptr;
    bool sizeDirty = false;
    int fpsTimerId = 0;
    int shownFrames = 0;
    QMutex counterMutex;
    QPoint imePoint{0, 0};
    bool multi = false;
    std::shared_ptr<SwipeState> wheel;
    QTimer releaseTimer;
    HeldKeys* heldKeys = nullptr; // a child
    // Counted references the texture path has queued and not yet taken.
    QMutex pendingMutex;
    QList<AVFrame*> pendingFrames;
};
