// The control window's video view against simcloud's phones, with the tiles
// made by the device registry: the hand-over and the live picture, what each
// input handler sends as the phone logs it (in phone pixels), the sync
// targets, the wheel swipe; and the view's own rules as tables: geometry, key
// tables, size store, frame cap and rate, control signals, screenshot and
// recording names.
#include "control/view/ControlWindowQOpenGL.h"
#include "control/view/Mp4Recorder.h"
#include "device/DevicePhone.h"
#include "device/registry/DeviceManager.h"
#include "foundation/Options.h"
#include "foundation/SessionGlobals.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/input/ControlKeyTables.h"
#include "phoneview/input/KeyTables.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/list/PListView.h"
#include "phoneview/tile/Phone.h"
#include "phoneview/tile/SharedControlPool.h"
#include "simcloud/client/SimCloud.h"
#include "simcloud/client/WaitFor.h"
#include "tests/support/ControlFixture.h"
#include "tests/support/OwnDisplay.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGraphicsProxyWidget>
#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>

extern "C" {
#include <libavutil/frame.h>
}

using Device::DeviceManager;
using Device::DevicePhone;

namespace {

// The caller owns the frame and frees it with av_frame_free. Each memset covers linesize times
// rows, so the padding FFmpeg may add at the end of a row is filled too. In 4:2:0 the two chroma
// planes have half the rows of the luma plane, so height has to be even. Only the luma changes
// with shade; U stays at 90 and V at 200, numbers the colour check in textureFrameOutlivesProducer
// relies on.
AVFrame* yuvFrame(int width, int height, int shade)
{
    AVFrame* frame = av_frame_alloc();
    frame->width = width;
    frame->height = height;
    frame->format = 0; // planar YUV 4:2:0
    av_frame_get_buffer(frame, 0);
    memset(frame->data[0], shade, size_t(frame->linesize[0] * height));
    memset(frame->data[1], 90, size_t(frame->linesize[1] * height / 2));
    memset(frame->data[2], 200, size_t(frame->linesize[2] * height / 2));
    return frame;
}

QImage solid(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and the tests share one cloud,
// one main window and the process-wide options. A test that needs a phone in the main view
// therefore calls take() rather than count on what ran before it, and a test that changes an
// option or the tile puts it back. The tests of the view's own rules build a view of their own in
// a local host widget and leave the main one alone.
class TestControlView : public QObject, ControlFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void handOverShowsThePhone();
    void perPhoneWindow();
    void keyTableRowsAtThePhone_data();
    void keyTableRowsAtThePhone();
    void autoRepeatSendsOnePressOneRelease();
    void unflaggedRepeatIsOnePress_data();
    void unflaggedRepeatIsOnePress();
    void pressSnapsAsSameMouseChanges();
    void releaseAtLastPointAndRightButton();
    void doubleClickSequence();
    void pasteShortcutAndInputMethod();
    void syncTargetsInOrderOfflineSkipped();
    void wheelSwipe();
    void viewClosedMidSwipe();

    void transPoint_data();
    void transPoint();
    void transPointMaximisedPortrait();
    void keyTables();
    void sizeStoreRules();
    void frameCap_data();
    void frameCap();
    void fpsZeroWhileMinimised();
    void controlSignals();
    void textureFrameOutlivesProducer();
    void screenshotNames();
    void recordingHook();

private:
    // The phone's state as the simulated cloud reports it. A missing field reads as 0 through
    // toInt(), so a condition such as width > 400 simply stays false until the phone reports a
    // video size.
    QJsonObject phoneInfo(const QString& id) const;
    // Puts the phone under the main view's control, or does nothing if it is there already. Its
    // checks are QVERIFY and QCOMPARE, which on failure return from take() alone: the test is
    // marked as failed, but the calling method runs on.
    void take(const QString& id);
    // A point of the view from fractions of its size, cut down to whole pixels. In a view 405
    // wide, 0.5012 gives 202, which is really 0.4988 of the width, so an exact check has to work
    // the fraction out again from the point.
    QPoint viewPoint(double fx, double fy) const;
    // button is the one that changed and held the buttons down after the event, as Qt defines
    // them: a left press passes left twice, its release left and none, and a move none and left.
    void sendMouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at);
    // Whether a logged touch lies at the fraction (fx, fy) of the picture, to its pixel.
    static bool touchAt(const QJsonObject& touch, double fx, double fy);

    // Owns the main view as a child widget, so resetting window deletes view as well and leaves
    // the raw pointer dangling.
    std::unique_ptr<QWidget> window;
    ControlWindowQOpenGL* view = nullptr;
    // A tile without a stream, for the rules that need a phone but no peer.
    std::shared_ptr<Phone> bare;
};

QJsonObject TestControlView::phoneInfo(const QString& id) const
{
    return sim.get(QStringLiteral("/sim/phones/%1").arg(id)).object();
}

void TestControlView::take(const QString& id)
{
    // A phone already in control has been through the quality request below, so the wait is not
    // repeated.
    if (view->controlPhoneId() == id)
        return;
    std::shared_ptr<Phone> tile = DeviceManager::instance()->getPhone(id);
    QVERIFY(tile);
    tile->handOver();
    QCOMPARE(view->controlPhoneId(), id);
    // The control window's quality, as the control window asks for it.
    // Level 0 first: the device sends only a command that differs from its last one.
    QMetaObject::invokeMethod(device(id).data(), "setFpsLevel", Qt::QueuedConnection, Q_ARG(int, 0));
    // Both calls are queued, so they run in the device's own thread in the order they were posted.
    // Swapping them would leave the device on level 0.
    QMetaObject::invokeMethod(device(id).data(), "setFpsLevel", Qt::QueuedConnection, Q_ARG(int, 1));
    // The level counts as taken once the phone itself reports a picture wider than 400 pixels.
    // Until then touches could be logged against the smaller picture, and
    // pressSnapsAsSameMouseChanges needs one well finer than its 144 columns.
    QVERIFY2(
        waitFor([&] { return phoneInfo(id).value("video").toObject().value("width").toInt() > 400; }, 3000),
        "the phone did not take the control window's quality");
}

QPoint TestControlView::viewPoint(double fx, double fy) const
{
    return QPoint(int(fx * view->width()), int(fy * view->height()));
}

