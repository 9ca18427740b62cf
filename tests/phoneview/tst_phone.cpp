// Phone tiles streaming from simcloud's phones: what reaches each phone
// (its input log), the stream presets, the video pause, the remote
// clipboard, the pictures in the tiles and their painted looks.
#include "foundation/GraphicsSetup.h"
#include "foundation/SharedConstants.h"
#include "phoneview/render/QYUVOpenGLWidget.h"
#include "phoneview/stream/SWPhone.h"
#include "phoneview/tile/Phone.h"
#include "phoneview/tile/SharedControlPool.h"
#include "simcloud/client/SimCloud.h"
#include "simcloud/client/WaitFor.h"
#include "tests/support/OwnDisplay.h"
#include "tests/support/RecordingControlRender.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

const QRectF bigTile(0, 0, 300, 560);

// Compares channel by channel and ignores alpha; a difference equal to the tolerance still passes.
bool near(QRgb pixel, const QColor& expected, int tolerance)
{
    return qAbs(qRed(pixel) - expected.red()) <= tolerance &&
           qAbs(qGreen(pixel) - expected.green()) <= tolerance &&
           qAbs(qBlue(pixel) - expected.blue()) <= tolerance;
}

QString describe(QRgb pixel)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

// The darkest channel maximum along a run of pixels: the phones' status bar is (20, 20, 20).
bool isStatusBar(QRgb pixel)
{
    // Taking the largest channel rejects a dark but coloured pixel such as (0, 0, 90). The bound
    // leaves some room above 20 for what video coding and scaling do to the bar.
    return qMax(qRed(pixel), qMax(qGreen(pixel), qBlue(pixel))) < 32;
}

} // namespace

// One tile, CP1001, streams through the whole run, and most cases send something through it and
// read what the phone logged. A case clears the log, acts, waits for the events or a barrier, and
// compares; cleanup then brings the tile back to its usual state. Cases about looks make tiles of
// their own that never connect.
class TestPhone : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test runs this after each test function and after each row of a data-driven one.
    void cleanup();

    void presetTable_data();
    void presetTable();
    void looks_data();
    void looks();
    void controlLookStaysSelected();
    void onlineState();
    void wideExpiry();
    void progressBar();

    void keys_data();
    void keys();
    void touchDragDoesNotJump();
    void touchMovesAreThinned();
    void ownInputMapsToPicture();
    void text_data();
    void text();
    void textsKeepTheirOrder();
    void location();
    void shake();
    void doubleClickHandsOver();
    void streamPresets_data();
    void streamPresets();
    void deviceCommands();
    void pauseOutOfView();
    void pauseWhenMinimised();
    void remoteClipboard();
    void playInfoGoesToControlWindow();
    void livePicture();
    void rotatedPicture();
    void eachPictureReachesTheScreen();
    void poolTasksSkipFreedTile();
    void screenshot();

private:
    std::shared_ptr<Phone> makeTile(const QString& id, int order, const QPointF& pos,
                                    const QRectF& rect = bigTile);
    std::shared_ptr<Phone> startTile(const QString& id, int order, const QPointF& pos,
                                     const QRectF& rect = bigTile);
    void dropTile(std::shared_ptr<Phone>& tile);
    QJsonArray events(const QString& id, const QString& type) const;
    void clearEvents(const QString& id) const;
    bool waitEvents(const QString& id, const QString& type, int count, int timeoutMs = 8000) const;
    // Everything queued before it has reached the phone once this key arrives.
    bool barrier(const std::shared_ptr<Phone>& tile, const QString& id);
    bool control(const QString& id, const QJsonObject& body) const;
    QImage grabTile(const std::shared_ptr<Phone>& tile) const;

    // Members are destroyed in reverse order, so the tile goes before the panel and the scene, and
    // the simulated phones go last.
    SimCloud sim;
    QTemporaryDir workDir;
    // The directory the test was started in. Pictures are saved here, since workDir is deleted
    // with the test object.
    QString runDir;
    std::unique_ptr<QGraphicsScene> scene;
    std::unique_ptr<QGraphicsView> panel;
    std::shared_ptr<Phone> tile; // CP1001, streaming for most tests
    // Raised before each use, so the first barrier key is 201. That is above the codes the cases
    // send themselves, 172 being the highest, so a barrier is not taken for a key under test.
    int barrierCode = 200;
};

void TestPhone::initTestCase()
{
    // Read before the working directory changes in the lines below.
    runDir = QDir::currentPath();
    QVERIFY(workDir.isValid());
    QVERIFY(QDir::setCurrent(workDir.path()));
    QVERIFY(sim.start());

    // The scene is much larger than the 1240x620 view, so a tile at (2000, 2000) or (3000, 3000)
    // is in the scene but out of sight.
    scene = std::make_unique<QGraphicsScene>(0, 0, 4000, 4000);
    panel = std::make_unique<QGraphicsView>(scene.get());
    panel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    panel->resize(1240, 620);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    panel->centerOn(0, 0);

    tile = startTile(QStringLiteral("CP1001"), 1, QPointF(10, 10));
    QVERIFY(tile);
}

void TestPhone::cleanupTestCase()
{
    // The tile leaves the scene while the scene still exists. The pool is then drained, so no
    // queued call is running when the view and the scene go.
    dropTile(tile);
    sharedControlPool()->waitForDone();
    panel.reset();
    scene.reset();
}

void TestPhone::cleanup()
{
    // The tile is null when it could not be started, and then there is nothing to restore.
    if (tile) {
        tile->setTrans2(false);
        tile->setWindowMinimized(false);
        if (tile->getCtx()->isInControl())
            tile->setInControl(false);
        tile->setMainControlRender(nullptr);
        tile->setPos(10, 10);
        // Comes after the window state, control and position are restored, so the tile decides
        // about its video from the state the next case expects.
        tile->updateScreenCast();
        // What the test left queued reaches the phone before the next one starts.
        QVERIFY(barrier(tile, QStringLiteral("CP1001")));
    }
}

std::shared_ptr<Phone> TestPhone::makeTile(const QString& id, int order, const QPointF& pos,
                                           const QRectF& rect)
{
    auto t =
        std::make_shared<Phone>(order, id, QStringLiteral("云手机%1").arg(order, 2, 10, QLatin1Char('0')),
                                QStringLiteral("工作室A"), rect);
    // The scene now counts the item as its own and would delete it when destroyed, while the
    // shared_ptr owns it too. Each tile therefore has to leave through dropTile before the scene
    // goes.
    scene->addItem(t.get());
    t->setPos(pos);
    t->setPanel(panel.get());
    return t;
}

