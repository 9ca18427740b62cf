// The stream session and its frame sink against simcloud's phones: the
// connect text, login and frames, the render gate, the stream-level
// controls, the phone's clipboard, a lost connection, and the calls that come
// before a stream exists.
#include "phoneview/stream/SWPView.h"
#include "phoneview/stream/SWPhone.h"
#include "simcloud/client/SimCloud.h"
#include "swplay/SWErrors.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// Guards logLines, because Qt calls a message handler on whichever thread logs, and the stream
// works on threads besides the test's own.
QMutex logMutex;
QStringList logLines;

void captureLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    QMutexLocker lock(&logMutex);
    logLines << text;
}

// Copies and clears under one lock, so a line logged at the same moment lands either in this
// result or in the next one and is not lost.
QStringList takeLog()
{
    QMutexLocker lock(&logMutex);
    QStringList lines = logLines;
    logLines.clear();
    return lines;
}

// Receives a stream's signals on the test thread, in order.
class Receiver : public QObject {
public:
    // Create it before startPlay() so that the first signals are not missed. With this object as
    // context, a signal emitted on another thread is queued and its lambda runs on the test
    // thread's event loop. The lists therefore need no lock, but they fill only while a test waits
    // in a QTRY macro or qWait.
    explicit Receiver(SWPhone* phone)
    {
        connect(phone, &SWPhone::connected, this, [this] { kinds << "connected"; });
        connect(phone, &SWPhone::disconnected, this, [this](int code) {
            kinds << "disconnected";
            lastCode = code;
        });
        connect(phone, &SWPhone::reconnecting, this, [this](int n) {
            kinds << "reconnecting";
            lastAttempt = n;
        });
        connect(phone, &SWPhone::copyFromRemote, this, [this](const QString& text) { clipboard << text; });
        connect(phone, &SWPhone::playInfo, this, [this](const QString& text) { playInfo << text; });
        // The view is there before any stream starts, so its frames can be connected this early.
        SWPView* view = phone->view().get();
        connect(view, &SWPView::ImageUpdate, this, [this](const QImage& image, qlonglong ms) {
            images << image;
            stamps << ms;
        });
        // A second, direct connection to the same signal runs on the emitting thread, which is the
        // only way to see where a frame comes from. It touches nothing but the atomic flag, since
        // it may run alongside the test thread.
        connect(
            view, &SWPView::ImageUpdate, this,
            [this](const QImage&, qlonglong) {
                if (QThread::currentThread() == QCoreApplication::instance()->thread())
                    emittedOnMainThread = true;
            },
            Qt::DirectConnection);
    }

    QStringList kinds;
    int lastCode = 0;
    int lastAttempt = 0;
    QStringList clipboard;
    QStringList playInfo;
    QList<QImage> images;
    QList<qlonglong> stamps;
    std::atomic<bool> emittedOnMainThread{false};
};

} // namespace

class TestSwPhone : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void viewDefaults();
    void callsBeforeAStream();
    void connectText_data();
    void connectText();
    void streamsFramesOffTheGuiThread();
    void renderGate();
    void controlsReachThePhone();
    void shakeSendsSixGyroSamples();
    void remoteClipboardAndPlayInfo();
    void lostConnectionReconnects();
    void deletingAStreamingSession();

private:
    QString connectText(const QString& id) const { return sim.connectText(id); }
    QJsonObject phone(const QString& id) const { return sim.phone(id); }
    // Polls up to 150 times with 20 ms between tries, so it gives up after roughly three seconds.
    // It returns whatever it has by then, which may be fewer or more than n events, so callers
    // check the size themselves. qWait keeps the event loop turning, which delivers queued signals
    // in the meantime.
    QJsonArray waitEvents(const QString& id, const QString& type, int n)
    {
        QJsonArray got;
        for (int i = 0; i < 150 && got.size() < n; ++i) {
            got = sim.phoneEvents(id, type);
            if (got.size() < n)
                QTest::qWait(20);
        }
        return got;
    }
    // QVERIFY returns from this helper only: a refused control marks the test as failed, but the
    // calling test function runs on.
    void control(const QString& id, const QJsonObject& body) { QVERIFY(sim.controlPhone(id, body)); }

    // Declared before the cloud, so it is destroyed after it and the directory outlives whatever
    // the cloud does while shutting down.
    QTemporaryDir workDir;
    SimCloud sim;
};