void TestControlView::sendMouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at)
{
    // The event lives on the stack, which is fine because sendEvent delivers it before it returns.
    // The view's handler has finished by then; only the way to the phone is still open, so the
    // tests wait on the phone's log.
    QMouseEvent event(type, at, view->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

bool TestControlView::touchAt(const QJsonObject& touch, double fx, double fy)
{
    // The reference size is the picture the phone related the touch to, so the check holds at
    // whichever quality is running. A touch without one reads as 0 and fails instead of comparing
    // 0 with 0.
    const double w = touch.value("refWidth").toDouble();
    const double h = touch.value("refHeight").toDouble();
    // One pixel of slack covers the rounding to whole phone pixels on the way, and the extra 0.01
    // the floating-point error of fx * w. For fx 0.5 and a width of 720, x may be 359 to 361.
    const bool ok = w > 0 && h > 0 && qAbs(touch.value("x").toDouble() - fx * w) <= 1.01 &&
                    qAbs(touch.value("y").toDouble() - fy * h) <= 1.01;
    // QVERIFY at the call site would report just "false", so the numbers are printed here.
    if (!ok)
        qWarning() << "touch" << touch.value("x").toDouble() << touch.value("y").toDouble() << "in" << w << h
                   << "expected" << fx * w << fy * h;
    return ok;
}

void TestControlView::initTestCase()
{
    // The fixture's start functions return an empty string on success and the reason otherwise, so
    // the reason becomes the failure text.
    const QString notStarted = startCloud();
    QVERIFY2(notStarted.isEmpty(), qPrintable(notStarted));

    window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("control"));
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    view = new ControlWindowQOpenGL(window.get());
    layout->addWidget(view);
    window->resize(405, 720);
    window->move(1400, 100);

    // Shown as tiles: CP1001 to CP1004; selected in the list: CP1002, CP1003 and CP1001.
    const QString notShown = showPhones(view, QSize(1200, 900));
    QVERIFY2(notShown.isEmpty(), qPrintable(notShown));

    // The third argument is the name the file names are built from. Its colon and dot are there so
    // that screenshotNames and recordingHook can see both turned into underscores.
    bare = std::make_shared<Phone>(50, QStringLiteral("BARE"), QStringLiteral("a:b.c"), QString(),
                                   QRectF(0, 0, 202, 382));
}

void TestControlView::cleanupTestCase()
{
    // The order matters: control ends first, then the pool tasks run out and 200 ms of event loop
    // deliver what they queued. Only after that do the tile and the window with its view go, so
    // nothing delivered late finds them gone.
    view->stopControl();
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(200);
    bare.reset();
    window.reset();
    sharedControlPool()->waitForDone();
}

void TestControlView::init()
{
    // The first option governs the mouse targets, the second the key targets. Both are off before
    // each test, and the window is back in its normal state, so a test starts with input going to
    // the controlled phone alone.
    writeSyncOptions(false, false);
    window->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestControlView::handOverShowsThePhone()
{
    // Any phone is given up before the spy is set, so that the one controlPhoneChanged counted
    // below belongs to the double click.
    view->releaseControlPhone();
    QSignalSpy changed(view, &ControlWindowQOpenGL::controlPhoneChanged);
    std::shared_ptr<Phone> tile = DeviceManager::instance()->getPhone("CP1001");
    QVERIFY(tile);
    // A double click on the tile, with the view as the grid's main render.
    const QGraphicsProxyWidget* video = tile->videoItem();
    const QPoint at = grid->mapFromScene(video->mapToScene(video->boundingRect().center()));
    grid->layoutPhones();
    // A QGraphicsView takes mouse input through its viewport, so the event is made in viewport
    // coordinates and sent there, not to the view itself.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &dbl);
    QTRY_COMPARE(view->controlPhoneId(), QStringLiteral("CP1001"));
    QCOMPARE(changed.size(), 1);
    QVERIFY(tile->isInControl());

    // The phone's picture fills the view: its status bar and name on a light screen.
    QVERIFY(waitFor([&] { return view->getFrameSize().isValid(); }, 10000));
    QTest::qWait(500);
    const QImage shown = view->grabFramebuffer();
    QVERIFY(shown.save(shotDir + QStringLiteral("/handover.png")));
    QCOMPARE(view->getFrameSize().height() > view->getFrameSize().width(), true);
    // Sampling each 7th pixel both ways is enough to tell a screen with text and icons from a
    // cleared or single-coloured one, which would give one colour or very few.
    QSet<QRgb> colours;
    for (int y = 0; y < shown.height(); y += 7)
        for (int x = 0; x < shown.width(); x += 7)
            colours.insert(shown.pixel(x, y));
    QVERIFY2(colours.size() > 8, "the view shows a flat picture, not the phone's screen");
    // A second double click on the same phone only raises the window.
    tile->handOver();
    QCOMPARE(changed.size(), 1);
}

void TestControlView::perPhoneWindow()
{
    // A per-phone window gets its phone from Phone::setControlRender and shows its frames.
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* own = new ControlWindowQOpenGL(&host);
    layout->addWidget(own);
    own->setMulti(true);
    host.resize(300, 540);
    host.move(1000, 100);
    std::shared_ptr<Phone> tile = DeviceManager::instance()->getPhone("CP1004");
    QVERIFY(tile);
    tile->setControlRender(own);
    QCOMPARE(own->controlPhoneId(), QStringLiteral("CP1004"));
    QVERIFY(host.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVERIFY(waitFor([&] { return own->getFrameSize().isValid(); }, 10000));
    // Both logs are emptied before the key, because the check is also that the phone of the main
    // window gets nothing: a per-phone window drives its own phone.
    clearEvents("CP1004");
    clearEvents("CP1001");
    QTest::keyClick(own, Qt::Key_Q);
    const QJsonArray keys = waitEvents("CP1004", "key", 2);
    QCOMPARE(keys.size(), 2);
    QCOMPARE(keys.at(0).toObject().value("code").toInt(), 16);
    QCOMPARE(events("CP1001", "key").size(), 0);
    // The tile is detached from the view before host deletes it at the end of this method; the
    // tile outlives both, being held by the device registry.
    tile->setControlRender(nullptr);
    own->stopControl();
    QVERIFY(!own->hasControlPhone());
}

void TestControlView::keyTableRowsAtThePhone_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");
    // A code of 0 stands for a key outside the Linux key table. "Home" shows that such a key still
    // sends a text message when its text is empty, while "arrow up" also has no text but goes by
    // its code.
    QTest::addColumn<int>("code"); // 0: sent as text on press, nothing on release
    QTest::newRow("letter A") << int(Qt::Key_A) << "a" << 0 << 30;
    QTest::newRow("Return is back") << int(Qt::Key_Return) << "\r" << 0 << 158;
    QTest::newRow("arrow up") << int(Qt::Key_Up) << "" << 0 << 103;
    QTest::newRow("Ctrl+B") << int(Qt::Key_B) << "\x02" << int(Qt::ControlModifier) << 48;
    QTest::newRow("Shift+Z") << int(Qt::Key_Z) << "Z" << int(Qt::ShiftModifier) << 44;
    QTest::newRow("digit 7 as text") << int(Qt::Key_7) << "7" << 0 << 0;
    QTest::newRow("Home as empty text") << int(Qt::Key_Home) << "" << 0 << 0;
}

void TestControlView::keyTableRowsAtThePhone()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    QFETCH(int, code);
    take("CP1001");
    clearEvents("CP1001");
    const auto mods = Qt::KeyboardModifiers(modifiers);
    // The events are built by hand so that key, text and modifiers are set independently of one
    // another, such as Ctrl+B with the control character 2 as its text.
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(view, &release);
    if (code) {
        const QJsonArray keys = waitEvents("CP1001", "key", 2);
        QCOMPARE(keys.size(), 2);
        QCOMPARE(keys.at(0).toObject().value("code").toInt(), code);
        // In the key log 1 is the press and 2 the release. The touch log counts differently: there
        // 0 is down, 1 up and 2 a move.
        QCOMPARE(keys.at(0).toObject().value("action").toInt(), 1);
        QCOMPARE(keys.at(1).toObject().value("code").toInt(), code);
        QCOMPARE(keys.at(1).toObject().value("action").toInt(), 2);
        // An absence can only be seen after giving an unwanted message time to arrive, hence the
        // wait before checking that the log is empty.
        QTest::qWait(100);
        QCOMPARE(events("CP1001", "text").size(), 0);
    } else {
        const QJsonArray texts = waitEvents("CP1001", "text", 1);
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts.at(0).toObject().value("text").toString(), text);
        QTest::qWait(150);
        QCOMPARE(events("CP1001", "text").size(), 1);
        QCOMPARE(events("CP1001", "key").size(), 0);
    }
}