// A tile streaming the phone at the largest preset, with its first picture shown.
std::shared_ptr<Phone> TestPhone::startTile(const QString& id, int order, const QPointF& pos,
                                            const QRectF& rect)
{
    std::shared_ptr<Phone> t = makeTile(id, order, pos, rect);
    const QString text = sim.connectText(id);
    // A usable connect text has four fields, so three commas.
    if (text.count(QLatin1Char(',')) != 3) {
        qWarning() << "no connect text for" << id;
        return nullptr;
    }
    // The wait below counts events from zero, so what an earlier tile of the same phone left in
    // the log must not be included.
    clearEvents(id);
    // 300 lies in the 270 to 349 band: longest side 512, bit rate 2048, 8 frames a second. Set
    // before connecting, it is the level the tile asks for as it starts.
    t->applyStreamPreset(300);
    t->creatCloudPhone(text);
    // The first second ends with the tile's preset; after it the tile watches its visibility.
    if (!waitEvents(id, QStringLiteral("videoLevel"), 2) ||
        !waitFor([&] { return t->videoView()->frameSize().isValid(); })) {
        qWarning() << "tile" << id << "did not start";
        return nullptr;
    }
    return t;
}

void TestPhone::dropTile(std::shared_ptr<Phone>& t)
{
    // May be called twice or on a tile that was never made. removeItem gives ownership back from
    // the scene, so that reset drops the last reference unless a control window still holds one.
    if (!t)
        return;
    scene->removeItem(t.get());
    t.reset();
}

QJsonArray TestPhone::events(const QString& id, const QString& type) const
{
    return sim.phoneEvents(id, type);
}

void TestPhone::clearEvents(const QString& id) const
{
    sim.clearPhoneEvents(id);
}

bool TestPhone::waitEvents(const QString& id, const QString& type, int count, int timeoutMs) const
{
    // Waits for at least count events, so callers that need an exact number compare the size
    // afterwards.
    return waitFor([&] { return events(id, type).size() >= count; }, timeoutMs);
}

// Draining the pool first makes sure the calls handed to it have been sent; the key then travels
// behind them. Its code is new each time, so a key from an earlier barrier cannot end the wait.
// This also lets a case prove that something was not sent: after the barrier it would already be
// in the log.
bool TestPhone::barrier(const std::shared_ptr<Phone>& t, const QString& id)
{
    sharedControlPool()->waitForDone();
    const int code = ++barrierCode;
    t->msg_key(Phone::KeyDown, code, 0, 0, 0);
    return waitFor([&] {
        for (const QJsonValue& e : events(id, QStringLiteral("key")))
            if (e.toObject().value("code").toInt() == code)
                return true;
        return false;
    });
}

bool TestPhone::control(const QString& id, const QJsonObject& body) const
{
    return sim.controlPhone(id, body);
}

QImage TestPhone::grabTile(const std::shared_ptr<Phone>& t) const
{
    return t->videoView()->grabImage();
}

// ---- tiles on their own

void TestPhone::presetTable_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("command");
    QTest::newRow("0") << 0 << "set:maxSize=256,bit-rate=256,fps=3";
    // The rows stand on both sides of each limit: 89 and 90, 179 and 180, 269 and 270, 349 and
    // 350. Scales below 0 or from 350 up have no preset.
    QTest::newRow("89") << 89 << "set:maxSize=256,bit-rate=256,fps=3";
    QTest::newRow("90") << 90 << "set:maxSize=256,bit-rate=512,fps=4";
    QTest::newRow("179") << 179 << "set:maxSize=256,bit-rate=512,fps=4";
    QTest::newRow("180") << 180 << "set:maxSize=512,bit-rate=1024,fps=6";
    QTest::newRow("269") << 269 << "set:maxSize=512,bit-rate=1024,fps=6";
    QTest::newRow("270") << 270 << "set:maxSize=512,bit-rate=2048,fps=8";
    QTest::newRow("349") << 349 << "set:maxSize=512,bit-rate=2048,fps=8";
    QTest::newRow("350") << 350 << "";
    QTest::newRow("-1") << -1 << "";
}

void TestPhone::presetTable()
{
    QFETCH(int, scale);
    QFETCH(QString, command);
    const std::optional<StreamLevel> preset = Phone::streamPreset(scale);
    QCOMPARE(preset ? preset->toCommand() : QString(), command);
}

void TestPhone::looks_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QColor>("header");
    QTest::newRow("normal") << "normal" << colorWhite;
    QTest::newRow("selected") << "selected" << colorPrimary;
    QTest::newRow("under control") << "control" << colorBadge;
    QTest::newRow("stream lost") << "lost" << colorPurple;
}

void TestPhone::looks()
{
    QFETCH(QString, state);
    QFETCH(QColor, header);
    // The tile sits outside the view and is never connected, so what is read back comes from its
    // own painting and not from video.
    std::shared_ptr<Phone> t =
        makeTile(QStringLiteral("CP9001"), 7, QPointF(2000, 2000), QRectF(0, 0, 200, 360));
    if (state == QLatin1String("selected"))
        t->setSelected(true);
    else if (state == QLatin1String("control"))
        t->getCtx()->setInControl(true);
    else if (state == QLatin1String("lost"))
        t->getCtx()->setDisconnected(true);

    QImage image(200, 360, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    // The source is the tile's rectangle in the scene and the target has the same size, so a pixel
    // of the image is a point of the tile.
    scene->render(&painter, QRectF(0, 0, 200, 360), t->sceneBoundingRect());
    painter.end();
    // The header's right end (past the name) has the header's fill.
    const QRgb pixel = image.pixel(190, 6);
    QVERIFY2(near(pixel, header, 3), qPrintable(describe(pixel)));
    dropTile(t);
}

void TestPhone::controlLookStaysSelected()
{
    std::shared_ptr<Phone> t =
        makeTile(QStringLiteral("CP9002"), 8, QPointF(2000, 2000), QRectF(0, 0, 200, 360));
    QSignalSpy selectedSpy(t.get(), &Phone::selectedChanged);
    t->getCtx()->setInControl(true);
    // Clearing the selection is what a click elsewhere in the grid would do. By the end of the
    // paint below, a tile under control must be selected all the same.
    scene->clearSelection();
    QImage image(200, 360, QImage::Format_ARGB32);
    QPainter painter(&image);
    scene->render(&painter, QRectF(0, 0, 200, 360), t->sceneBoundingRect());
    painter.end();
    QVERIFY(t->isSelected());
    QVERIFY(!selectedSpy.isEmpty());
    QCOMPARE(selectedSpy.last().at(0).toBool(), true);

    // A deselection from the device row is refused and announced as selected.
    selectedSpy.clear();
    t->pSetSelected(false);
    // One signal, carrying true although false was asked for, so that a listener which already
    // cleared its mark sets it again.
    QCOMPARE(selectedSpy.count(), 1);
    QCOMPARE(selectedSpy.at(0).at(0).toBool(), true);
    QVERIFY(t->isSelected());
    dropTile(t);
}

void TestPhone::onlineState()
{
    std::shared_ptr<Phone> t = makeTile(QStringLiteral("CP9003"), 9, QPointF(2000, 2000));
    QSignalSpy spy(t.get(), &Phone::IsOfflineChanged);
    QVERIFY(!t->getCtx()->isOffline()); // a new tile counts as online and ready

    t->setIsOffline(false);
    QCOMPARE(spy.count(), 1);
    // The signal follows readiness and not the bare flag: the tile was online before and after,
    // but the new time stamp makes it not ready for 800 ms.
    QVERIFY(t->getCtx()->isOffline()); // online less than 800 ms
    const quint64 since = t->getCtx()->onlineSince;
    QVERIFY(PhoneCtx::tickCount() - since < 800);

    // Already not ready: going offline changes nothing.
    t->setIsOffline(true);
    QCOMPARE(spy.count(), 1);

    // Moves the stamp back to the limit, so the tile is ready again and going offline is a real
    // change, announced with true.
    t->getCtx()->onlineSince = PhoneCtx::tickCount() - 800;
    QVERIFY(!t->getCtx()->isOffline());
    t->setIsOffline(true);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.last().at(0).toBool(), true);
    QVERIFY(t->getCtx()->isOffline());
    dropTile(t);
}