void TestSwPhone::initTestCase()
{
    QVERIFY(workDir.isValid());
    // Moves to the temporary directory before the cloud starts, so relative paths used from here
    // on end up there and go away with it.
    QVERIFY(QDir::setCurrent(workDir.path()));
    // From here on Qt's log messages go to logLines, where the tests read them with takeLog().
    qInstallMessageHandler(captureLog);
    QVERIFY(sim.start());
}

// Runs before each test function and each data row, so a test sees only the lines logged since its
// own start.
void TestSwPhone::init()
{
    takeLog();
}

void TestSwPhone::viewDefaults()
{
    SWPView view;
    QCOMPARE(view.dstSize(), QSize(720, 1280));
    QVERIFY(view.getAllowRender());
    view.setAllowRender(false);
    QVERIFY(!view.getAllowRender());
    // Taking control opens the gate by itself, even though it was shut two lines earlier.
    view.setControl(true);
    QVERIFY(view.getAllowRender());
    view.setControl(false);
    view.setDstSize(288, 512);
    QCOMPARE(view.dstSize(), QSize(288, 512));
    // inherits() compares class names along the meta-object chain, so the base class name is
    // checked as a string, without its type.
    QVERIFY(view.inherits("VideoDisplayWinBase"));
    QVERIFY(qobject_cast<SWPView*>(&view));
}

void TestSwPhone::callsBeforeAStream()
{
    SWPhone stream;
    // A stop with nothing running must be harmless, and the object stays usable for the calls
    // below.
    stream.stopPlay();
    QVERIFY(!stream.player());
    QVERIFY(!stream.dataSource());
    QVERIFY(stream.view());
    QVERIFY(stream.inherits("SWDataSourceListener"));
    // Without a data source these calls still return 0, the same value as a successful send. The
    // return value therefore does not tell whether anything was sent; the log line checked at the
    // end does.
    QCOMPARE(stream.setVideoLevel(0, 0, 288, 512, 0, 1024, 6), 0);
    QCOMPARE(stream.sendJoystickDirection(JOYSTICK_UP), 0);
    stream.sendGyroInput();
    QVERIFY(takeLog().join("").contains(QString::fromUtf8("m_datasource 未初始化")));
}

void TestSwPhone::connectText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fields");

    // Rows are built from a real connect text, so the cloud must already run; initTestCase has
    // started it by the time data functions are called. The text has four fields: the first row
    // cuts it to three and the second appends a fifth.
    const QString good = connectText("CP1008");
    const QStringList parts = good.split(',');
    QTest::newRow("three fields") << QStringList(parts.mid(0, 3)).join(',') << 3;
    QTest::newRow("five fields") << good + ",extra" << 5;
    // Three commas split into four empty fields, so this row passes the field count and fails
    // later, in the library.
    QTest::newRow("three commas") << ",,," << 4;
}

void TestSwPhone::connectText()
{
    QFETCH(QString, text);
    QFETCH(int, fields);
    // Kept to check that the message about a refused text does not write the phone's session id to
    // the log.
    const QString sessionId = phone("CP1008").value("sessionId").toString();

    SWPhone stream;
    Receiver got(&stream);
    stream.setToken(text);
    stream.startPlay();
    const QString log = takeLog().join("");
    if (fields != 4) {
        QVERIFY2(log.contains(QString("token error: %1").arg(fields)), qPrintable(log));
        QVERIFY(!log.contains(sessionId));
        QVERIFY(!stream.player());
        // A wrong field count is refused before anything is built: there is neither a player nor a
        // data source.
        QVERIFY(!stream.dataSource());
        // Signals would arrive queued, so the test gives them 200 ms before it claims that none
        // came.
        QTest::qWait(200);
        QVERIFY(got.kinds.isEmpty());
        return;
    }
    // Four empty fields go to the library as they are, which refuses the address.
    QVERIFY(!log.contains("token error"));
    QVERIFY(stream.player());
    QVERIFY(stream.dataSource());
    QTRY_VERIFY_WITH_TIMEOUT(got.kinds.contains("disconnected"), 5000);
    // The first signal is the disconnect, so the stream was at no point reported as connected.
    QCOMPARE(got.kinds.first(), QString("disconnected"));
    QCOMPARE(got.lastCode, int(SW_DISC_BAD_ADDRESS));
    stream.stopPlay();
}