void TestControlView::autoRepeatSendsOnePressOneRelease()
{
    take("CP1001");
    clearEvents("CP1001");
    QKeyEvent first(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, "d");
    QApplication::sendEvent(view, &first);
    // Under X11 a held key repeats as release and press pairs, here flagged as auto-repeat. Twelve
    // events go in, the first press, ten repeats and the last release, and two key events may come
    // out.
    for (int i = 0; i < 5; ++i) {
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_D, Qt::NoModifier, "d", true);
        QApplication::sendEvent(view, &up);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, "d", true);
        QApplication::sendEvent(view, &down);
    }
    QKeyEvent last(QEvent::KeyRelease, Qt::Key_D, Qt::NoModifier, "d");
    QApplication::sendEvent(view, &last);
    QJsonArray keys = waitEvents("CP1001", "key", 2);
    // waitEvents returns as soon as two are there, so the log is read again after a pause; a third
    // event that comes late would otherwise go unnoticed.
    QTest::qWait(200);
    keys = events("CP1001", "key");
    QCOMPARE(keys.size(), 2);
    QCOMPARE(keys.at(0).toObject().value("action").toInt(), 1);
    QCOMPARE(keys.at(1).toObject().value("action").toInt(), 2);
    QCOMPARE(keys.at(0).toObject().value("code").toInt(), 32);
}

void TestControlView::unflaggedRepeatIsOnePress_data()
{
    // Each event: 'p' press or 'r' release, and its timestamp, none flagged as
    // a repeat; 'f' the view losing the focus.
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("phoneSees"); // 'd' key down, 'u' key up, in order
    // The %1 appears twice and arg() fills both, so a pair shares its timestamp: r133 p133, then
    // r166 p166, up to r397 p397. The equal times are what marks the pair as a repeat.
    QString pairs = QStringLiteral("p100");
    for (int i = 1; i <= 9; ++i)
        pairs += QStringLiteral(" r%1 p%1").arg(100 + 33 * i);
    QTest::newRow("release/press pairs with one timestamp") << pairs + " r500"
                                                            << "du";
    QTest::newRow("presses of a held key") << "p100 p400 p433 p466 r500"
                                           << "du";
    // Compared with the first row, the next press has a later time than the release, by 120 ms
    // here and by a single millisecond in the row below. Any difference makes it a new tap.
    QTest::newRow("two taps") << "p100 r180 p300 r380"
                              << "dudu";
    QTest::newRow("a tap right after a release") << "p100 r180 p181 r260"
                                                 << "dudu";
    // The real release goes to the window that took the focus: the phone gets one now.
    QTest::newRow("focus lost while held") << "p100 f p500 r600"
                                           << "dudu";
}

// Under load Qt may not flag X11's repeat: a held key still reaches the phone
// as one press and one release, and quick real taps stay taps.
void TestControlView::unflaggedRepeatIsOnePress()
{
    QFETCH(QString, sent);
    QFETCH(QString, phoneSees);
    take("CP1001");
    clearEvents("CP1001");
    for (const QString& e : sent.split(QLatin1Char(' '))) {
        if (e == QLatin1String("f")) {
            // The view has to send the release itself at this point. In "p100 f p500 r600" that
            // gives "du" for the lost focus and a second "du" for the press at 500, which must not
            // be taken for a repeat of the first.
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(view, &out);
            continue;
        }
        if (e == QLatin1String("f")) {
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(view, &out);
            continue;
        }
        const bool press = e.startsWith(QLatin1Char('p'));
        QKeyEvent key(press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_D, Qt::NoModifier, "d");
        // The timestamp is set explicitly because the events are sent back to back; the view is to
        // judge by the times in the row, not by when the calls happen.
        key.setTimestamp(e.mid(1).toULong());
        QApplication::sendEvent(view, &key);
    }
    waitEvents("CP1001", "key", phoneSees.size());
    // The pause lets a release that was held back, or one too many, reach the phone before the log
    // is turned into a string of 'd' and 'u'. Comparing the whole string checks count and order at
    // once.
    QTest::qWait(300);
    QString seen;
    for (const QJsonValue& k : events("CP1001", "key")) {
        QCOMPARE(k.toObject().value("code").toInt(), 32);
        seen += k.toObject().value("action").toInt() == 1 ? QLatin1Char('d') : QLatin1Char('u');
    }
    QCOMPARE(seen, phoneSees);
}

void TestControlView::pressSnapsAsSameMouseChanges()
{
    take("CP1001");
    const QPoint at = viewPoint(0.5012, 0.3333);
    // The fractions come from the whole-pixel point, since that is all the view gets to see.
    const double fx = double(at.x()) / view->width();
    const double fy = double(at.y()) / view->height();
    // Going on, off and on again shows that the option is read for each press and that neither
    // state sticks.
    for (bool snap : {true, false, true}) {
        clearEvents("CP1001");
        writeSyncOptions(snap, false);
        sendMouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
        sendMouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
        const QJsonArray touches = waitEvents("CP1001", "touch", 2);
        QCOMPARE(touches.size(), 2);
        // With same_mouse on, a press lands on the upper left corner of its cell in a grid of 144
        // by 256. In a view 405 wide, x 202 is 0.4988; times 144 is 71.8, cut to 71, and 71 / 144
        // is 0.4931. On a picture 720 wide that is 4 pixels off the unsnapped point, clear of the
        // one pixel touchAt allows.
        const double ex = snap ? std::trunc(fx * 144) / 144 : fx;
        const double ey = snap ? std::trunc(fy * 256) / 256 : fy;
        const QJsonObject down = touches.at(0).toObject();
        QCOMPARE(down.value("action").toInt(), 0);
        // A picture finer than the snap grid, so that snapped and unsnapped differ.
        QVERIFY(down.value("refWidth").toInt() > 144);
        QVERIFY(touchAt(down, ex, ey));
        QCOMPARE(touches.at(1).toObject().value("action").toInt(), 1);
    }
}