void TestPhone::wideExpiry()
{
    std::shared_ptr<Phone> t = makeTile(QStringLiteral("CP9004"), 10, QPointF(2000, 2000));
    // Beyond 2147483647, the largest signed 32-bit value, so a narrower field on the way would
    // change it.
    const qint64 year2100 = 4102444800LL;
    t->setExpireTime(year2100);
    QCOMPARE(t->getExpireTime(), year2100);
    dropTile(t);
}

void TestPhone::progressBar()
{
    std::shared_ptr<Phone> t =
        makeTile(QStringLiteral("CP9005"), 11, QPointF(2000, 2000), QRectF(0, 0, 208, 360));
    t->setProcessBarVisible(true);
    // Half of 200 from x = 4 ends at 104, so the samples at 50 and 150 lie well inside the filled
    // and the empty part.
    t->setProcessBarValue(50);
    QImage image(208, 360, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    scene->render(&painter, QRectF(0, 0, 208, 360), t->sceneBoundingRect());
    painter.end();
    // A bar 200 wide from x = 4 along the bottom, half of it filled.
    QVERIFY2(near(image.pixel(50, 357), colorPrimary, 3), qPrintable(describe(image.pixel(50, 357))));
    QVERIFY2(near(image.pixel(150, 357), colorWhite, 3), qPrintable(describe(image.pixel(150, 357))));
    dropTile(t);
}

// ---- messages to a streaming phone

void TestPhone::keys_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("code");
    QTest::newRow("key down") << "down" << 1 << 30;
    QTest::newRow("key up") << "up" << 2 << 30;
    QTest::newRow("other type counts as up") << "motion" << 2 << 30;
    // Home, back and the task switcher each travel as one event with action 3, not as a down and
    // an up.
    QTest::newRow("home") << "home" << 3 << 172;
    QTest::newRow("back") << "back" << 3 << 158;
    QTest::newRow("task switcher") << "task" << 3 << 139;
    QTest::newRow("heartbeat") << "heart" << 2 << 0;
}

void TestPhone::keys()
{
    QFETCH(QString, call);
    QFETCH(int, action);
    QFETCH(int, code);
    const QString id = QStringLiteral("CP1001");
    clearEvents(id);
    const std::map<QString, std::function<void()>> calls = {
        {"down", [&] { tile->msg_key(Phone::KeyDown, 30, 0, 0x1000, 0); }},
        {"up", [&] { tile->msg_key(Phone::KeyUp, 30, 0, 0x1000, 0); }},
        {"motion", [&] { tile->msg_key(Phone::Motion, 30, 0, 0x1000, 0); }},
        {"home", [&] { tile->msg_Home(); }},
        {"back", [&] { tile->msg_Return(); }},
        {"task", [&] { tile->msg_Task(); }},
        {"heart", [&] { tile->msg_heart(); }},
    };
    // at() throws on a name that is not in the map, so a mistyped row does not pass unnoticed.
    calls.at(call)();
    QVERIFY(waitEvents(id, QStringLiteral("key"), 1));
    QVERIFY(barrier(tile, id));
    const QJsonArray keys = events(id, QStringLiteral("key"));
    // The barrier key is logged too. A size of exactly 2 also shows that the call sent no second
    // event.
    QCOMPARE(keys.size(), 2); // the key, then the barrier
    QCOMPARE(keys[0].toObject().value("action").toInt(), action);
    QCOMPARE(keys[0].toObject().value("code").toInt(), code);
}