void TestSwPhone::streamsFramesOffTheGuiThread()
{
    SWPhone stream;
    Receiver got(&stream);
    stream.setToken(connectText("CP1001"));
    stream.startPlay();
    // Comparing the whole list, and not just looking for the word, also shows that no disconnect
    // or retry came before the connection.
    QTRY_COMPARE_WITH_TIMEOUT(got.kinds, QStringList{"connected"}, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!got.images.isEmpty(), 5000);
    const QImage image = got.images.first();
    QCOMPARE(image.size(), QSize(720, 1280));
    QCOMPARE(image.format(), QImage::Format_RGB888);
    // Frames must leave the worker thread without passing through the GUI thread; the direct
    // connection in Receiver sets this flag if one does not.
    QVERIFY(!got.emittedOnMainThread);
    // The stamp is wall-clock time in milliseconds since the epoch. Ten seconds of slack only
    // rules out another unit or another clock.
    QVERIFY(qAbs(got.stamps.first() - QDateTime::currentMSecsSinceEpoch()) < 10000);
    QCOMPARE(stream.view()->dstSize(), QSize(720, 1280));

    const QJsonObject p = phone("CP1001");
    QCOMPARE(p.value("logins").toInt(), 1);
    const QJsonArray logins = waitEvents("CP1001", "login", 1);
    QCOMPARE(logins.size(), 1);
    QCOMPARE(logins[0].toObject().value("businessType").toInt(), 1);
    stream.stopPlay();
    // stopPlay() must close the connection as the phone sees it. The count is polled because the
    // phone may notice the close a little later.
    QTRY_COMPARE_WITH_TIMEOUT(phone("CP1001").value("connected").toInt(), 0, 3000);
}

void TestSwPhone::renderGate()
{
    // An animated phone keeps producing pictures. With a still one, the closed gate could not be
    // told apart from a phone that sends nothing.
    control("CP1002", {{"action", "animate"}, {"on", true}});
    SWPhone stream;
    Receiver got(&stream);
    stream.setToken(connectText("CP1002"));
    stream.startPlay();
    QTRY_COMPARE_WITH_TIMEOUT(got.kinds, QStringList{"connected"}, 5000);
    QCOMPARE(stream.setVideoLevel(0, 0, 288, 512, 0, 1024, 25), 0);
    stream.view()->setDstSize(288, 512);
    QTRY_COMPARE_WITH_TIMEOUT(got.images.size(), 1, 5000);

    // The phone keeps sending; the closed gate drops everything.
    QTest::qWait(600);
    QCOMPARE(got.images.size(), 1);
    // The first picture has shut the gate behind it, so an open gate lets through one picture and
    // no more until someone opens it again.
    QVERIFY(!stream.view()->getAllowRender());

    stream.view()->setAllowRender(true);
    QTRY_COMPARE_WITH_TIMEOUT(got.images.size(), 2, 3000);
    QTest::qWait(300);
    // Reopening admits exactly one more picture: the count goes from 1 to 2 and stays there for
    // 300 ms although the phone keeps sending.
    QCOMPARE(got.images.size(), 2);

    stream.view()->setControl(true);
    // Under control the gate no longer shuts after each picture, so the count climbs to 8 without
    // further calls to setAllowRender.
    QTRY_VERIFY_WITH_TIMEOUT(got.images.size() >= 8, 5000);
    QCOMPARE(got.images.last().size(), QSize(288, 512));
    stream.stopPlay();
    // The cloud is shared by the whole test class, so the phone is put back to a still picture.
    control("CP1002", {{"action", "animate"}, {"on", false}});
}