void TestControlView::releaseAtLastPointAndRightButton()
{
    take("CP1001");
    clearEvents("CP1001");
    sendMouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, viewPoint(0.5, 0.2));
    // The tile passes at most one move every 22 ms, so 40 ms between the events make sure the move
    // is not dropped.
    QTest::qWait(40);
    sendMouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, viewPoint(0.5, 0.6));
    QTest::qWait(40);
    sendMouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, viewPoint(0.9, 0.9));
    QJsonArray touches = waitEvents("CP1001", "touch", 3);
    QCOMPARE(touches.size(), 3);
    QCOMPARE(touches.at(1).toObject().value("action").toInt(), 2);
    // The phone's touch up carries no position; the release is the last event and nothing
    // ever touched the release point.
    QCOMPARE(touches.at(2).toObject().value("action").toInt(), 1);
    const QPoint moved = viewPoint(0.5, 0.6);
    QVERIFY(touchAt(touches.at(1).toObject(), double(moved.x()) / view->width(),
                    double(moved.y()) / view->height()));

    // The right button: nothing on press, a release at the last point, then back.
    clearEvents("CP1001");
    QSignalSpy back(view, &ControlWindowQOpenGL::returnSig);
    sendMouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, viewPoint(0.3, 0.3));
    QTest::qWait(150);
    QCOMPARE(events("CP1001", "touch").size(), 0);
    sendMouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, viewPoint(0.3, 0.3));
    // Qt makes a context menu event out of a real right click, but not out of events sent straight
    // to a widget, so it is sent by hand. Release and menu together must give one returnSig, not
    // two.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, viewPoint(0.3, 0.3));
    QApplication::sendEvent(view, &menu);
    QCOMPARE(back.size(), 1);
    touches = waitEvents("CP1001", "touch", 1);
    QCOMPARE(touches.size(), 1);
    // The one touch logged is an up without a down before it: the right press sent nothing.
    QCOMPARE(touches.at(0).toObject().value("action").toInt(), 1);
}

void TestControlView::doubleClickSequence()
{
    take("CP1001");
    clearEvents("CP1001");
    const QPoint at = viewPoint(0.4, 0.4);
    sendMouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
    sendMouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
    sendMouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, at);
    sendMouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
    const QJsonArray touches = waitEvents("CP1001", "touch", 5);
    QStringList actions;
    for (const QJsonValue& t : touches)
        actions << QString::number(t.toObject().value("action").toInt());
    // Four mouse events give five touches. The first click is 0,1; the double click and its
    // release together give 0,1,1, so the phone gets a second up after the finger has already been
    // lifted.
    QCOMPARE(actions.join(','), QStringLiteral("0,1,0,1,1"));
}

void TestControlView::pasteShortcutAndInputMethod()
{
    take("CP1001");
    clearEvents("CP1001");
    clearEvents("CP1002");
    QApplication::clipboard()->setText(QStringLiteral("粘贴ab"));
    QSignalSpy typed(view, &ControlWindowQOpenGL::inputTxt);
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QApplication::sendEvent(view, &paste);
    QJsonArray texts = waitEvents("CP1001", "text", 1);
    QTest::qWait(150);
    texts = events("CP1001", "text");
    QCOMPARE(texts.size(), 1);
    // The clipboard text in UTF-8 and one NUL byte.
    QCOMPARE(texts.at(0).toObject().value("hex").toString(),
             QString::fromLatin1(QStringLiteral("粘贴ab").toUtf8().toHex() + "00"));
    QCOMPARE(events("CP1001", "key").size(), 0); // consumed before the key handlers
    QCOMPARE(typed.size(), 0);
    QCOMPARE(events("CP1002", "text").size(), 0); // same_mouse off: the controlled phone only

    // Pasting follows the mouse option: with same_mouse on and the key option off, the other
    // selected phone gets the text too.
    writeSyncOptions(true, false);
    clearEvents("CP1001");
    QApplication::sendEvent(view, &paste);
    QCOMPARE(waitEvents("CP1002", "text", 1).size(), 1);
    QCOMPARE(waitEvents("CP1001", "text", 1).size(), 1);

    // The input method: the commit string, and an empty one for pre-edit only.
    QInputMethodEvent preedit(QStringLiteral("ni"), {});
    QApplication::sendEvent(view, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("你好"));
    QApplication::sendEvent(view, &commit);
    QCOMPARE(typed.size(), 2);
    QCOMPARE(typed.at(0).at(0).toString(), QString());
    QCOMPARE(typed.at(1).at(0).toString(), QStringLiteral("你好"));
    sendMouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(33, 44));
    sendMouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(33, 44));
    // The last press decides where the input method is told the cursor is, as a rectangle of one
    // pixel; before that press the answer would be another. The font query is left unanswered, as
    // an invalid QVariant.
    QCOMPARE(static_cast<QWidget*>(view)->inputMethodQuery(Qt::ImCursorRectangle).toRect(),
             QRect(33, 44, 1, 1));
    QVERIFY(!static_cast<QWidget*>(view)->inputMethodQuery(Qt::ImFont).isValid());
}