void TestPhone::touchDragDoesNotJump()
{
    const QString id = QStringLiteral("CP1001");
    // A screen of another shape than the tile's requested picture: the
    // picture the phone sends (its source) is then smaller than asked.
    QVERIFY(control(id, {{"action", "sourceSize"}, {"width", 1080}, {"height", 2400}}));
    SWPView* sink = tile->swPhone()->view().get();
    // The phone fits its screen into a height of 512: 1080 * 512 / 2400 = 230.4, so 230 wide. The
    // tile still asked for 288x512, the shape of a 720x1280 screen.
    QVERIFY(waitFor([&] { return sink->getSrcWidth() == 230 && sink->getSrcHeight() == 512; }));
    QCOMPARE(sink->dstSize(), QSize(288, 512));
    clearEvents(id);

    const int srcW = sink->getSrcWidth();
    const int srcH = sink->getSrcHeight();
    const float x0 = 0.25f;
    const float y0 = 0.5f;
    tile->msg_mouseButton(x0, y0, Phone::ButtonDown, 1, 0);
    const int moves = 5;
    for (int i = 1; i <= moves; ++i) {
        // Longer than the 22 ms within which moves are dropped, so all five travel.
        QTest::qWait(30);
        tile->msg_mouseMove(x0 + 0.01f * i, y0 + 0.01f * i, 0.01f, 0.01f, 1);
    }
    tile->msg_mouseButton(x0 + 0.05f, y0 + 0.05f, Phone::ButtonUp, 1, 0);
    QVERIFY(waitEvents(id, QStringLiteral("touch"), moves + 2));

    const QJsonArray touches = events(id, QStringLiteral("touch"));
    QCOMPARE(touches.size(), moves + 2);
    QJsonObject down = touches[0].toObject();
    QCOMPARE(down.value("action").toInt(), 0);
    // Positions are fractions of the picture really sent: 230 * 0.25 gives 57. Scaled by the
    // requested 288 it would be 72, which is about 68 screen pixels further right.
    QCOMPARE(down.value("x").toInt(), int(srcW * x0));
    QCOMPARE(down.value("y").toInt(), int(srcH * y0));
    QCOMPARE(down.value("refWidth").toInt(), srcW);
    QCOMPARE(down.value("refHeight").toInt(), srcH);
    int lastX = down.value("screenX").toInt();
    int lastY = down.value("screenY").toInt();
    for (int i = 1; i <= moves; ++i) {
        const QJsonObject move = touches[i].toObject();
        QCOMPARE(move.value("action").toInt(), 2);
        // The same float expression as the one sent, cut off in the same way, so the comparison
        // can be exact.
        QCOMPARE(move.value("x").toInt(), int(srcW * (x0 + 0.01f * i)));
        QCOMPARE(move.value("y").toInt(), int(srcH * (y0 + 0.01f * i)));
        QCOMPARE(move.value("refWidth").toInt(), srcW);
        // Each step is 1 % of the screen (1080 x 2400), give or take a source pixel.
        const int sx = move.value("screenX").toInt();
        const int sy = move.value("screenY").toInt();
        // A step is 10.8 by 24 screen pixels and one source pixel covers about 4.7, so honest
        // steps stay below 16 and 29. A move measured against another size than the touch down
        // would jump past the limits.
        QVERIFY2(qAbs(sx - lastX) <= 20 && qAbs(sy - lastY) <= 35,
                 qPrintable(
                     QStringLiteral("jump from (%1, %2) to (%3, %4)").arg(lastX).arg(lastY).arg(sx).arg(sy)));
        lastX = sx;
        lastY = sy;
    }
    const QJsonObject up = touches[moves + 1].toObject();
    QCOMPARE(up.value("action").toInt(), 1);
    // Lifting the finger carries no position; -1 stands in both fields whatever the caller passed.
    QCOMPARE(up.value("x").toInt(), -1);
    QCOMPARE(up.value("y").toInt(), -1);

    // Gives the phone its usual screen back and waits for the 288 wide picture, as later cases use
    // the same tile.
    QVERIFY(control(id, {{"action", "sourceSize"}, {"width", 720}, {"height", 1280}}));
    QVERIFY(waitFor([&] { return sink->getSrcWidth() == 288; }));
}

void TestPhone::touchMovesAreThinned()
{
    const QString id = QStringLiteral("CP1001");
    clearEvents(id);
    // No touch down: moves do not travel.
    tile->msg_mouseMove(0.5f, 0.5f, 0.01f, 0.01f, 1);
    QTest::qWait(30);
    tile->msg_mouseButton(0.5f, 0.5f, Phone::ButtonDown, 1, 0);
    QTest::qWait(30);
    tile->msg_mouseMove(0.51f, 0.5f, 0.01f, 0.0f, 1);
    tile->msg_mouseMove(0.52f, 0.5f, 0.01f, 0.0f, 1); // within 22 ms of the last: dropped
    QTest::qWait(30);
    tile->msg_mouseMove(0.9f, 0.5f, 1.5f, 0.0f, 1);   // too far: dropped, and restarts the 22 ms
    tile->msg_mouseMove(0.53f, 0.5f, 0.01f, 0.0f, 1); // dropped by the restarted window
    QTest::qWait(30);
    tile->msg_mouseMove(0.54f, 0.5f, 0.01f, 0.0f, 1);
    // Sent directly after a move and still expected in the log: the thinning is for moves, and a
    // lost release would leave the finger down.
    tile->msg_mouseButton(0.54f, 0.5f, Phone::ButtonUp, 1, 0);
    QVERIFY(barrier(tile, id));

    const int srcW = tile->swPhone()->view()->getSrcWidth();
    const QJsonArray touches = events(id, QStringLiteral("touch"));
    QStringList seen;
    for (const QJsonValue& v : touches)
        seen << QStringLiteral("%1@%2")
                    .arg(v.toObject().value("action").toInt())
                    .arg(v.toObject().value("x").toInt());
    // With a 288 wide source these are 0@144, 2@146 and 2@155, then the release. The moves to
    // 0.52, 0.9 and 0.53 are missing.
    const QStringList expected = {QStringLiteral("0@%1").arg(int(srcW * 0.5f)),
                                  QStringLiteral("2@%1").arg(int(srcW * 0.51f)),
                                  QStringLiteral("2@%1").arg(int(srcW * 0.54f)), QStringLiteral("1@-1")};
    QCOMPARE(seen, expected);
}

void TestPhone::ownInputMapsToPicture()
{
    const QString id = QStringLiteral("CP1001");
    // Where the picture lies inside the tile's view. Input is measured from its corner and not
    // from the tile's.
    const QRect picture = tile->videoView()->viewRect();
    QVERIFY(picture.width() > 100);
    const int srcW = tile->swPhone()->view()->getSrcWidth();
    const int srcH = tile->swPhone()->view()->getSrcHeight();
    clearEvents(id);

    // A quarter across but half way down, so swapped axes would show in the result.
    const QPoint inside = picture.topLeft() + QPoint(picture.width() / 4, picture.height() / 2);
    QVERIFY(tile->mousePressEvent(Qt::LeftButton, inside));
    QVERIFY(tile->mouseReleaseEvent(Qt::LeftButton, inside));
    // Five pixels beyond the picture's corner: the press is refused and must add no touch.
    QVERIFY(!tile->mousePressEvent(Qt::LeftButton, picture.bottomRight() + QPoint(5, 5)));
    QVERIFY(tile->mousePressEvent(Qt::RightButton, inside));   // nothing
    QVERIFY(tile->mouseReleaseEvent(Qt::RightButton, inside)); // the back key
    QVERIFY(barrier(tile, id));

    const QJsonArray touches = events(id, QStringLiteral("touch"));
    // The left press and release alone. The right button sends no touch, just the back key on
    // release, which is the first of the two keys checked below.
    QCOMPARE(touches.size(), 2);
    const float fx = float(inside.x() - picture.x()) / picture.width();
    const float fy = float(inside.y() - picture.y()) / picture.height();
    QCOMPARE(touches[0].toObject().value("x").toInt(), int(srcW * fx));
    QCOMPARE(touches[0].toObject().value("y").toInt(), int(srcH * fy));
    QCOMPARE(touches[1].toObject().value("action").toInt(), 1);
    const QJsonArray keys = events(id, QStringLiteral("key"));
    QCOMPARE(keys.size(), 2);
    QCOMPARE(keys[0].toObject().value("action").toInt(), 3);
    QCOMPARE(keys[0].toObject().value("code").toInt(), 158);
}

