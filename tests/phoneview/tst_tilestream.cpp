// A tile's stream against simcloud's phones: start, stop, restart and a new
// connect text as the phone sees them (logins and open connections), the
// stop signal, a lost stream, which frames the tile draws or hands to the
// control window, and the hand-over to a control window.
#include "foundation/GraphicsSetup.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/render/QYUVOpenGLWidget.h"
#include "phoneview/stream/SWPhone.h"
#include "phoneview/tile/Phone.h"
#include "phoneview/tile/SharedControlPool.h"
#include "simcloud/client/SimCloud.h"
#include "simcloud/client/WaitFor.h"
#include "tests/support/ProcessWatch.h"
#include "tests/support/RecordingControlRender.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsProxyWidget>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <memory>

namespace {

// The clock that frame stamps are measured against; subtracting an age from it makes a frame that
// old.
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

class TestTileStream : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void stopThenStartAgain();
    void threadsAreNamed();
    void newConnectTextReplacesStream();
    void restart();
    void stopCancelsPendingRestart();
    void lostStream();
    void frames_data();
    void frames();
    void staleFrameReopensGateLater();
    void controlChangeHoldsFramesOnGuiThread();
    void handOver();
    void doubleClickOnLostStream();

private:
    QJsonObject phone(const QString& id) const;
    std::shared_ptr<Phone> addTile(const QString& id, int order);
    QPoint videoCentre(const std::shared_ptr<Phone>& tile) const;
    void doubleClick(const std::shared_ptr<Phone>& tile);
    bool control(const QString& id, const QJsonObject& body) const;
    int streamThreads(const std::shared_ptr<Phone>& tile) const;

    SimCloud sim;
    QTemporaryDir workDir;
    RecordingControlRender render;
    // Shared by the frame tests, so each of them has to leave this tile as it found it.
    std::unique_ptr<PhonePanel> grid;
    // Streams to a port nothing listens on: no frame arrives but the ones a test hands in.
    std::shared_ptr<Phone> quiet;
};

void TestTileStream::initTestCase()
{
    QVERIFY(workDir.isValid());
    QVERIFY(QDir::setCurrent(workDir.path()));
    QVERIFY(sim.start());
    grid = std::make_unique<PhonePanel>();
    // Hand-overs go to a recorder that notes the calls, in place of a real control window.
    grid->mainRender = &render;
    grid->resize(1200, 700);
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));

    quiet = addTile(QStringLiteral("QUIET"), 99);
    // This tile needs a stream object, because frames are treated differently without one. The
    // refused connection keeps the frame counts entirely in the tests' hands.
    quiet->creatCloudPhone(SimClient::closedConnectText());
    grid->layoutPhones();
}

// Lets go of the tiles from the outside in: the recorder's reference, then the shared tile, then
// the panel. Waiting for the pool comes last, so jobs started by this tear-down have also finished
// before the test object goes.
void TestTileStream::cleanupTestCase()
{
    render.releaseControlPhone();
    quiet.reset();
    grid.reset();
    sharedControlPool()->waitForDone();
}

// Runs after each test function and each data row. The recorder's counts therefore start at zero
// every time, and it does not keep a tile alive beyond its test.
void TestTileStream::cleanup()
{
    render.releaseControlPhone();
    render.calls.clear();
}

QJsonObject TestTileStream::phone(const QString& id) const
{
    return sim.phone(id);
}

bool TestTileStream::control(const QString& id, const QJsonObject& body) const
{
    return sim.controlPhone(id, body);
}

// The order number places the tile and also goes into its title. The tile is switched on here, so
// tests can start its stream right away.
std::shared_ptr<Phone> TestTileStream::addTile(const QString& id, int order)
{
    std::shared_ptr<Phone> tile =
        grid->addPhone(id, order, QStringLiteral("云手机%1").arg(order), QString(), QRectF(0, 0, 202, 382));
    tile->setOnOff(true);
    return tile;
}

// Maps the centre of the video from item to scene to view coordinates. The result depends on where
// the tile lies, so tests that click call layoutPhones() first.
QPoint TestTileStream::videoCentre(const std::shared_ptr<Phone>& tile) const
{
    const QGraphicsProxyWidget* video = tile->videoItem();
    return grid->mapFromScene(video->mapToScene(video->boundingRect().center()));
}