void TestControlView::syncTargetsInOrderOfflineSkipped()
{
    take("CP1002");
    // Giving CP1001 up deselected its row (cb_main_selected is off): select it again.
    device("CP1001")->getListItem()->pSetSelected(true);
    std::vector<std::shared_ptr<Phone>> targets;
    // Reads targets by reference, so each call shows the result of the latest targetPhones. As the
    // second request gives one phone where the first gave two, the vector is replaced and not
    // added to.
    auto ids = [&] {
        QStringList out;
        for (const auto& p : targets)
            out << p->getId();
        return out;
    };
    writeSyncOptions(false, true);
    view->targetPhones(ControlWindowQOpenGL::KeyTargets, targets);
    // Controlled first; CP1003 is offline, CP1004 not selected.
    QCOMPARE(ids(), (QStringList{"CP1002", "CP1001"}));
    view->targetPhones(ControlWindowQOpenGL::MouseTargets, targets);
    QCOMPARE(ids(), QStringList{"CP1002"});

    for (const char* id : {"CP1001", "CP1002", "CP1003", "CP1004"})
        clearEvents(id);
    // A key click is a press and a release, which makes two log entries at each phone reached.
    QTest::keyClick(view, Qt::Key_Escape);
    QCOMPARE(waitEvents("CP1002", "key", 2).size(), 2);
    QCOMPARE(waitEvents("CP1001", "key", 2).size(), 2);
    QTest::qWait(200);
    QCOMPARE(events("CP1003", "key").size(), 0);
    QCOMPARE(events("CP1004", "key").size(), 0);
    QCOMPARE(events("CP1001", "key").at(0).toObject().value("code").toInt(), 1);

    // The options are read for every event: off again, the next key reaches one phone.
    writeSyncOptions(false, false);
    clearEvents("CP1001");
    QTest::keyClick(view, Qt::Key_Escape);
    // The log of CP1002 was not cleared, so its two entries from the first click and two from the
    // second make four; CP1001 was cleared and has to stay empty.
    QCOMPARE(waitEvents("CP1002", "key", 4).size(), 4);
    QTest::qWait(150);
    QCOMPARE(events("CP1001", "key").size(), 0);
    // An unchecked row leaves the targets.
    writeSyncOptions(true, true);
    view->targetPhones(ControlWindowQOpenGL::MouseTargets, targets);
    QCOMPARE(ids(), (QStringList{"CP1002", "CP1001"}));
    take("CP1001");
}