void TestPhone::text_data()
{
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("hex");
    QTest::newRow("typed text, no zero byte") << false << "ab" << QByteArray("6162");
    QTest::newRow("paste ends with a zero byte") << true << "ab" << QByteArray("616200");
    // Two characters of three bytes each and the closing zero: the event's length is 7, counted in
    // bytes and not in characters.
    QTest::newRow("paste is UTF-8") << true << "你好" << QByteArray("e4bda0e5a5bd00");
}

void TestPhone::text()
{
    QFETCH(bool, paste);
    QFETCH(QString, text);
    QFETCH(QByteArray, hex);
    const QString id = QStringLiteral("CP1001");
    clearEvents(id);
    if (paste)
        QVERIFY(tile->msg_paste(text));
    else
        tile->control_char(text.toUtf8().constData());
    QVERIFY(waitEvents(id, QStringLiteral("text"), 1));
    const QJsonObject event = events(id, QStringLiteral("text"))[0].toObject();
    QCOMPARE(event.value("hex").toString().toLatin1(), hex);
    QCOMPARE(event.value("length").toInt(), hex.size() / 2);
}

// Sent one after another, texts arrive in that order although the control
// pool has several threads.
void TestPhone::textsKeepTheirOrder()
{
    const QString id = QStringLiteral("CP1001");
    clearEvents(id);
    QStringList sent;
    for (int n = 0; n < 60; ++n) {
        sent << QStringLiteral("t%1").arg(n, 2, 10, QLatin1Char('0'));
        // The UTF-8 bytes are a temporary that ends with this statement, so control_char has to
        // copy them before it leaves the sending to a pool thread.
        tile->control_char(sent.last().toUtf8().constData());
    }
    QVERIFY(waitEvents(id, QStringLiteral("text"), sent.size()));
    QStringList arrived;
    for (const QJsonValue& v : events(id, QStringLiteral("text")))
        arrived << QString::fromUtf8(QByteArray::fromHex(v.toObject().value("hex").toString().toLatin1()));
    QCOMPARE(arrived, sent);
}

void TestPhone::location()
{
    const QString id = QStringLiteral("CP1001");
    clearEvents(id);
    tile->control_pos(116.397128, 39.916527);
    QVERIFY(waitEvents(id, QStringLiteral("location"), 1));
    const QJsonObject event = events(id, QStringLiteral("location"))[0].toObject();
    QCOMPARE(event.value("longitude").toDouble(), 116.397128);
    QCOMPARE(event.value("latitude").toDouble(), 39.916527);
    // Longitude and latitude lead a row of eight numbers; the other six must be sent as zeros.
    const QJsonArray values = event.value("values").toArray();
    QCOMPARE(values.size(), 8);
    for (int i = 2; i < 8; ++i)
        QCOMPARE(values[i].toDouble(), 0.0);
}

void TestPhone::shake()
{
    const QString id = QStringLiteral("CP1001");
    clearEvents(id);
    tile->msg_Shake();
    QVERIFY(waitEvents(id, QStringLiteral("gyro"), 6));
    // The wait above ends at the sixth event. This pause gives a seventh time to arrive, so the
    // full comparison below would notice it.
    QTest::qWait(150);
    QStringList xs;
    for (const QJsonValue& v : events(id, QStringLiteral("gyro"))) {
        const QJsonObject o = v.toObject();
        QCOMPARE(o.value("y").toDouble(), 0.0);
        QCOMPARE(o.value("z").toDouble(), 0.0);
        xs << QString::number(o.value("x").toDouble());
    }
    QCOMPARE(xs, QStringList({"600", "0", "-600", "0", "600", "0"}));
}

void TestPhone::doubleClickHandsOver()
{
    RecordingControlRender mainWindow;
    tile->setMainControlRender(&mainWindow);
    QSignalSpy inControl(tile.get(), &Phone::InControlChanged);
    // From the tile through the scene to the viewport, since the click is made on the view like a
    // user's.
    const QPoint onTile = panel->mapFromScene(tile->mapToScene(QPointF(150, 300)));
    QTest::mouseDClick(panel->viewport(), Qt::LeftButton, Qt::NoModifier, onTile);
    QCOMPARE(mainWindow.count("setControlPhone CP1001"), 1);
    QVERIFY(mainWindow.phone == tile);
    QCOMPARE(inControl.count(), 1);
    QCOMPARE(inControl.at(0).at(0).toBool(), true);
    QVERIFY(tile->isInControl());
    // The pictures go to the control window now, so the tile hides its own view until it is
    // released.
    QVERIFY(!tile->videoView()->isShown());
    QTRY_VERIFY(mainWindow.count("renderImage") > 0);

    // Again on the phone the window already shows: the window is raised.
    QTest::mouseDClick(panel->viewport(), Qt::LeftButton, Qt::NoModifier, onTile);
    QCOMPARE(mainWindow.count("raiseControlWindow"), 1);
    // Still one handover: the second double click raises the window without setting the phone
    // again.
    QCOMPARE(mainWindow.count("setControlPhone"), 1);

    // The window lets go (as the real one does, through the tile).
    mainWindow.releaseControlPhone();
    tile->setInControl(false);
    QVERIFY(tile->videoView()->isShown());
}

void TestPhone::streamPresets_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<int>("fps");
    QTest::newRow("0") << 0 << 144 << 256 << 256 << 3;
    QTest::newRow("89") << 89 << 144 << 256 << 256 << 3;
    QTest::newRow("90") << 90 << 144 << 256 << 512 << 4;
    QTest::newRow("179") << 179 << 144 << 256 << 512 << 4;
    QTest::newRow("180") << 180 << 288 << 512 << 1024 << 6;
    QTest::newRow("269") << 269 << 288 << 512 << 1024 << 6;
    QTest::newRow("270") << 270 << 288 << 512 << 2048 << 8;
    QTest::newRow("349") << 349 << 288 << 512 << 2048 << 8;
    QTest::newRow("350: none") << 350 << 0 << 0 << 0 << 0;
    QTest::newRow("-1: none") << -1 << 0 << 0 << 0 << 0;
}