void TestTileStream::doubleClick(const std::shared_ptr<Phone>& tile)
{
    const QPoint pos = videoCentre(tile);
    QMouseEvent event(QEvent::MouseButtonDblClick, pos, grid->viewport()->mapToGlobal(pos), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the click before it returns, so the callers can check its effects on the
    // next line without waiting.
    QApplication::sendEvent(grid->viewport(), &event);
}

// The stream's thread is a direct child of the tile, so this count shows both a missing thread and
// one left over from an earlier stream.
int TestTileStream::streamThreads(const std::shared_ptr<Phone>& tile) const
{
    return tile->findChildren<QThread*>(QString(), Qt::FindDirectChildrenOnly).size();
}

// ---- the stream's life

void TestTileStream::stopThenStartAgain()
{
    const QString id = QStringLiteral("CP1006");
    std::shared_ptr<Phone> tile = addTile(id, 6);
    QSignalSpy stopped(tile.get(), &Phone::stopedCloudPhoneSig);
    tile->creatCloudPhone(sim.connectText(id));
    QVERIFY(waitFor([&] { return phone(id).value("logins").toInt() == 1; }));
    // The two numbers differ in kind: logins only adds up over the phone's life, while connected
    // is how many streams are open now.
    QVERIFY(waitFor([&] { return phone(id).value("connected").toInt() == 1; }));
    QCOMPARE(streamThreads(tile), 1);

    tile->stopCloudPhone();
    // The stop signal and the cleared stream pointer are there as soon as stopCloudPhone()
    // returns. The phone sees the connection close a little later, hence the wait after them.
    QCOMPARE(stopped.count(), 1);
    QVERIFY(!tile->swPhone());
    QVERIFY(waitFor([&] { return phone(id).value("connected").toInt() == 0; }));

    // Started again after a reconnect, the next stop is announced too.
    tile->creatCloudPhone(sim.connectText(id));
    QVERIFY(waitFor([&] { return phone(id).value("logins").toInt() == 2; }));
    QVERIFY(waitFor([&] { return phone(id).value("connected").toInt() == 1; }));
    QCOMPARE(streamThreads(tile), 1);
    tile->stopCloudPhone();
    QCOMPARE(stopped.count(), 2);
    QVERIFY(waitFor([&] { return phone(id).value("connected").toInt() == 0; }));

    // A stop with nothing running is answered as well.
    tile->stopCloudPhone();
    QCOMPARE(stopped.count(), 3);
    grid->removePhone(id);
}

// A debugger or top -H tells the tile's thread and the stream's own threads apart.
void TestTileStream::threadsAreNamed()
{
    const QString id = QStringLiteral("CP1005");
    std::shared_ptr<Phone> tile = addTile(id, 5);
    tile->creatCloudPhone(sim.connectText(id));
    // Once a frame is drawn, the session and the decoder have both done work, so their threads
    // exist and can be looked up by name.
    QVERIFY(waitFor([&] { return tile->framesDrawn() > 0; }));
    const QStringList names = processwatch::threadNames(QCoreApplication::applicationPid());
    for (const QString& name :
         {QStringLiteral("tile CP1005"), QStringLiteral("sw-session"), QStringLiteral("sw-decode")})
        QVERIFY2(names.contains(name), qPrintable(name + QStringLiteral(" not in ") + names.join(',')));
    tile->stopCloudPhone();
    grid->removePhone(id);
}

void TestTileStream::newConnectTextReplacesStream()
{
    const QString id = QStringLiteral("CP1007");
    std::shared_ptr<Phone> tile = addTile(id, 7);
    QSignalSpy stopped(tile.get(), &Phone::stopedCloudPhoneSig);
    tile->creatCloudPhone(sim.connectText(id));
    QVERIFY(waitFor([&] { return phone(id).value("connected").toInt() == 1; }));
    // A QPointer turns null when its object is deleted, which later shows that the replaced stream
    // is really gone and not just forgotten.
    const QPointer<SWPhone> first = tile->swPhone();

    tile->creatCloudPhone(sim.connectText(id));
    QVERIFY(tile->swPhone() != first.data());
    QVERIFY(waitFor([&] { return phone(id).value("logins").toInt() == 2; }));
    // Never two streams for one tile: the old one is gone before the new one logs in.
    QElapsedTimer watch;
    watch.start();
    // Samples the phone every 50 ms for 600 ms, because an overlap of two streams could be brief
    // and a single look would miss it.
    while (watch.elapsed() < 600) {
        QVERIFY(phone(id).value("connected").toInt() <= 1);
        QTest::qWait(50);
    }
    QCOMPARE(phone(id).value("connected").toInt(), 1);
    QVERIFY(waitFor([&] { return first.isNull(); }, 2000));
    QCOMPARE(streamThreads(tile), 1);
    // Replacing a stream is not a stop for the outside: listeners to the stop signal hear nothing.
    QCOMPARE(stopped.count(), 0);
    QVERIFY(waitFor([&] { return tile->framesDrawn() > 0; }));
    tile->stopCloudPhone();
    grid->removePhone(id);
}

void TestTileStream::restart()
{
    const QString id = QStringLiteral("CP1008");
    std::shared_ptr<Phone> tile = addTile(id, 8);
    QSignalSpy stopped(tile.get(), &Phone::stopedCloudPhoneSig);
    tile->creatCloudPhone(sim.connectText(id));
    QVERIFY(waitFor([&] { return phone(id).value("connected").toInt() == 1; }));
    const int logins = phone(id).value("logins").toInt();

    QElapsedTimer timer;
    // Started before the restart, so it measures both how quickly the call returns and how long
    // the second login takes.
    timer.start();
    tile->restartSw();
    // The GUI thread goes on while the restart waits for its second stream.
    QVERIFY(timer.elapsed() < 500);
    // The tile stays disabled from the call until the restart is through, and the check after the
    // reconnect shows it enabled again.
    QVERIFY(!tile->isEnabled());
    // A restart logs in twice: from 1 login the count goes to 3. The second stream comes at least
    // a second after the call, which the next check holds it to.
    QVERIFY(waitFor([&] { return phone(id).value("logins").toInt() == logins + 2; }, 8000));
    QVERIFY(timer.elapsed() >= 1000);
    QVERIFY(waitFor([&] { return phone(id).value("connected").toInt() == 1; }));
    QVERIFY(tile->isEnabled());
    QCOMPARE(stopped.count(), 0);
    // The kept stream is the connected one: its pictures reach the tile.
    const quint64 drawn = tile->framesDrawn();
    QVERIFY(waitFor([&] { return tile->framesDrawn() > drawn; }));
    QCOMPARE(streamThreads(tile), 1);
    tile->stopCloudPhone();
    grid->removePhone(id);
}

void TestTileStream::stopCancelsPendingRestart()
{
    const QString id = QStringLiteral("CP1006");
    std::shared_ptr<Phone> tile = addTile(id, 16);
    tile->creatCloudPhone(sim.connectText(id));
    QVERIFY(waitFor([&] { return phone(id).value("connected").toInt() == 1; }));
    const int logins = phone(id).value("logins").toInt();
    tile->restartSw();
    // Puts the stop between the restart's two logins, the only time when a second stream is still
    // pending.
    QVERIFY(waitFor([&] { return phone(id).value("logins").toInt() == logins + 1; }));
    tile->stopCloudPhone();
    // Cancelling must also undo the disabling, or the tile would stay unusable with no restart
    // left to enable it.
    QVERIFY(tile->isEnabled());
    // Outlasts the restart's pause of about a second, so a second login that had not been
    // cancelled would show up in the count.
    QTest::qWait(1500);
    QCOMPARE(phone(id).value("logins").toInt(), logins + 1);
    QCOMPARE(phone(id).value("connected").toInt(), 0);
    QVERIFY(!tile->swPhone());
    grid->removePhone(id);
}

void TestTileStream::lostStream()
{
    const QString id = QStringLiteral("CP1007");
    std::shared_ptr<Phone> tile = addTile(id, 17);
    tile->creatCloudPhone(sim.connectText(id));
    QVERIFY(waitFor([&] { return phone(id).value("connected").toInt() == 1; }));
    QVERIFY(waitFor([&] { return tile->framesDrawn() > 0; }));
    QSignalSpy lost(tile.get(), &Phone::disconnectSwSig);

    // Refusal is set before the connection is dropped. The other way round, the library could log
    // in again before the tile counts as lost. A count of 1000 is far more than the tries it can
    // make meanwhile.
    QVERIFY(control(id, {{"action", "refuseLogins"}, {"count", 1000}}));
    QVERIFY(control(id, {{"action", "drop"}}));
    QVERIFY(lost.wait(5000));
    QVERIFY(tile->getCtx()->isDisconnected());
    QVERIFY(!tile->videoView()->isShown());

    // The library comes back once the phone takes logins again.
    QVERIFY(control(id, {{"action", "refuseLogins"}, {"count", 0}}));
    QVERIFY(waitFor([&] { return !tile->getCtx()->isDisconnected(); }, 10000));
    // The tile hides its video when the stream is lost and shows it again by itself after the
    // reconnect, with no call from the test.
    QVERIFY(tile->videoView()->isShown());
    tile->stopCloudPhone();
    grid->removePhone(id);
}

// ---- frames

void TestTileStream::frames_data()
{
    // Eight columns with six bools are easy to mix up: stream, age and size are followed by in
    // control, minimised and in view, and the last two are the expected results.
    QTest::addColumn<bool>("withStream");
    QTest::addColumn<int>("ageMs");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("inControl");
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<bool>("inView");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<bool>("toWindow");
    const QSize small(288, 512);
    const QSize big(720, 1280);
    QTest::newRow("fresh") << true << 0 << small << false << false << true << true << false;
    QTest::newRow("700 ms old") << true << 700 << small << false << false << true << true << false;
    // Together with the row for 700 ms this brackets the age limit: it lies above 700 ms and at or
    // below 1000 ms.
    QTest::newRow("stale: 1000 ms old") << true << 1000 << small << false << false << true << false << false;
    QTest::newRow("512 x 512") << true << 0 << QSize(512, 512) << false << false << true << true << false;
    // One pixel over 512 is enough to be refused. The tile takes only small pictures and leaves
    // full-size ones to a control window.
    QTest::newRow("513 wide") << true << 0 << QSize(513, 512) << false << false << true << false << false;
    QTest::newRow("720 x 1280") << true << 0 << big << false << false << true << false << false;
    QTest::newRow("out of view") << true << 0 << small << false << false << false << false << false;
    QTest::newRow("minimised") << true << 0 << small << false << true << true << false << false;
    QTest::newRow("no stream") << false << 0 << small << false << false << true << false << false;
    // In control the picture goes to the window, and the tile draws nothing. Size, minimising and
    // position no longer count, but the age does, as the last row shows.
    QTest::newRow("in control: to the window") << true << 0 << big << true << false << true << false << true;
    QTest::newRow("in control, minimised") << true << 0 << big << true << true << true << false << true;
    QTest::newRow("in control, out of view") << true << 0 << big << true << false << false << false << true;
    QTest::newRow("in control, stale") << true << 1000 << big << true << false << true << false << false;
}

void TestTileStream::frames()
{
    QFETCH(bool, withStream);
    QFETCH(int, ageMs);
    QFETCH(QSize, size);
    QFETCH(bool, inControl);
    QFETCH(bool, minimised);
    QFETCH(bool, inView);
    QFETCH(bool, drawn);
    QFETCH(bool, toWindow);
    std::shared_ptr<Phone> tile = quiet;
    std::shared_ptr<Phone> streamless;
    if (!withStream) {
        streamless = addTile(QStringLiteral("NOSTREAM"), 98);
        grid->layoutPhones();
        tile = streamless;
    }
    // Remembered because the tile may be moved far outside the view and has to return for the next
    // row.
    const QPointF home = tile->pos();
    if (!inView)
        tile->setPos(5000, 5000);
    tile->setWindowMinimized(minimised);
    if (inControl) {
        tile->setInControl(true);
        // A change of control holds frames back for a moment. 150 ms outlasts that, so the picture
        // below is judged by the row's conditions alone.
        QTest::qWait(150);
    }
    QImage image(size, QImage::Format_RGB888);
    image.fill(Qt::darkCyan);
    const quint64 before = tile->framesDrawn();
    tile->setImage(image, nowMs() - ageMs);
    // Compares the difference, since the shared tile's counter keeps growing from row to row.
    QCOMPARE(tile->framesDrawn() - before, quint64(drawn ? 1 : 0));
    QCOMPARE(render.count("renderImage"), toWindow ? 1 : 0);
    if (toWindow)
        QCOMPARE(render.lastImage.size(), size);
    if (drawn)
        QCOMPARE(tile->videoView()->frameSize(), size);

    // Puts the shared tile back to normal, with the same pause after the change of control so that
    // the next row's frame is not held back.
    tile->setWindowMinimized(false);
    tile->setPos(home);
    if (inControl) {
        tile->setInControl(false);
        QTest::qWait(150);
    }
    if (streamless)
        grid->removePhone(streamless->getId());
}

void TestTileStream::staleFrameReopensGateLater()
{
    const std::shared_ptr<SWPView> sink = quiet->swPhone()->view();
    QImage image(288, 512, QImage::Format_RGB888);
    image.fill(Qt::darkCyan);
    // Shut by hand, so an open gate afterwards can only be the tile's doing.
    sink->setAllowRender(false);
    quiet->setImage(image, nowMs() - 1000);
    QTest::qWait(1000);
    // A stale frame must not reopen the gate at once, or a stream that lags would be asked for
    // more straight away. It is still shut after one second and opens within the four that follow.
    QVERIFY(!sink->getAllowRender());
    QVERIFY(waitFor([&] { return sink->getAllowRender(); }, 4000));

    // A fresh frame reopens it at once.
    sink->setAllowRender(false);
    quiet->setImage(image, nowMs());
    QVERIFY(sink->getAllowRender());
}

void TestTileStream::controlChangeHoldsFramesOnGuiThread()
{
    QImage image(288, 512, QImage::Format_RGB888);
    image.fill(Qt::darkCyan);
    QThread* emittedOn = nullptr;
    QElapsedTimer timer;
    // A direct connection runs the lambda on the thread that emits the signal, which makes that
    // thread visible to the test.
    const QMetaObject::Connection watch = connect(
        quiet.get(), &Phone::refreshScreenReq, this, [&] { emittedOn = QThread::currentThread(); },
        Qt::DirectConnection);
    QSignalSpy inControl(quiet.get(), &Phone::InControlChanged);
    // Two changes in a row leave the tile where it began, yet both are announced and frames are
    // held back all the same.
    quiet->setInControl(true);
    quiet->setInControl(false);
    timer.start();
    QCOMPARE(inControl.count(), 2);
    const quint64 before = quiet->framesDrawn();
    quiet->setImage(image, nowMs());
    QCOMPARE(quiet->framesDrawn(), before); // held back right after the change
    QVERIFY(waitFor([&] { return emittedOn != nullptr; }, 2000));
    // The request to refresh comes once the hold is over. The limit of 90 ms leaves a little room
    // for timer precision.
    QVERIFY(timer.elapsed() >= 90);
    QCOMPARE(emittedOn, QThread::currentThread());
    quiet->setImage(image, nowMs());
    // The same kind of frame that was refused above is drawn now, so the hold has ended.
    QCOMPARE(quiet->framesDrawn(), before + 1);
    // The lambda refers to local variables and the tile lives on after this function, so the
    // connection must not outlive it.
    disconnect(watch);
}

// ---- hand-over

void TestTileStream::handOver()
{
    const QString id = QStringLiteral("CP1008");
    std::shared_ptr<Phone> tile = addTile(id, 18);
    grid->layoutPhones();
    tile->creatCloudPhone(sim.connectText(id));
    // Online for less than 800 ms: not ready, a double click does nothing.
    doubleClick(tile);
    QCOMPARE(render.count("setControlPhone"), 0);
    // The waiting starts from the first drawn frame, when the stream is surely online; 800 ms
    // later the tile is ready to be handed over.
    QVERIFY(waitFor([&] { return tile->framesDrawn() > 0; }));
    QTest::qWait(800);

    QSignalSpy inControl(tile.get(), &Phone::InControlChanged);
    doubleClick(tile);
    QCOMPARE(render.count("setControlPhone " + id), 1);
    QVERIFY(render.phone == tile);
    QCOMPARE(inControl.count(), 1);
    QVERIFY(tile->getCtx()->isInControl());
    // While a window shows the phone, the tile hides its own video, so the picture is not shown
    // twice.
    QVERIFY(!tile->videoView()->isShown());
    QVERIFY(waitFor([&] { return render.count("renderImage") > 0; }));

    // Again on the phone the window shows: raised, not handed over again.
    doubleClick(tile);
    QCOMPARE(render.count("raiseControlWindow"), 1);
    QCOMPARE(render.count("setControlPhone"), 1);
    // Ends the first hand-over completely on both sides, the recorder's and the tile's, before the
    // per-phone window takes its turn.
    render.releaseControlPhone();
    tile->setInControl(false);

    // A per-phone window takes the frames; a double click only raises it.
    RecordingControlRender perPhone;
    tile->setControlRender(&perPhone);
    // Setting a render on the tile hands the phone over at once, without a double click.
    QCOMPARE(perPhone.count("setControlPhone " + id), 1);
    QVERIFY(!tile->videoView()->isShown());
    QVERIFY(waitFor([&] { return perPhone.count("renderImage") > 0; }));
    // Taken as a baseline: after 300 ms of streaming to the per-phone window, the main one must
    // not have received a single frame more.
    const int mainFrames = render.count("renderImage");
    doubleClick(tile);
    QCOMPARE(perPhone.count("raiseControlWindow"), 1);
    QCOMPARE(render.count("setControlPhone"), 1);
    QTest::qWait(300);
    QCOMPARE(render.count("renderImage"), mainFrames);
    // Forgets the earlier changes, so the one signal counted below is the return from the
    // per-phone window.
    inControl.clear();
    // Taking the render away is enough to end control: the tile reports false once and shows its
    // own video again.
    tile->setControlRender(nullptr);
    perPhone.releaseControlPhone();
    QCOMPARE(inControl.count(), 1);
    QCOMPARE(inControl.at(0).at(0).toBool(), false);
    QVERIFY(tile->videoView()->isShown());
    tile->stopCloudPhone();
    grid->removePhone(id);
}

void TestTileStream::doubleClickOnLostStream()
{
    const QString id = QStringLiteral("CP1005");
    std::shared_ptr<Phone> tile = addTile(id, 15);
    grid->layoutPhones();
    tile->creatCloudPhone(sim.connectText(id));
    QVERIFY(waitFor([&] { return tile->framesDrawn() > 0; }));
    // Being ready is a condition for a hand-over, so without this pause the double click could be
    // ignored for the wrong reason.
    QTest::qWait(800); // ready
    QSignalSpy lost(tile.get(), &Phone::disconnectSwSig);
    QVERIFY(control(id, {{"action", "refuseLogins"}, {"count", 1000}}));
    QVERIFY(control(id, {{"action", "drop"}}));
    QVERIFY(lost.wait(5000));
    // Lost for a moment: the library's next try comes a second or more later.
    QTest::qWait(300);
    // The phone takes logins again before the click, so that the restart can succeed. The next
    // check makes sure the library has not come back by itself yet, or the click would meet a
    // healthy stream.
    QVERIFY(control(id, {{"action", "refuseLogins"}, {"count", 0}}));
    QVERIFY(tile->getCtx()->isDisconnected());
    const int logins = phone(id).value("logins").toInt();

    QSignalSpy reported(tile.get(), &Phone::reportReconnectSig);
    doubleClick(tile);
    QCOMPARE(reported.count(), 1);
    // The window gets the phone at once, while the stream is still lost; its pictures follow when
    // the restart is through.
    QCOMPARE(render.count("setControlPhone " + id), 1);
    // Restarted: the phone sees the restart's logins and the tile's pictures go to the window.
    QVERIFY(waitFor([&] { return phone(id).value("logins").toInt() >= logins + 2; }));
    QVERIFY(waitFor([&] { return !tile->getCtx()->isDisconnected(); }));
    QVERIFY(waitFor([&] { return render.count("renderImage") > 0; }));
    QVERIFY(waitFor([&] { return phone(id).value("connected").toInt() == 1; }));
    render.releaseControlPhone();
    tile->setInControl(false);
    tile->stopCloudPhone();
    grid->removePhone(id);
}

// Written out because the graphics setup has to run before the application object exists, and the
// usual test macros leave no place for it. The tiles are drawn by widgets, so a full QApplication
// is needed.
int main(int argc, char** argv)
{
    configureGraphicsBeforeApplication();
    QApplication app(argc, argv);
    TestTileStream test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tilestream.moc"