void TestSwPhone::controlsReachThePhone()
{
    SWPhone stream;
    Receiver got(&stream);
    stream.setToken(connectText("CP1003"));
    stream.startPlay();
    QTRY_COMPARE_WITH_TIMEOUT(got.kinds, QStringList{"connected"}, 5000);
    // Drops the events of the login and start-up, so the counts below cover only what this test
    // sends.
    sim.clearPhoneEvents("CP1003");

    // The encode type stays here; the rest reaches the phone.
    QCOMPARE(stream.setVideoLevel(9, 1, 288, 512, 2, 1024, 6), 0);
    QJsonArray levels = waitEvents("CP1003", "videoLevel", 1);
    QCOMPARE(levels.size(), 1);
    const QJsonObject level = levels[0].toObject();
    QCOMPARE(level.value("resolutionLevel").toInt(), 1);
    QCOMPARE(level.value("width").toInt(), 288);
    QCOMPARE(level.value("height").toInt(), 512);
    QCOMPARE(level.value("videoQuality").toInt(), 2);
    QCOMPARE(level.value("bitrate").toInt(), 1024);
    QCOMPARE(level.value("fps").toInt(), 6);

    QCOMPARE(stream.sendJoystickDirection(JOYSTICK_LEFT), 0);
    const QJsonArray pads = waitEvents("CP1003", "gameController", 3);
    QCOMPARE(pads.size(), 3);
    // One direction call yields three reports. The first two are identical; in the third, index 1
    // goes from 1 back to 0 and index 3 from 0 to 32768, while the rest stays the same.
    QCOMPARE(pads[0].toObject().value("values").toArray(), (QJsonArray{0, 1, 13, 0, 32768, 0, 0, 0, 0}));
    QCOMPARE(pads[1].toObject().value("values").toArray(), (QJsonArray{0, 1, 13, 0, 32768, 0, 0, 0, 0}));
    QCOMPARE(pads[2].toObject().value("values").toArray(), (QJsonArray{0, 0, 13, 32768, 32768, 0, 0, 0, 0}));

    // The tile reaches the data source through the player.
    QCOMPARE(stream.player()->getDataSource()->sendKeyEvent(2, 0), 0);
    const QJsonArray keys = waitEvents("CP1003", "key", 1);
    QCOMPARE(keys.size(), 1);
    QCOMPARE(keys[0].toObject().value("action").toInt(), 2);
    QCOMPARE(keys[0].toObject().value("code").toInt(), 0);
    stream.stopPlay();
}

void TestSwPhone::shakeSendsSixGyroSamples()
{
    SWPhone stream;
    Receiver got(&stream);
    stream.setToken(connectText("CP1004"));
    stream.startPlay();
    QTRY_COMPARE_WITH_TIMEOUT(got.kinds, QStringList{"connected"}, 5000);
    sim.clearPhoneEvents("CP1004");

    // A second request before the first sample restarts the six steps, it does not add six more.
    stream.onShake();
    stream.onShake();
    const QJsonArray gyro = waitEvents("CP1004", "gyro", 6);
    // The first six samples may arrive before surplus ones would. After 300 ms more the list is
    // read again, and twelve or seven events would show that the second request had added its own
    // steps.
    QTest::qWait(300);
    const QJsonArray all = waitEvents("CP1004", "gyro", 6);
    QCOMPARE(all.size(), 6);
    // The x value swings 600, 0, -600, 0, 600, 0 while y and z stay at 0. The order matters, so
    // the samples are compared by index.
    const int xs[6] = {600, 0, -600, 0, 600, 0};
    for (int i = 0; i < 6; ++i) {
        const QJsonObject e = gyro[i].toObject();
        QCOMPARE(e.value("x").toDouble(), double(xs[i]));
        QCOMPARE(e.value("y").toDouble(), 0.0);
        QCOMPARE(e.value("z").toDouble(), 0.0);
    }
    const QString log = takeLog().join("");
    QVERIFY(log.contains(QString::fromUtf8("开始执行摇一摇操作")));
    QVERIFY(log.contains(QString::fromUtf8("发送陀螺仪数据成功：")));
    stream.stopPlay();
}