void TestPhone::streamPresets()
{
    QFETCH(int, scale);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bitrate);
    QFETCH(int, fps);
    const QString id = QStringLiteral("CP1001");
    // Lets level requests from the previous row arrive before the log is cleared; otherwise they
    // would be counted here.
    QVERIFY(barrier(tile, id));
    clearEvents(id);
    tile->applyStreamPreset(scale);
    QVERIFY(barrier(tile, id));
    const QJsonArray levels = events(id, QStringLiteral("videoLevel"));
    const int maxSize = tile->getMaxSize();
    const QSize dstSize = tile->swPhone()->view()->dstSize();
    // The results are already stored, so the tile gets its usual preset back before the
    // comparisons, each of which leaves the function when it fails.
    tile->applyStreamPreset(300);
    if (width == 0) {
        QCOMPARE(levels.size(), 0);
        return;
    }
    QCOMPARE(levels.size(), 2);
    // A preset travels as two requests with the same bit rate and frame rate: first the smallest
    // picture, then the size wanted. For scale 180 that is 144x256 and then 288x512.
    const QSize sizes[] = {QSize(144, 256), QSize(width, height)};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject level = levels[i].toObject();
        QCOMPARE(level.value("resolutionLevel").toInt(), 0);
        QCOMPARE(level.value("videoQuality").toInt(), 0);
        QCOMPARE(QSize(level.value("width").toInt(), level.value("height").toInt()), sizes[i]);
        QCOMPARE(level.value("bitrate").toInt(), bitrate);
        QCOMPARE(level.value("fps").toInt(), fps);
    }
    // The preset's size is the longer side, which for this portrait phone is the height.
    QCOMPARE(maxSize, height);
    QCOMPARE(dstSize, QSize(width, height));
}

void TestPhone::deviceCommands()
{
    const QString id = QStringLiteral("CP1001");
    const QString command = QStringLiteral("set:maxSize=1280,bit-rate=2560,fps=30");
    auto levelsSeen = [&] { return sim.videoLevels(id); };

    // Not under control: the device's command is dropped.
    QVERIFY(barrier(tile, id));
    clearEvents(id);
    tile->msg_updateMaxSize(command);
    QVERIFY(barrier(tile, id));
    QCOMPARE(levelsSeen(), QStringList());

    // Under a per-phone window: applied, at most 20 frames a second.
    RecordingControlRender window;
    tile->setControlRender(&window);
    // Setting the window on the tile also tells the window which phone it shows.
    QCOMPARE(window.phoneId, id);
    clearEvents(id);
    tile->msg_updateMaxSize(command);
    QVERIFY(barrier(tile, id));
    // The command asks for 30 frames and 20 are sent, while size and bit rate pass unchanged. 1280
    // is the longer side, so the other is 720.
    QCOMPARE(levelsSeen(), QStringList({"144x256/2560/20", "720x1280/2560/20"}));

    // Once released, one command still goes through, then the tile's presets rule.
    tile->setControlRender(nullptr);
    window.releaseControlPhone();
    clearEvents(id);
    tile->msg_updateMaxSize(command);
    tile->msg_updateMaxSize(command);
    QVERIFY(barrier(tile, id));
    // Two commands were given but one pair of requests is logged, so the second was dropped. With
    // no window attached, the frame rate is no longer cut to 20.
    QCOMPARE(levelsSeen(), QStringList({"144x256/2560/30", "720x1280/2560/30"}));
    tile->applyStreamPreset(300);
    QVERIFY(barrier(tile, id));
}

void TestPhone::pauseOutOfView()
{
    const QString id = QStringLiteral("CP1001");
    clearEvents(id);
    QSignalSpy refresh(tile.get(), &Phone::refreshScreenReq);
    tile->setPos(3000, 3000);
    QVERIFY(waitEvents(id, QStringLiteral("screenCast"), 1));
    QCOMPARE(events(id, QStringLiteral("screenCast"))[0].toObject().value("on").toBool(), false);
    // The log shows the request; this waits until the phone itself says it is paused, so the
    // return below starts from a real pause.
    QVERIFY(waitFor([&] { return sim.phone("CP1001").value("paused").toBool(); }));
    // Forgets the signals from moving away, so that the count below belongs to the return.
    refresh.clear();

    tile->setPos(10, 10);
    QVERIFY(waitEvents(id, QStringLiteral("screenCast"), 2));
    QCOMPARE(events(id, QStringLiteral("screenCast"))[1].toObject().value("on").toBool(), true);
    QVERIFY(refresh.count() >= 1);
    QVERIFY(barrier(tile, id));
    // Back in view, the tile asks for its preset again.
    QCOMPARE(events(id, QStringLiteral("videoLevel")).size(), 2);
}

void TestPhone::pauseWhenMinimised()
{
    const QString id = QStringLiteral("CP1001");
    clearEvents(id);
    tile->setWindowMinimized(true);
    // No wait in between: both changes must travel, off before on, and not cancel each other out.
    tile->setWindowMinimized(false);
    QVERIFY(barrier(tile, id));
    QJsonArray casts = events(id, QStringLiteral("screenCast"));
    QCOMPARE(casts.size(), 2);
    QCOMPARE(casts[0].toObject().value("on").toBool(), false);
    QCOMPARE(casts[1].toObject().value("on").toBool(), true);

    // The phone under control keeps its video.
    clearEvents(id);
    tile->setInControl(true);
    tile->setWindowMinimized(true);
    QVERIFY(barrier(tile, id));
    // The barrier has passed, so an empty list means no pause was sent, not that it is still on
    // its way.
    QCOMPARE(events(id, QStringLiteral("screenCast")).size(), 0);
    tile->setWindowMinimized(false);
}

void TestPhone::remoteClipboard()
{
    // The X clipboard is shared with every other test on the display: the
    // texts carry this process's id, and only they (or an empty text this
    // process put there) count.
    const QString id = QStringLiteral("CP1001");
    const QString tag = QStringLiteral("#%1#").arg(QCoreApplication::applicationPid());
    QClipboard* clipboard = QGuiApplication::clipboard();
    QStringList ownChanges;
    const QMetaObject::Connection watch = connect(clipboard, &QClipboard::dataChanged, this, [&] {
        const QString text = clipboard->text();
        if (text.contains(tag) || (text.isEmpty() && clipboard->ownsClipboard()))
            ownChanges << text;
    });
    // Reports each text that reaches the phone's stream object, used or not. Without it, an
    // unchanged clipboard could just mean that nothing had come yet.
    QSignalSpy arrived(tile->swPhone(), &SWPhone::copyFromRemote);

    // Not under control: ignored.
    QVERIFY(control(id, {{"action", "clipboard"}, {"text", "not for us " + tag}}));
    QTRY_VERIFY(!arrived.isEmpty());
    // Time for a wrong clipboard change to show up after the text has arrived.
    QTest::qWait(50);
    QCOMPARE(ownChanges, QStringList());

    // Under control: it reaches the system clipboard.
    tile->setInControl(true);
    const QString copied = QStringLiteral("复制的文字 ") + tag;
    QVERIFY(control(id, {{"action", "clipboard"}, {"text", copied}}));
    QTRY_COMPARE(ownChanges, QStringList({copied}));

    // An empty text leaves the clipboard alone.
    arrived.clear();
    QVERIFY(control(id, {{"action", "clipboard"}, {"text", ""}}));
    QTRY_VERIFY(!arrived.isEmpty());
    QTest::qWait(50);
    QCOMPARE(ownChanges, QStringList({copied}));
    // The lambda refers to local variables, so it must not be called once this function has
    // returned.
    disconnect(watch);
}