void TestControlView::wheelSwipe()
{
    QSettings tuning(QStringLiteral("setting.ini"), QSettings::IniFormat);
    tuning.setValue(QStringLiteral("wheelTimes"), 4);
    tuning.setValue(QStringLiteral("wheelDelay"), 400);
    tuning.setValue(QStringLiteral("wheelOffset"), 50);
    // The file must be written before the view is constructed, since the view is expected to have
    // the values as soon as it is shown.
    tuning.sync();
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* swipeView = new ControlWindowQOpenGL(&host);
    layout->addWidget(swipeView);
    host.resize(360, 640);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QCOMPARE(swipeView->swipeSteps(), 4);
    QCOMPARE(swipeView->swipeDelayMs(), 400);
    // The offset is stored in thousandths of the picture: 50 becomes 0.05. Four steps of 0.05 make
    // a swipe of 0.2, which is where the 0.3 to 0.5 in the cases comes from.
    QCOMPARE(swipeView->swipeOffset(), 0.05f);
    // Nothing in this test sets testTimes, so finding 4 there means the view wrote its step count
    // back to the file.
    QCOMPARE(QSettings(QStringLiteral("setting.ini"), QSettings::IniFormat).value("testTimes").toInt(), 4);

    view->releaseControlPhone();
    std::shared_ptr<Phone> tile = DeviceManager::instance()->getPhone("CP1001");
    // The tile is marked and handed to the view directly, without handOver(), which would put it
    // into the main view.
    tile->setInControl(true);
    swipeView->setControlPhone(tile);

    struct Case {
        int delta;
        double fromY;
        double toY;
    };
    // Up the wheel: the finger goes down; a smooth-scroll delta below one notch
    // still goes its own way; the swipe stays on the picture.
    for (const Case& c : {Case{120, 0.3, 0.5}, Case{-60, 0.5, 0.3}, Case{-240, 0.1, 0.0}}) {
        clearEvents("CP1001");
        const QPoint at(swipeView->width() / 2, int(c.fromY * swipeView->height()));
        QWheelEvent wheel(at, swipeView->mapToGlobal(at), QPoint(), QPoint(0, c.delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(swipeView, &wheel);
        // A second notch within the busy time is dropped.
        QTest::qWait(30);
        QApplication::sendEvent(swipeView, &wheel);
        QVERIFY(waitFor([&] {
            return !events("CP1001", "touch").isEmpty() &&
                   events("CP1001", "touch").last().toObject().value("action").toInt() == 1;
        }));
        // This is longer than the swipe's 400 ms, so a swipe wrongly started by the second wheel
        // event would show in the log, and the view is no longer busy when the next case begins.
        QTest::qWait(500);
        const QJsonArray touches = events("CP1001", "touch");
        QVERIFY(touches.size() >= 3);
        int downs = 0;
        int ups = 0;
        for (const QJsonValue& t : touches) {
            downs += t.toObject().value("action").toInt() == 0;
            ups += t.toObject().value("action").toInt() == 1;
        }
        QCOMPARE(downs, 1);
        QCOMPARE(ups, 1);
        QCOMPARE(touches.first().toObject().value("action").toInt(), 0);
        const double fx = double(at.x()) / swipeView->width();
        const double fy = double(at.y()) / swipeView->height();
        QVERIFY(touchAt(touches.first().toObject(), fx, fy));
        QCOMPARE(touches.at(1).toObject().value("action").toInt(), 2);
        // The moves go the wheel's way and stay between the start and the end on the
        // picture; the tile passes at most one move every 22 ms, so some steps fall out.
        // Each touch is in the picture size of its moment (the control level may still
        // be arriving), so the positions are compared as fractions of it.
        const double end = qBound(0.0, fy + (c.toY - c.fromY), 1.0);
        double last = fy;
        int moves = 0;
        // Starts after the down and stops before the up, so whatever lies between has to be a
        // move.
        for (int i = 1; i + 1 < touches.size(); ++i) {
            const QJsonObject move = touches.at(i).toObject();
            QCOMPARE(move.value("action").toInt(), 2);
            const double refH = move.value("refHeight").toDouble();
            QVERIFY(refH > 0);
            const double y = move.value("y").toDouble() / refH;
            const double pixel = 1.01 / refH;
            QVERIFY2(c.toY > c.fromY ? y >= last - pixel : y <= last + pixel,
                     "a move against the wheel's way");
            QVERIFY2(y >= qMin(fy, end) - pixel && y <= qMax(fy, end) + pixel,
                     qPrintable(QStringLiteral("move at %1 outside %2..%3").arg(y).arg(fy).arg(end)));
            last = y;
            ++moves;
        }
        QVERIFY(moves >= 1);
        // One step of 0.05 is enough to pass the 0.04, so the check holds even if the tile lets a
        // single move through. When less than 0.04 is left to the end, that distance counts
        // instead, and a pixel of a picture 256 high is allowed for.
        QVERIFY2(qAbs(last - fy) >= qMin(0.04, qAbs(end - fy)) - 1.01 / 256, "the finger did not travel");
    }
    // A zero delta sends nothing.
    clearEvents("CP1001");
    QWheelEvent none(QPointF(10, 10), QPointF(), QPoint(), QPoint(0, 0), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(swipeView, &none);
    QTest::qWait(200);
    QCOMPARE(events("CP1001", "touch").size(), 0);
    swipeView->releaseControlPhone();
    // The file is emptied so that views built by later tests do not pick up these wheel settings.
    QSettings(QStringLiteral("setting.ini"), QSettings::IniFormat).clear();
}

void TestControlView::viewClosedMidSwipe()
{
    view->releaseControlPhone();
    std::shared_ptr<Phone> tile = DeviceManager::instance()->getPhone("CP1001");
    clearEvents("CP1001");
    {
        // The inner block deletes host and its view while the finger is still down: the release
        // comes 40 ms after the wheel event, and the end of the block directly after it.
        QWidget host;
        auto* swipeView = new ControlWindowQOpenGL(&host);
        host.resize(300, 500);
        swipeView->resize(300, 500);
        host.show();
        tile->setInControl(true);
        swipeView->setControlPhone(tile);
        QWheelEvent wheel(QPointF(150, 100), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(swipeView, &wheel);
        QTest::qWait(40);
        swipeView->releaseControlPhone();
    }
    // The swipe goes on without its view and lifts the finger.
    QVERIFY(waitFor([&] {
        const QJsonArray t = events("CP1001", "touch");
        return !t.isEmpty() && t.last().toObject().value("action").toInt() == 1;
    }));
    // The pool is drained here so that no remains of the swipe reach the phone or the tile during
    // a later test.
    QThreadPool::globalInstance()->waitForDone();
}

void TestControlView::transPoint_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QPoint>("in");
    QTest::addColumn<QPoint>("out");
    QTest::addColumn<int>("stored");
    QTest::newRow("0") << 0 << QPoint(100, 50) << QPoint(100, 50) << 0;
    // In a view of 400 by 700 a quarter turn maps (x, y) to (y, 400 - x), so (100, 50) becomes
    // (50, 300). 180 gives (400 - x, 700 - y) and 270 gives (700 - y, x). An angle past a full
    // turn is reduced, 450 to 90.
    QTest::newRow("90") << 90 << QPoint(100, 50) << QPoint(50, 300) << 90;
    QTest::newRow("180") << 180 << QPoint(100, 50) << QPoint(300, 650) << 180;
    QTest::newRow("270") << 270 << QPoint(100, 50) << QPoint(650, 100) << 270;
    QTest::newRow("450 as 90") << 450 << QPoint(100, 50) << QPoint(50, 300) << 90;
    // A negative angle is not brought into 0 to 359: the point comes back unchanged, yet -90 % 180
    // is not 0, so isTrans() is true and getwidth() gives the view's height, 700.
    QTest::newRow("-90 keeps its sign") << -90 << QPoint(100, 50) << QPoint(100, 50) << -90;
}

void TestControlView::transPoint()
{
    QFETCH(int, rotation);
    QFETCH(QPoint, in);
    QFETCH(QPoint, out);
    QFETCH(int, stored);
    QWidget host;
    // Declared after host, so it is destroyed first and leaves its parent. The other way round,
    // host would delete an object that lives on the stack.
    ControlWindowQOpenGL geometry(&host);
    geometry.resize(400, 700);
    geometry.setClockwise(rotation);
    QCOMPARE(geometry.transPoint(in), out);
    QCOMPARE(geometry.isTrans(), stored % 180 != 0);
    // Asked a second time to show that neither the mapping nor isTrans() changes the state it
    // reads.
    QCOMPARE(geometry.transPoint(in), out);
    QCOMPARE(geometry.getwidth(), stored % 180 ? 700.0f : 400.0f);
}

void TestControlView::transPointMaximisedPortrait()
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* geometry = new ControlWindowQOpenGL(&host);
    layout->addWidget(geometry);
    host.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QTRY_VERIFY(host.isMaximized());
    geometry->renderImageSlot(solid(720, 1280, Qt::red), 0, 0);
    QCOMPARE(geometry->getFrameSize(), QSize(-1, -1)); // portrait like the start size: not stored
    // Taking a phone also makes the next frame count as a first one, which is stored whatever its
    // orientation. That is why the same picture is sent twice, with a different result.
    geometry->setControlPhone(bare);                   // shows the window normal again
    host.showMaximized();
    QTRY_VERIFY(host.isMaximized());
    QTest::qWait(100);
    geometry->renderImageSlot(solid(720, 1280, Qt::red), 0, 0);
    QCOMPARE(geometry->getFrameSize(), QSize(720, 1280));
    QVERIFY(geometry->isMaxFiexed());
    const int h = geometry->height();
    const int w = geometry->width();
    // The portrait picture fills the height, and its width follows from 720:1280. In a view of
    // 1920 by 1080 it is 607 wide with a bar of 656 to its left, so x 960 becomes 304. Turned by
    // 90 the point (960, 10) becomes (10, 607 - 304), that is (10, 303): the turn uses the
    // picture's width, not the view's.
    const int content = 720 * h / 1280;
    QCOMPARE(geometry->width0(), content);
    QCOMPARE(geometry->transPoint(QPoint(w / 2, 10)), QPoint(w / 2 - (w - content) / 2, 10));
    geometry->setClockwise(90);
    QCOMPARE(geometry->transPoint(QPoint(w / 2, 10)), QPoint(10, content - (w / 2 - (w - content) / 2)));
    geometry->releaseControlPhone();
}

void TestControlView::keyTables()
{
    // The sizes are fixed here so that adding or losing a row is noticed even where the samples
    // below do not touch it. In all three tables a key that is not listed gives 0.
    QCOMPARE(linuxKeyTableSize(), 40);
    QCOMPARE(sdlKeyTableSize(), 51);
    QCOMPARE(scanCodeTableSize(), 36);
    const QList<QPair<int, int>> linux{{Qt::Key_Space, 57},  {Qt::Key_A, 30},      {Qt::Key_M, 50},
                                       {Qt::Key_Z, 44},      {Qt::Key_Escape, 1},  {Qt::Key_Return, 158},
                                       {Qt::Key_Enter, 232}, {Qt::Key_Print, 210}, {Qt::Key_Down, 108},
                                       {Qt::Key_Shift, 42},  {Qt::Key_5, 0},       {Qt::Key_Tab, 0},
                                       {Qt::Key_Home, 0}};
    for (const auto& row : linux)
        QCOMPARE(qtKeyToLinuxKeyCode(row.first), row.second);
    // SDL uses the character itself for keys that have one and, for the others, the scan code with
    // bit 30 set, as in 0x40000052 for the up arrow.
    const QList<QPair<int, int>> sdl{{Qt::Key_0, 48},
                                     {Qt::Key_9, 57},
                                     {Qt::Key_Q, 'q'},
                                     {Qt::Key_Tab, 9},
                                     {Qt::Key_Return, 13},
                                     {Qt::Key_Delete, 127},
                                     {Qt::Key_Enter, 0x40000058},
                                     {Qt::Key_Up, 0x40000052},
                                     {Qt::Key_Shift, 0x400000E1},
                                     {Qt::Key_Home, 0}};
    for (const auto& row : sdl)
        QCOMPARE(qtKeyToSdlKeyCode(row.first), row.second);
    const QList<QPair<int, int>> scan{{38, 4},  {52, 29}, {58, 16}, {10, 30},
                                      {18, 38}, {19, 39}, {9, 0},   {65, 0}};
    for (const auto& row : scan)
        QCOMPARE(scanCodeToSdlScanCode(quint32(row.first)), row.second);
    // Bit 0x1000 is set even without a modifier. Each modifier sets SDL's left and right bits
    // together: Shift 0x3 and Ctrl 0xC0 make 0x10C3, Alt 0x300 and Meta 0xC00 make 0x1F00. The
    // keypad flag adds nothing to that.
    QCOMPARE(keyModifierBits(Qt::NoModifier), quint16(0x1000));
    QCOMPARE(keyModifierBits(Qt::ShiftModifier | Qt::ControlModifier), quint16(0x10C3));
    QCOMPARE(keyModifierBits(Qt::AltModifier | Qt::MetaModifier | Qt::KeypadModifier), quint16(0x1F00));
}

void TestControlView::sizeStoreRules()
{
    QWidget host;
    auto* sizes = new ControlWindowQOpenGL(&host);
    sizes->resize(300, 500);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    sizes->setControlPhone(bare);
    QSignalSpy horizon(sizes, &ControlWindowQOpenGL::sizeHorizenChanged);
    struct Step {
        QSize size;
        int rotation;
        QString emitted; // "", "true" or "false"
    };
    // The image path reports a change of orientation or of rotation, not of mere size: 540x960
    // after 720x1280 is silent, but 1920x1080 reports again once its rotation goes from 0 to 1. An
    // empty image is ignored. The signal carries true for landscape.
    const QList<Step> imageSteps{
        {{720, 1280}, 0, "false"}, // first frame after taking control
        {{540, 960}, 0, ""},       {{1280, 720}, 0, "true"}, {{1920, 1080}, 0, ""},
        {{1920, 1080}, 1, "true"}, {{0, 0}, 2, ""},          {{1080, 1920}, 1, "false"},
    };
    for (const Step& s : imageSteps) {
        horizon.clear();
        sizes->renderImageSlot(s.size.isEmpty() ? QImage() : solid(s.size.width(), s.size.height(), Qt::blue),
                               0, s.rotation);
        QCOMPARE(horizon.isEmpty() ? QString() : QString(horizon.at(0).at(0).toBool() ? "true" : "false"),
                 s.emitted);
    }
    QCOMPARE(sizes->getFrameSize(), QSize(1080, 1920));
    // The texture path stores every change of size.
    horizon.clear();
    // Four frames, three changes: the repeated 320x640 is silent, while 800x400 after 640x320
    // reports although both are landscape.
    for (QSize s : {QSize(320, 640), QSize(320, 640), QSize(640, 320), QSize(800, 400)}) {
        AVFrame* frame = yuvFrame(s.width(), s.height(), 120);
        sizes->renderTexture(frame, 0);
        // The view holds a reference of its own by now, so the caller's frame can go before the
        // queued slot has drawn it.
        av_frame_free(&frame);
        QTest::qWait(5);
    }
    QTRY_COMPARE(horizon.size(), 3);
    QCOMPARE(sizes->getFrameSize(), QSize(800, 400));
    sizes->releaseControlPhone();
}

void TestControlView::frameCap_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<int>("shown");
    // Of the same 30 frames a per-phone window shows 21, the main window all of them. The figure
    // is what fpsUpdate reports for the first tick.
    QTest::newRow("per-phone window") << true << 21;
    QTest::newRow("main window") << false << 30;
}

void TestControlView::frameCap()
{
    QFETCH(bool, multi);
    QFETCH(int, shown);
    QWidget host;
    auto* capped = new ControlWindowQOpenGL(&host);
    capped->resize(300, 500);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    capped->setMulti(multi);
    QSignalSpy fps(capped, &ControlWindowQOpenGL::fpsUpdate);
    capped->setControlPhone(bare);
    // 30 frames within the first tick, as a phone at 30 frames a second sends them.
    for (int i = 0; i < 30; ++i) {
        capped->renderImage(solid(360, 640, QColor(i * 8, 0, 0)), 0, 0);
        QTest::qWait(20);
    }
    QVERIFY(fps.wait(2000));
    QCOMPARE(fps.at(0).at(0).toInt(), shown);
    capped->releaseControlPhone();
}

void TestControlView::fpsZeroWhileMinimised()
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* minimised = new ControlWindowQOpenGL(&host);
    layout->addWidget(minimised);
    host.resize(300, 500);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QSignalSpy fps(minimised, &ControlWindowQOpenGL::fpsUpdate);
    QSignalSpy queued(minimised, &ControlWindowQOpenGL::renderImageSig);
    minimised->setControlPhone(bare);
    host.showMinimized();
    QVERIFY(host.windowState() & Qt::WindowMinimized);
    for (int i = 0; i < 10; ++i) {
        minimised->renderImage(solid(360, 640, Qt::green), 0, 0);
        QTest::qWait(30);
    }
    // renderImageSig is what carries a frame on to the drawing slot, so no signal means the frames
    // are dropped before they are queued. The rate is still reported, as 0.
    QCOMPARE(queued.size(), 0);
    QVERIFY(fps.wait(2000));
    QCOMPARE(fps.last().at(0).toInt(), 0);
    minimised->releaseControlPhone();
}