void TestSwPhone::remoteClipboardAndPlayInfo()
{
    SWPhone stream;
    Receiver got(&stream);
    stream.setToken(connectText("CP1005"));
    stream.startPlay();
    QTRY_COMPARE_WITH_TIMEOUT(got.kinds, QStringList{"connected"}, 5000);
    control("CP1005", {{"action", "clipboard"}, {"text", QString::fromUtf8("云端剪贴板")}});
    QTRY_COMPARE_WITH_TIMEOUT(got.clipboard.size(), 1, 5000);
    // The phone's clipboard arrives as JSON text with an opType and a content field, so the
    // receiver of copyFromRemote has to parse it. The play info further down comes as plain text.
    const QJsonObject message = QJsonDocument::fromJson(got.clipboard.first().toUtf8()).object();
    QCOMPARE(message.value("opType").toString(), QString("clipboardChanged"));
    QCOMPARE(message.value("content").toString(), QString::fromUtf8("云端剪贴板"));

    control("CP1005", {{"action", "playInfo"}, {"text", QString::fromUtf8("延迟 12ms")}});
    QTRY_COMPARE_WITH_TIMEOUT(got.playInfo, QStringList{QString::fromUtf8("延迟 12ms")}, 5000);
    stream.stopPlay();
}

void TestSwPhone::lostConnectionReconnects()
{
    SWPhone stream;
    Receiver got(&stream);
    stream.setToken(connectText("CP1006"));
    stream.startPlay();
    QTRY_COMPARE_WITH_TIMEOUT(got.kinds, QStringList{"connected"}, 5000);
    // Waits for the first picture before cutting the connection, so the second one below can only
    // belong to the new connection.
    QTRY_COMPARE_WITH_TIMEOUT(got.images.size(), 1, 5000);
    control("CP1006", {{"action", "drop"}});
    QTRY_COMPARE_WITH_TIMEOUT(got.kinds.count("connected"), 2, 5000);
    // The order is part of the contract: the loss is reported before the retry, and one retry is
    // enough here, which is why the attempt number stays at 1.
    QCOMPARE(got.kinds, (QStringList{"connected", "disconnected", "reconnecting", "connected"}));
    QCOMPARE(got.lastCode, int(SW_DISC_CLOSED));
    QCOMPARE(got.lastAttempt, 1);
    // The new connection reopens the gate, so a picture comes again.
    QTRY_COMPARE_WITH_TIMEOUT(got.images.size(), 2, 5000);
    const QString log = takeLog().join("");
    QVERIFY(log.contains("onDisconnected"));
    QVERIFY(log.contains("onReconnecting"));
    stream.stopPlay();
}

// Deletes the session while it streams, without calling stopPlay() first. The destructor alone has
// to end the stream, and the phone must see its connection count fall to 0. The receiver outlives
// the sender, which is fine because Qt drops the connections of a destroyed object.
void TestSwPhone::deletingAStreamingSession()
{
    auto stream = std::make_unique<SWPhone>();
    Receiver got(stream.get());
    stream->setToken(connectText("CP1007"));
    stream->startPlay();
    QTRY_COMPARE_WITH_TIMEOUT(got.kinds, QStringList{"connected"}, 5000);
    stream.reset();
    QTRY_COMPARE_WITH_TIMEOUT(phone("CP1007").value("connected").toInt(), 0, 3000);
}

// No GUI is needed, but an event loop is: queued signals and the QTRY macros depend on the core
// application created here.
QTEST_GUILESS_MAIN(TestSwPhone)
#include "tst_swphone.moc"