void TestPhone::playInfoGoesToControlWindow()
{
    const QString id = QStringLiteral("CP1001");
    RecordingControlRender mainWindow;
    tile->setMainControlRender(&mainWindow);
    QSignalSpy arrived(tile->swPhone(), &SWPhone::playInfo);
    QVERIFY(control(id, {{"action", "playInfo"}, {"text", "not shown"}}));
    QTRY_VERIFY(!arrived.isEmpty());
    QTest::qWait(50);
    // The text has arrived, but a tile that is not under control does not pass it on, although the
    // window is already set.
    QVERIFY(mainWindow.playInfo.isEmpty());

    tile->setInControl(true);
    QVERIFY(control(id, {{"action", "playInfo"}, {"text", "码率 2048"}}));
    QTRY_COMPARE(mainWindow.playInfo, QStringList({"码率 2048"}));
    // Frames now go to the window, not the tile.
    QTRY_VERIFY(mainWindow.count("renderImage") > 0);
}

void TestPhone::livePicture()
{
    // The tile's own view holds the phone's screen: a status bar along the top
    // of a picture that fills the portrait view (once the tile's own level is
    // back after the case before left the control window).
    QVERIFY(waitFor([&] { return tile->videoView()->frameSize() == QSize(288, 512); }));
    const QImage grabbed = grabTile(tile);
    const qreal ratio = grabbed.devicePixelRatio();
    QCOMPARE(tile->videoView()->viewRect(), QRect(QPoint(0, 0), tile->videoView()->size()));
    // Positions are in logical pixels while the grabbed image is in device pixels, hence the
    // ratio. Four pixels down lies inside the bar and off the edge.
    const int barY = int(4 * ratio);
    QVERIFY2(isStatusBar(grabbed.pixel(grabbed.width() / 2, barY)),
             qPrintable(describe(grabbed.pixel(grabbed.width() / 2, barY))));
    // A second sample low in the picture, so that a wholly black tile does not pass as a status
    // bar.
    const QRgb body = grabbed.pixel(grabbed.width() / 2, grabbed.height() * 3 / 4);
    QVERIFY2(!isStatusBar(body), qPrintable(describe(body)));
}

void TestPhone::rotatedPicture()
{
    const QString id = QStringLiteral("CP1001");
    QYUVOpenGLWidget* view = tile->videoView();

    // The phone turned to landscape sends a portrait picture with its content
    // turned. Unfitted (trans2), the tile turns it back: landscape and upright,
    // letterboxed in the portrait view with the status bar along its top.
    tile->setTrans2(true);
    QVERIFY(control(id, {{"action", "rotation"}, {"rotation", 1}}));
    QVERIFY(waitFor([&] { return view->frameSize() == QSize(512, 288); }));
    QVERIFY(waitFor([&] { return tile->swPhone()->dataSource()->getScreenRotation() == 1; }));
    QTest::qWait(300); // a picture drawn after the turn
    QImage grabbed = grabTile(tile);
    qreal ratio = grabbed.devicePixelRatio();
    QRect picture = view->viewRect();
    QVERIFY2(picture.height() < picture.width(),
             qPrintable(QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height())));
    QPoint top(int((picture.center().x()) * ratio), int((picture.top() + 3) * ratio));
    QVERIFY2(isStatusBar(grabbed.pixel(top)), qPrintable(describe(grabbed.pixel(top))));
    // The right edge is compared twice in this case: upright here it must not show the bar, while
    // in the fitted picture below, whose content lies sideways, it must.
    QPoint side(int((picture.right() - 3) * ratio), int(picture.center().y() * ratio));
    QVERIFY2(!isStatusBar(grabbed.pixel(side)), qPrintable(describe(grabbed.pixel(side))));

    // Fitted to the portrait tile, the turns add up to a whole one: the
    // picture is shown as it comes, RGB888 and unturned.
    tile->setTrans2(false);
    QImage portrait(288, 512, QImage::Format_RGB888);
    portrait.fill(Qt::red);
    // Starts at a value that is not a turn, so the 0 below proves that rotateImage wrote it.
    int applied = -1;
    const QImage shown = tile->rotateImage(portrait, applied);
    QCOMPARE(applied, 0);
    QCOMPARE(shown.format(), QImage::Format_RGB888);
    QCOMPARE(shown.size(), portrait.size());
    QVERIFY(waitFor([&] { return view->frameSize() == QSize(288, 512); }));
    // At 8 frames a second a picture comes about every 125 ms, so one drawn in the new state
    // should be on the view by now.
    QTest::qWait(300);
    grabbed = grabTile(tile);
    ratio = grabbed.devicePixelRatio();
    picture = view->viewRect();
    side = QPoint(int((picture.right() - 3) * ratio), int(picture.center().y() * ratio));
    QVERIFY2(isStatusBar(grabbed.pixel(side)), qPrintable(describe(grabbed.pixel(side))));

    // Turns the phone back and waits for it, since later cases look for the status bar along the
    // top.
    QVERIFY(control(id, {{"action", "rotation"}, {"rotation", 0}}));
    QVERIFY(waitFor([&] { return tile->swPhone()->dataSource()->getScreenRotation() == 0; }));
}