void TestControlView::controlSignals()
{
    QWidget host;
    ControlWindowQOpenGL signalling(&host);
    // qt_metacast has to return the address of the ControlRender base, which in a class with
    // several bases need not be that of the object. A cast by interface name would otherwise yield
    // a wrong pointer.
    QVERIFY(signalling.qt_metacast("ControlRender") == static_cast<ControlRender*>(&signalling));
    QSignalSpy has(&signalling, &ControlWindowQOpenGL::hasControlPhoneSig);
    QSignalSpy changed(&signalling, &ControlWindowQOpenGL::controlPhoneChanged);
    QSignalSpy info(&signalling, &ControlWindowQOpenGL::onPlayInfo);
    QSignalSpy closing(&signalling, &ControlWindowQOpenGL::closeControlSig);
    QCOMPARE(signalling.controlPhoneId(), QString());
    QVERIFY(!signalling.hasControlPhone());
    QVERIFY(!signalling.screenshot());
    // Without a phone the release still reports.
    signalling.releaseControlPhone();
    QCOMPARE(has.size(), 1);
    QCOMPARE(has.at(0).at(0).toBool(), false);

    // With this option on, giving the phone up selects its tile; the spy expects that one change.
    // The option and the selection are global state that later tests see, so both are undone at
    // the end.
    cb_main_selected.set(true);
    QSignalSpy selected(bare.get(), &Phone::selectedChanged);
    ControlRender* render = &signalling;
    render->setControlPhone(bare);
    QVERIFY(host.isVisible());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(has.last().at(0).toBool(), true);
    QCOMPARE(render->controlPhoneId(), QStringLiteral("BARE"));
    render->onPlayInfo(QStringLiteral("info"));
    render->closeControlSig();
    QCOMPARE(info.size(), 1);
    QCOMPARE(closing.size(), 1);
    render->releaseControlPhone();
    QCOMPARE(has.last().at(0).toBool(), false);
    QVERIFY(!signalling.hasControlPhone());
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.at(0).at(0).toBool(), true);
    QVERIFY(bare->isSelected());
    cb_main_selected.set(false);
    bare->setSelected(false);
}

