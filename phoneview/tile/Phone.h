#pragma once
// One phone tile of the grid: a graphics item with a painted header, the
// phone's live picture in its own video view, and the stream of its cloud
// phone with every control message the client sends to it. Always held as
// std::shared_ptr<Phone>. Everything runs on the GUI thread; text, position,
// stream-quality and heartbeat calls go to the shared control pool as tasks
// that hold a weak pointer to the tile and their own copies of the stream's
// objects, one tile's tasks one after another in the order sent. tileMutex
// serialises updateScreenCast and buildLabelPixmaps.
#include "phoneview/stream/StreamLevel.h"
#include "phoneview/tile/PhoneCtx.h"

#include <QGraphicsItem>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ControlRender;
class FrameRotator;
class QGraphicsProxyWidget;
class QGraphicsView;
class QPixmap;
class QThread;
class QYUVOpenGLWidget;
class SerialTasks;
class SWDataSource;
class SWPhone;
class SWPView;
struct AVFrame;

class Phone : public QObject, public QGraphicsItem, public std::enable_shared_from_this<Phone> {
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    // Input vocabulary shared with the control window.
    enum : quint32 {
        KeyDown = 768,
        KeyUp = 769,
        Motion = 1024,
        ButtonDown = 1025,
        ButtonUp = 1026,
        Wheel = 1027
    };
    static constexpr int keyHome = 172;
    static constexpr int keyBack = 158;
    static constexpr int keyTaskSwitcher = 139;

    Phone(int order, const QString& id, const QString& name, const QString& group, const QRectF& rect,
          QGraphicsItem* parent = nullptr);
    ~Phone() override;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    QString getId() const { return id; }
    const QString& getName() const { return ctx->name; }
    int getOrder() const { return order; }
    QString getGroup() const { return group; }
    std::shared_ptr<PhoneCtx> getCtx() const { return ctx; }
    void setPanel(QGraphicsView* view) { panelView = view; }
    // Stored for the grid; the tile never calls it.
    void setPanelCallback(std::function<void()> callback) { panelCallback = std::move(callback); }
    void setMainControlRender(ControlRender* render) { mainControlRender = render; }
    bool isInControl() const;
    void setControlRender(ControlRender* render);
    void setInControl(bool inControl);
    void setTileRect(const QRectF& rect);
    void buildLabelPixmaps();
    void setConnectParams(const QString& host, int port, PhoneCtxState::OfflineCallback offlineCallback,
                          void* offlineContext, PhoneCtxState::ClipboardCallback clipboardCallback,
                          void* clipboardContext);
    bool tryConnect();
    void lockState();
    void unlockState();

    // The current stream, null when none.
    SWPhone* swPhone() const;
    // The current stream has logged in since it was made (a phone that
    // refuses every login never gets there).
    bool streamConnected() const { return currentStreamConnected; }
    // The current stream was lost and has not come back by itself.
    bool streamLost() const;
    QYUVOpenGLWidget* videoView() const;
    // The child item that carries the video view (the grid sends direct input there).
    QGraphicsProxyWidget* videoItem() const { return proxy; }
    // Pictures drawn in the tile's own view since it was made.
    quint64 framesDrawn() const { return drawnFrames; }
    // What a double click on the tile does: hands the phone to the main control window.
    void handOver();

    // Messages to the phone.
    void msg_key(quint32 type, int keyCode, int scanCode, quint16 modifiers, quint8 repeat);
    void msg_mouseButton(float x, float y, quint32 type, int button, int extra);
    void msg_mouseMove(float x, float y, float dx, float dy, int buttons);
    void msg_mouseWheel(float x, float y, int, int steps, int);
    void control_char(const char* text);
    bool msg_paste(QString text);
    void control_pos(double a, double b);
    void msg_Home();
    void msg_Return();
    void msg_Task();
    void msg_Shake();
    void msg_heart();
    void msg_screenOff();
    void msg_updateMaxSize(QString command);
    void msg_updateMaxSize1(QString command);
    // Asks the phone for a level: at once, then sent on the control pool.
    void setStreamLevel(const StreamLevel& level);
    void applyStreamPreset(int scale);
    // Applies the stored tile scale again; nothing calls it yet.
    void reapplyStreamPreset();