void TestPhone::eachPictureReachesTheScreen()
{
    // What the X server shows, not a fresh render of the scene: a picture
    // reaches the screen only through the repaint the tile asks for.
    QWidget* window = panel->window();
    const QGraphicsProxyWidget* video = tile->videoItem();
    // The middle of the video item, taken through scene, viewport and window, because the screen
    // grab below covers the whole window.
    const QPoint centre = panel->viewport()->mapTo(
        window, panel->mapFromScene(video->mapToScene(video->boundingRect().center())));
    QImage shot;
    // Each colour differs from the one before, so a picture left standing on the screen cannot
    // pass for the new one.
    for (const QColor& colour : {QColor(Qt::red), QColor(Qt::blue), QColor(Qt::green)}) {
        QImage picture(288, 512, QImage::Format_RGB888);
        picture.fill(colour);
        bool shown = false;
        // Sent again while not seen: the phone's own picture may come in between.
        for (int i = 0; i < 25 && !shown; ++i) {
            tile->setImage(picture, QDateTime::currentMSecsSinceEpoch());
            QTest::qWait(40);
            shot = window->screen()->grabWindow(window->winId()).toImage();
            const qreal ratio = shot.devicePixelRatio();
            shown = near(shot.pixel(int(centre.x() * ratio), int(centre.y() * ratio)), colour, 8);
        }
        // Saved before the check, so a failed run leaves its last picture behind; red becomes
        // picture-ff0000.png.
        shot.save(QDir(runDir).filePath(QStringLiteral("picture-%1.png").arg(colour.name().mid(1))));
        QVERIFY2(shown, qPrintable(colour.name()));
    }
    // The phone's own picture back (its clock changes each second) for the tests after this one.
    QVERIFY(waitFor([&] {
        const QImage grabbed = grabTile(tile);
        return isStatusBar(grabbed.pixel(grabbed.width() / 2, int(4 * grabbed.devicePixelRatio())));
    }));
}

void TestPhone::poolTasksSkipFreedTile()
{
    const QString id = QStringLiteral("CP1005");
    std::shared_ptr<Phone> t = startTile(id, 5, QPointF(700, 10), QRectF(0, 0, 200, 360));
    QVERIFY(t);
    clearEvents(id);

    // Hold every pool thread, queue the tile's calls, free the tile, let go.
    QThreadPool* pool = sharedControlPool();
    // One blocking task for each thread, so that whatever is queued afterwards cannot start until
    // the gate opens.
    const int threads = pool->maxThreadCount();
    QSemaphore gate;
    QSemaphore started;
    for (int i = 0; i < threads; ++i)
        pool->start([&] {
            started.release();
            gate.acquire();
        });
    // Proves that all threads are held. Without it, a free thread could run the tile's calls
    // before the tile is gone.
    QVERIFY(started.tryAcquire(threads, 5000));
    // Paste answers true once the text is queued; at this point nothing has been sent.
    QVERIFY(t->msg_paste(QStringLiteral("late")));
    t->control_pos(1.0, 2.0);
    t->msg_heart();
    t->msg_updateMaxSize1(QStringLiteral("set:maxSize=512,bit-rate=1024,fps=6"));
    // The tile is freed while its calls still wait in the pool. They must notice this when they
    // run and leave it alone.
    dropTile(t);
    gate.release(threads);
    // The blocking tasks use the two semaphores on this stack, so they have to finish before the
    // function returns.
    pool->waitForDone();
    // An absence is checked next, so a message sent by mistake gets time to reach the phone's log.
    QTest::qWait(200);
    QCOMPARE(events(id, QStringLiteral("text")).size(), 0);
    QCOMPARE(events(id, QStringLiteral("location")).size(), 0);
    QCOMPARE(events(id, QStringLiteral("videoLevel")).size(), 0);
}

void TestPhone::screenshot()
{
    // Four tiles of live phones in their looks: normal, selected, under control, stream lost.
    std::vector<std::shared_ptr<Phone>> tiles;
    const QRectF small(0, 0, 200, 360);
    for (int i = 0; i < 4; ++i) {
        // CP1002 to CP1005, placed at x = 330, 540, 750 and 960: each is 200 wide with a gap of
        // 10, to the right of CP1001.
        const QString id = QStringLiteral("CP100%1").arg(i + 2);
        std::shared_ptr<Phone> t = startTile(id, i + 2, QPointF(330 + i * 210, 10), small);
        QVERIFY(t);
        tiles.push_back(t);
    }
    tiles[1]->setSelected(true);
    tiles[2]->setInControl(true);
    // Its stream lost for good: the phone refuses the library's reconnects.
    QVERIFY(control(QStringLiteral("CP1005"), {{"action", "refuseLogins"}, {"count", 1000}}));
    QVERIFY(control(QStringLiteral("CP1005"), {{"action", "drop"}}));
    QSignalSpy lost(tiles[3].get(), &Phone::disconnectSwSig);
    // Kept in a variable instead of being checked here, so that the screenshot is still taken and
    // the tiles are still removed when the signal does not come.
    const bool streamLost = lost.wait(15000);
    QTest::qWait(600);

    // Wide enough for the last tile, which ends at x = 1160, and deep enough for tiles reaching
    // from 10 to 370.
    const QImage shot = panel->grab(QRect(0, 0, 1200, 380)).toImage();
    const QString path = QDir(runDir).filePath(QStringLiteral("tiles.png"));
    QVERIFY(shot.save(path));
    qInfo("screenshot of four tiles and CP1001: %s", qPrintable(path));

    const qreal ratio = shot.devicePixelRatio();
    auto headerAt = [&](int tileIndex) {
        // The same spot as in looks, 190 across and 6 down inside the tile, moved by the tile's
        // place; for the first tile that is (520, 16).
        return shot.pixel(int((330 + tileIndex * 210 + 190) * ratio), int(16 * ratio));
    };
    QVERIFY2(near(headerAt(0), colorWhite, 3), qPrintable(describe(headerAt(0))));
    QVERIFY2(near(headerAt(1), colorPrimary, 3), qPrintable(describe(headerAt(1))));
    QVERIFY2(near(headerAt(2), colorBadge, 3), qPrintable(describe(headerAt(2))));
    if (streamLost)
        QVERIFY2(near(headerAt(3), colorPurple, 3), qPrintable(describe(headerAt(3))));
    // The refusal is kept by the phone and not by the tile, so dropping the tile would not end it.
    QVERIFY(control(QStringLiteral("CP1005"), {{"action", "refuseLogins"}, {"count", 0}}));
    for (auto& t : tiles)
        dropTile(t);
    QVERIFY2(streamLost, "the dropped phone's tile did not show its stream as lost");
}

int main(int argc, char** argv)
{
    // Some cases read what the X server shows: another test's window on a
    // shared display would cover the tile.
    if (!startOwnDisplay())
        std::fprintf(stderr, "no private Xvfb; using the shared display\n");
    configureGraphicsBeforeApplication();
    // QApplication connects to the X display as it is built, so the display has to be chosen
    // before this line.
    QApplication app(argc, argv);
    TestPhone test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_phone.moc"