void TestControlView::textureFrameOutlivesProducer()
{
    QWidget host;
    auto* textured = new ControlWindowQOpenGL(&host);
    textured->resize(320, 640);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    textured->setControlPhone(bare);
    AVFrame* frame = yuvFrame(320, 640, 200);
    textured->renderTexture(frame, 0);
    // The producer reuses its frame before the queued slot runs.
    av_frame_unref(frame);
    AVFrame* other = yuvFrame(64, 64, 30);
    av_frame_move_ref(frame, other);
    av_frame_free(&other);
    QTRY_COMPARE(textured->getFrameSize(), QSize(320, 640));
    av_frame_free(&frame);
    QTest::qWait(100);
    const QImage shown = textured->grabFramebuffer();
    QVERIFY(shown.save(shotDir + QStringLiteral("/texture.png")));
    const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    // Y 200, U 90, V 200 in BT.601 limited range: about #ffab8a; the producer's later 64x64 frame is darker.
    QVERIFY2(centre.red() > 240 && qAbs(centre.green() - 0xab) < 12 && qAbs(centre.blue() - 0x8a) < 12,
             qPrintable(centre.name()));
    textured->releaseControlPhone();
    // Frames still queued when the view goes are released with it.
    for (int i = 0; i < 3; ++i) {
        AVFrame* late = yuvFrame(32, 32, i);
        textured->renderTexture(late, 0);
        av_frame_free(&late);
    }
}

void TestControlView::screenshotNames()
{
    QWidget host;
    auto* shots = new ControlWindowQOpenGL(&host);
    shots->resize(200, 360);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QDir(workDir.path()).mkpath(QStringLiteral("shots"));
    ed_jpg.set(QStringLiteral("shots"));
    shots->setControlPhone(bare);
    // The stamp in the file name has milliseconds, so the bounds are widened by one on either side
    // to be sure of enclosing it.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    // The view has a phone but no frame yet; a screenshot needs only the phone.
    QVERIFY(shots->screenshot());
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1);
    const QStringList files = QDir(workDir.filePath("shots")).entryList({"*.png"});
    QCOMPARE(files.size(), 1);
    const QRegularExpressionMatch m =
        QRegularExpression(R"(^a_b_c_(\d{8}_\d{6}_\d{3})\.png$)").match(files.first());
    QVERIFY2(m.hasMatch(), qPrintable(files.first()));
    const QDateTime stamp = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMdd_hhmmss_zzz"));
    QVERIFY(stamp >= before && stamp <= after);
    QVERIFY(!QImage(workDir.filePath("shots/" + files.first())).isNull());
    shots->releaseControlPhone();

    // A hostile device name stays inside the folder.
    auto hostile =
        std::make_shared<Phone>(51, QStringLiteral("EVIL"), QStringLiteral("../../up/\\x*?\"<>|\t."),
                                QString(), QRectF(0, 0, 202, 382));
    shots->setControlPhone(hostile);
    QVERIFY(shots->screenshot());
    const QStringList all = QDir(workDir.filePath("shots")).entryList({"*.png"});
    QCOMPARE(all.size(), 2);
    // One underscore stands for each replaced character, so the length is kept: six for "../../",
    // two for the slash and backslash before the x, and eight for what follows it, the tab and the
    // last dot included. Without separators the name cannot lead into another folder.
    QCOMPARE(ControlWindowQOpenGL::fileSafeName(hostile->getName()), QStringLiteral("______up__x________"));
    QVERIFY(QDir(workDir.path()).entryList({"*.png"}).isEmpty());
    QVERIFY(!QDir(workDir.filePath("up")).exists());

    // A folder that cannot be written gives false.
    ed_jpg.set(QStringLiteral("no/such/folder"));
    // The folder is not created on demand, so the save fails and the caller learns of it through
    // the return value.
    QVERIFY(!shots->screenshot());
    ed_jpg.set(QString());
    shots->releaseControlPhone();
    hostile.reset();
}

void TestControlView::recordingHook()
{
    QWidget host;
    auto* recordingView = new ControlWindowQOpenGL(&host);
    recordingView->resize(320, 640);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QDir(workDir.path()).mkpath(QStringLiteral("videos"));
    ed_mp4.set(QStringLiteral("videos"));
    // No phone, or no frame yet: nothing starts.
    recordingView->setMp4Working(true);
    QVERIFY(!recordingView->getMp4Working());
    recordingView->setControlPhone(bare);
    recordingView->setMp4Working(true);
    QVERIFY(!recordingView->getMp4Working());

    AVFrame* frame = yuvFrame(320, 640, 80);
    recordingView->renderTexture(frame, 0);
    QTRY_COMPARE(recordingView->getFrameSize(), QSize(320, 640));
    recordingView->setMp4Working(true);
    QVERIFY(recordingView->getMp4Working());
    QVERIFY(recordingView->currentRecorder());
    // Read while recording, because stopping takes the recorder away and its path with it.
    const QString path = recordingView->currentRecorder()->filePath();
    // The folder option is relative, but the recorder's path is absolute. The folder part is
    // escaped since a temporary path may hold characters with a meaning in a regular expression.
    QVERIFY2(QRegularExpression(QStringLiteral("^%1/a_b_c_\\d{8}_\\d{6}_\\d{3}\\.mp4$")
                                    .arg(QRegularExpression::escape(workDir.filePath("videos"))))
                 .match(path)
                 .hasMatch(),
             qPrintable(path));
    for (int i = 0; i < 10; ++i) {
        recordingView->renderTexture(frame, 0);
        QTest::qWait(5);
    }
    av_frame_free(&frame);
    QTest::qWait(50);
    recordingView->setMp4Working(false);
    QVERIFY(!recordingView->currentRecorder());
    // Checked straight after the stop, with no wait: the recording has to have reached the disk by
    // the time setMp4Working(false) returns.
    QVERIFY(QFileInfo(path).size() > 0);
    ed_mp4.set(QString());
    recordingView->releaseControlPhone();
}

// The paste case reads the X11 clipboard, which other tests on a shared display change.
CLOUD_TEST_MAIN_OWN_DISPLAY(TestControlView)
#include "tst_controlview.moc"