    // The level the tile asks for at a grid scale; none outside the table.
    static std::optional<StreamLevel> streamPreset(int scale);
    // Where the header shows the name in a tile of that size, and the name as
    // it fits there (its ending digits kept), in the application's font.
    static QRectF labelNameArea(const QRectF& tileRect);
    static QString labelText(const QString& name, const QRectF& tileRect);

signals:
    void selectedChanged(bool selected);
    void updateReq(QString id);
    void InControlChanged(bool inControl);
    void startScrcpyed();
    void beSettedSelected();
    void IsOfflineChanged(bool isOffline);
    void updateSortReq();
    void printShellLog();
    void refreshScreenReq();
    void KIVPaste(QString text);
    void disconnectSwSig();
    void reportReconnectSig();
    void controlDisconnectSig();
    void stopedCloudPhoneSig();

public slots:
    void refreshScreen();
    bool isInVisibleArea();
    bool isNeedUpdate();
    void setCurrentUpdate(bool current);
    void pSetSelected(bool selected);
    void pSetName(QString name);
    void pSetOrder(QString order);
    void pSetGroup(QString group);
    void pSetVisable(bool visable);
    bool startScrcpy();
    void stopScrcpy();
    void creatCloudPhone(QString Token);
    void stopCloudPhone();
    bool startCloudPhone();
    void restartSw();
    void reConnectScrcpy(int port);
    void setFrameSize(QSize size);
    void setFrame(AVFrame* frame);
    void setImage(QImage img, qlonglong ms);
    void updateRender(quint8* dataY, quint8* dataU, quint8* dataV, quint32 linesizeY, quint32 linesizeU,
                      quint32 linesizeV);
    void setProcessBarVisible(bool visible) { processBarVisible = visible; }
    void setProcessBarValue(int value) { processBarValue = value; }
    void setClockwise(int clockwise);
    int clockwise() const { return clockwiseValue; }
    int getMaxSize() const { return maxSize; }
    void setWindowMinimized(bool minimized);
    void updateScreenCast();
    bool windowMinimized() const { return minimized; }
    void setTrans2(bool k) { trans2 = k; }
    void setDisplayInput(bool k);
    AVFrame* rotate(AVFrame* frame, int& clockwise0);
    QImage rotateImage(QImage image, int& clockwise);
    void setIsOffline(bool isOffline);
    void setOnOff(bool onOff);
    bool getOnOff() const { return ctx->onOff(); }
    void setDevOffline(bool devOffline);
    bool getDevOffline() const { return ctx->devOffline(); }
    // The local connection's log line; there is no local connection in this build.
    void onScLog(QString) {}
    bool mousePressEvent(Qt::MouseButton button, QPoint pos);
    bool mouseReleaseEvent(Qt::MouseButton button, QPoint pos);
    bool mouseEvent(Qt::MouseButton button, QPoint pos, quint32 sdlEventType);
    bool mouseMoveEvent(QPointF lastp, QPointF nowp);
    bool transPoint(QPoint p, QPointF& pf);
    void transPoint_in(QPoint p, QPointF& pf);
    bool wheelEvent(QPoint p, int delta);
    void setIsDirectControl(bool direct) { isDirect = direct; }
    bool isDirectControl() const { return isDirect; }
    bool isCloudPhone() const { return cloudPhone; }
    void setExpireTime(qint64 expire) { expireTime = expire; }
    void setVipType(int type) { vipType = type; }
    void setStatus(int value) { status = value; }
    qint64 getExpireTime() const { return expireTime; }
    int getVipType() const { return vipType; }
    int getStatus() const { return status; }
    void closeControl();

private slots:
    void onReconnecting(int NthTime);
    void onConnected();
    void onDisconnected(int errocode);
    void onPlayInfo(QString info);
    void onCopyFromRemote(QString str);

protected:
    void timerEvent(QTimerEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    using QGraphicsItem::wheelEvent;

private:
    enum Look { LookNormal, LookHovered, LookSelected, LookControl, LookLost, LookCount };

    // A message the readiness guard stops: the tile never had a stream and is not ready.
    bool guardDrops() const;
    std::shared_ptr<SWDataSource> playerSource() const;
    // A button key pressed and released at once; Home and Task log a drop.
    void sendButtonKey(int code, bool logDrop);
    std::shared_ptr<SWPView> sink() const;
    // Runs task on the shared control pool, after the tile's earlier tasks,
    // unless the tile is gone by then.
    void runOnControlPool(std::function<void()> task);
    SWPhone* makeStream(bool withConnections);
    void connectStream(SWPhone* phone);
    // Stops and drops the running stream, if any, without telling anyone.
    bool dropStream();
    void armAfterStart(quint64 generation);
    void setViewShown(bool shown);
    void repaintView();

    bool trans2 = false;
    bool displayInput = false;
    QGraphicsView* panelView = nullptr;
    QString id;
    std::shared_ptr<PhoneCtx> ctx;
    int order = 0;
    QString group;
    bool hovered = false;
    std::shared_ptr<QPixmap> labelPixmaps[LookCount];
    QRectF itemRect;
    ControlRender* mainControlRender = nullptr;
    ControlRender* controlRender = nullptr;
    std::function<void()> panelCallback;
    bool selected = false;
    QPointer<QYUVOpenGLWidget> view;
    QGraphicsProxyWidget* proxy = nullptr;
    bool processBarVisible = false;
    int processBarValue = 0;
    AVFrame* lastFrame = nullptr;
    AVFrame* avFrame = nullptr;
    int clockwiseValue = 0;
    int screenRotation = 0;
    QPointer<FrameRotator> rotator;
    QSize rotatorFrameSize;
    bool rotationChanged = false;
    QMutex tileMutex;
    // This tile's queue on the shared control pool.
    const std::shared_ptr<SerialTasks> controlTasks;
    int maxSize = 0;
    bool minimized = false;
    int needUpdateCount = 0;
    bool lastVisible = true;
    int visibilityTimerId = 0;
    bool currentUpdate = false;
    int currentUpdateMisses = 0;
    bool refreshPending = false;
    bool isDirect = false;
    qint64 lastFrameTime = 0;
    QPointer<SWPhone> stream;
    QString token;
    bool cloudPhone = false;
    bool touchDown = false;
    int tileScale = 0;
    QString lastStreamCmd;
    bool screenCastPaused = false;
    QPointer<QThread> streamThread;
    bool justDetached = false;
    bool visibilityArmed = false;
    qint64 lastMoveTime = 0;
    bool stopSignalled = false;
    qint64 expireTime = 0;
    int vipType = 0;
    int status = 0;
    // Bumped by every start, stop and restart, so a restart's pending second
    // stream is dropped when anything else happened to the stream meanwhile.
    quint64 streamGeneration = 0;
    quint64 drawnFrames = 0;
    bool currentStreamConnected = false;
};
