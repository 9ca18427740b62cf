// The main window's per-phone control windows against simcloud's phones,
// all nine cast and streaming: open or raise, the limit of eight with and
// without its message, the level by the number of windows as the phones
// receive it, the five arrangements on a 1920 x 1080 screen, stay-on-top
// switched with windows open, a window whose phone left the service, and the
// main window's close. The window is never destroyed: its destructor ends the
// process.
#include "control/clipboard/Clips.h"
#include "control/render/ControlRender.h"
#include "control/view/ControlWindowQOpenGL.h"
#include "control/window/ControlWindowDialog.h"
#include "control/window/Ui_ControlWindow.h"
#include "device/DevicePhone.h"
#include "device/poll/ScanThread.h"
#include "device/registry/DeviceManager.h"
#include "foundation/BoolOption.h"
#include "foundation/GraphicsSetup.h"
#include "foundation/Options.h"
#include "foundation/SessionGlobals.h"
#include "foundation/widgets/MyMessageBox.h"
#include "mainwindow/MainWindow.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/tile/Phone.h"
#include "phoneview/tile/SharedControlPool.h"
#include "simcloud/client/SimCloud.h"
#include "simcloud/client/WaitFor.h"
#include "tests/support/MainWindowTest.h"
#include "tests/support/OwnDisplay.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

namespace {

const QString fixtureToken = QStringLiteral("tok-demo-fixture");

QString phoneId(int n)
{
    return QStringLiteral("PP%1").arg(n, 2, 10, QLatin1Char('0'));
}

QSharedPointer<Device::DevicePhone> deviceOf(const QString& id)
{
    QSharedPointer<Device::DevicePhone> device;
    if (Device::DeviceManager* registry = Device::DeviceManager::instance())
        registry->getDeviceById(id, device);
    return device;
}

std::shared_ptr<Phone> tileOf(const QString& id)
{
    const QSharedPointer<Device::DevicePhone> device = deviceOf(id);
    return device ? device->getPhone() : nullptr;
}

// Closes every message box as it opens and keeps its title and text.
class MessageWatch : public QObject {
public:
    MessageWatch()
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<MyMessageBox*>(w);
                if (!box || !box->isVisible())
                    continue;
                QString title;
                QString text;
                for (QLabel* label : box->findChildren<QLabel*>()) {
                    if (label->objectName() == QLatin1String("MessageContent"))
                        text = label->text();
                    else if (!label->text().isEmpty() && label->text() != QLatin1String("TextLabel"))
                        title = label->text();
                }
                seen << title + QLatin1Char('|') + text;
                box->close();
            }
        });
        timer.start(30);
    }
    QStringList seen;

private:
    QTimer timer;
};

} // namespace

class TestPerPhone : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void openRaisesAndRefuses_data();
    void openRaisesAndRefuses();
    void limitOfEight();
    void newWindowIsConnected();
    void levelsReachThePhones_data();
    void levelsReachThePhones();
    void arrangements_data();
    void arrangements();
    void minimiseRestoreAndClose();
    void fourTiledWindowsScreenshot();
    void stayOnTopKeepsEveryWindow();
    void phoneLeftTheService();
    void mainWindowCloseClosesEveryWindow();
    void cleanupTestCase();

private:
    ControlWindowDialog* open(const QString& id, bool msg = false);
    void closeAll();

    SimCloud sim{QStringLiteral("perphone9")};
    QTemporaryDir workDir;
    QString runDir;
    MainWindow* window = nullptr;
};

void TestPerPhone::initTestCase()
{
    oppositeExeName.set(QString());
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
    QVERIFY(workDir.isValid());
    runDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workDir.path()));
    QVERIFY(sim.start());
    cb_ControlTop.set(false);
    rb_main_float.set(true);
    sessionToken.set(fixtureToken);
    window = new MainWindow;
    QTRY_COMPARE_WITH_TIMEOUT(window->totalDevices(), 9, 20000);
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    QVERIFY(registry);
    for (const QSharedPointer<Device::DevicePhone>& device : registry->getDeviceList())
        device->getListItem()->pSetChecked(true);
    // Every phone cast and streaming before any window opens.
    QVERIFY(waitFor(
        [] {
            for (int n = 1; n <= 9; ++n) {
                const QSharedPointer<Device::DevicePhone> device = deviceOf(phoneId(n));
                const std::shared_ptr<Phone> tile = device ? device->getPhone() : nullptr;
                if (!tile || !tile->getOnOff() || device->isOffline())
                    return false;
            }
            return true;
        },
        60000));
}

void TestPerPhone::init()
{
    QVERIFY(window);
    closeAll();
}

ControlWindowDialog* TestPerPhone::open(const QString& id, bool msg)
{
    window->mulitActSlot(id, msg);
    return window->perPhoneWindows().value(id);
}

void TestPerPhone::closeAll()
{
    window->arrangeWindows(5);
    QTest::qWait(50);
}

void TestPerPhone::openRaisesAndRefuses_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("opens");
    QTest::newRow("cast phone") << phoneId(1) << true;
    QTest::newRow("unknown id") << QStringLiteral("PP99") << false;
    QTest::newRow("in the main control window") << phoneId(9) << false;
}

// A new window takes its phone; the same phone again raises it; a phone the
// main control window shows, or one the registry does not know, gets none.
void TestPerPhone::openRaisesAndRefuses()
{
    QFETCH(QString, id);
    QFETCH(bool, opens);
    ControlWindowDialog* control = window->mainControlWindow();
    if (id == phoneId(9)) {
        tileOf(id)->handOver();
        QTRY_COMPARE(control->controlPhoneId(), id);
    }
    ControlWindowDialog* first = open(id);
    QCOMPARE(first != nullptr, opens);
    QCOMPARE(window->perPhoneWindows().size(), opens ? 1 : 0);
    if (id == phoneId(9)) {
        // Still the main control window's.
        QCOMPARE(control->controlPhoneId(), id);
        control->hide();
        control->getControlRender()->releaseControlPhone();
        tileOf(id)->setInControl(false);
        QVERIFY(!tileOf(id)->isInControl());
    }
    if (!opens)
        return;
    QVERIFY(first->isMulit());
    QVERIFY(!first->parentWidget());
    QVERIFY(first->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(!first->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(first->getOrder(), 1);
    QCOMPARE(first->minimumSize(), QSize(352, 698));
    QTRY_VERIFY(first->isVisible());
    QCOMPARE(first->pos(), QPoint(0, 0));
    QCOMPARE(first->controlPhoneId(), id);
    QVERIFY(tileOf(id)->isInControl());
    // Frames of the phone reach the window's view.
    QSignalSpy fps(first->form()->widget, &ControlWindowQOpenGL::fpsUpdate);
    QVERIFY(waitFor([&] { return !fps.isEmpty() && fps.last().at(0).toInt() > 0; }, 5000));

    const QPointer<ControlWindowDialog> firstGuard(first);
    first->hide();
    QVERIFY(window->perPhoneWindows().isEmpty());
    QVERIFY(!tileOf(id)->isInControl());
    QTRY_VERIFY(firstGuard.isNull());
    // Hidden without a minimise is a close: the same phone gets a new window.
    ControlWindowDialog* second = open(id);
    QVERIFY(second);
    QCOMPARE(open(id), second);
    QCOMPARE(window->perPhoneWindows().size(), 1);
    QTRY_VERIFY(second->isVisible());
    QCOMPARE(second->controlPhoneId(), id);
}

// Eight windows at most; the ninth phone is refused, with the message only when asked for.
void TestPerPhone::limitOfEight()
{
    MessageWatch messages;
    for (int n = 1; n <= 8; ++n)
        QVERIFY(open(phoneId(n), true));
    QCOMPARE(window->perPhoneWindows().size(), 8);
    QVERIFY(!open(phoneId(9), false));
    QTest::qWait(300);
    QVERIFY(messages.seen.isEmpty());
    QVERIFY(!tileOf(phoneId(9))->isInControl());
    QVERIFY(!open(phoneId(9), true));
    QCOMPARE(messages.seen, QStringList{QStringLiteral("提示|最多同时打开8个窗口")});
    QCOMPARE(window->perPhoneWindows().size(), 8);
    // An open phone is still raised at the limit.
    QVERIFY(open(phoneId(3), true));
    QCOMPARE(messages.seen.size(), 1);
}

// A new window's paste request reaches the main window, which opens the paste window beside it.
void TestPerPhone::newWindowIsConnected()
{
    ControlWindowDialog* w = open(phoneId(2));
    QVERIFY(w);
    Clips* clips = window->pasteWindow();
    QVERIFY(!clips->isVisible());
    emit w->PasteSig(phoneId(2));
    QVERIFY(clips->isVisible());
    // The window's close hides the paste window it asked for, and forgets the window.
    w->close();
    QVERIFY(!clips->isVisible());
    QVERIFY(window->perPhoneWindows().isEmpty());
}

void TestPerPhone::levelsReachThePhones_data()
{
    QTest::addColumn<int>("windows");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<int>("fps");
    // The stream commands of the levels: maxSize, bit rate and rate; the picture is 9:16.
    QTest::newRow("two: 0") << 2 << 0 << 0 << 0 << 0;
    QTest::newRow("three: 1") << 3 << 1 << 1280 << 2560 << 20;
    QTest::newRow("four: 1") << 4 << 1 << 1280 << 2560 << 20;
    QTest::newRow("five: 2") << 5 << 2 << 1280 << 2560 << 15;
    QTest::newRow("seven: 2") << 7 << 2 << 1280 << 2560 << 15;
    QTest::newRow("eight: 3") << 8 << 3 << 1024 << 2048 << 10;
}

// The level for the number of windows goes to every window's phone as its stream command.
void TestPerPhone::levelsReachThePhones()
{
    QFETCH(int, windows);
    QFETCH(int, level);
    QFETCH(int, height);
    QFETCH(int, bitrate);
    QFETCH(int, fps);
    for (int n = 1; n <= windows; ++n)
        QVERIFY(open(phoneId(n)));
    if (level == 0) {
        // Every phone's last stream command is the control stream its device asks for.
        for (int n = 1; n <= windows; ++n) {
            const QSharedPointer<Device::DevicePhone> device = deviceOf(phoneId(n));
            QVERIFY(device);
            const QRegularExpressionMatch wanted =
                QRegularExpression(QStringLiteral("maxSize=(\\d+)")).match(device->getMaxCmd());
            QVERIFY(wanted.hasMatch());
            QVERIFY2(waitFor(
                         [&] {
                             const QJsonArray levels =
                                 sim.phoneEvents(phoneId(n), QStringLiteral("videoLevel"));
                             return !levels.isEmpty() && levels.last().toObject().value("height").toInt() ==
                                                             wanted.captured(1).toInt();
                         },
                         5000),
                     qPrintable(phoneId(n) + QLatin1Char(' ') + device->getMaxCmd()));
            sim.clearPhoneEvents(phoneId(n));
        }
        window->updateWindowLevels();
        QCOMPARE(window->perPhoneLevel(), 0);
        // The normal control stream stays: nothing new is sent.
        QTest::qWait(500);
        for (int n = 1; n <= windows; ++n)
            QCOMPARE(sim.phoneEvents(phoneId(n), QStringLiteral("videoLevel")).size(), 0);
        return;
    }
    // The tiles' stream calls run on a pool of several threads, so two calls
    // made together may reach a phone in either order; with one thread the
    // order is the one the client made them in.
    QThreadPool* pool = sharedControlPool();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    const auto restore = qScopeGuard([&] { pool->setMaxThreadCount(threads); });
    // At once, as the menu does: the windows' own control stream commands are still on their way.
    window->updateWindowLevels();
    QCOMPARE(window->perPhoneLevel(), level);
    // The level is the last command each phone got, and it stays.
    QTest::qWait(2500);
    for (int n = 1; n <= windows; ++n) {
        const QJsonArray levels = sim.phoneEvents(phoneId(n), QStringLiteral("videoLevel"));
        QVERIFY(!levels.isEmpty());
        const QJsonObject last = levels.last().toObject();
        QVERIFY2(last.value("height").toInt() == height && last.value("width").toInt() == height * 9 / 16 &&
                     last.value("bitrate").toInt() == bitrate && last.value("fps").toInt() == fps,
                 QJsonDocument(levels).toJson(QJsonDocument::Compact).constData());
    }
}

void TestPerPhone::arrangements_data()
{
    QTest::addColumn<int>("windows");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<QPoint>>("places");
    const QSize normal(352, 698);
    QTest::newRow("tile four") << 4 << normal << 1 << QList<QPoint>{{0, 0}, {352, 0}, {704, 0}, {1056, 0}};
    QTest::newRow("cascade four") << 4 << normal << 2 << QList<QPoint>{{0, 0}, {40, 0}, {80, 0}, {120, 0}};
    // Five fit in the row, the next row would pass the bottom: the rest cascade.
    QTest::newRow("tile eight, screen full")
        << 8 << normal << 1
        << QList<QPoint>{{0, 0}, {352, 0}, {704, 0}, {1056, 0}, {1408, 0}, {1448, 0}, {1488, 0}, {1528, 0}};
    // Three rows of two; then the cascade, kept from the right edge.
    QTest::newRow("tile small, new rows")
        << 8 << QSize(900, 352) << 1 << QList<QPoint>{{0, 0},   {900, 0},   {0, 352},   {900, 352},
                                                      {0, 704}, {900, 704}, {940, 704}, {980, 704}};
    QTest::newRow("cascade wide: right edge")
        << 6 << QSize(1800, 698) << 2
        << QList<QPoint>{{0, 0}, {40, 0}, {80, 0}, {120, 0}, {120, 40}, {120, 80}};
    // A cascade that would pass the bottom goes on from the top: every window stays whole on the screen.
    QTest::newRow("cascade tall: back to the top")
        << 8 << QSize(1800, 1000) << 2
        << QList<QPoint>{{0, 0}, {40, 0}, {80, 0}, {120, 0}, {120, 40}, {120, 80}, {120, 0}, {120, 40}};
}

// Windows are placed by their number, not by id or opening order.
void TestPerPhone::arrangements()
{
    QFETCH(int, windows);
    QFETCH(QSize, size);
    QFETCH(int, mode);
    QFETCH(QList<QPoint>, places);
    // Opened last to first: the arrangement still goes by number.
    for (int n = windows; n >= 1; --n) {
        ControlWindowDialog* w = open(phoneId(n));
        QVERIFY(w);
        w->setMinimumSize(size);
        w->setFixedSize(size);
        w->move(333, 222);
    }
    window->arrangeWindows(mode);
    for (int n = 1; n <= windows; ++n) {
        ControlWindowDialog* w = window->perPhoneWindows().value(phoneId(n));
        QVERIFY(w);
        QCOMPARE(w->size(), size);
        QCOMPARE(w->pos(), places.at(n - 1));
        QVERIFY(w->isVisible());
    }
    // Modes outside 1 to 5 move nothing.
    for (int none : {0, 6, -1})
        window->arrangeWindows(none);
    for (int n = 1; n <= windows; ++n)
        QCOMPARE(window->perPhoneWindows().value(phoneId(n))->pos(), places.at(n - 1));
}

// Minimised windows stay in the table; restored they show again; "close all" empties it.
void TestPerPhone::minimiseRestoreAndClose()
{
    for (int n = 1; n <= 3; ++n)
        QVERIFY(open(phoneId(n)));
    window->arrangeWindows(3);
    QCOMPARE(window->perPhoneWindows().size(), 3);
    for (const QPointer<ControlWindowDialog>& w : window->perPhoneWindows())
        QVERIFY(w->isMinimized());
    window->arrangeWindows(4);
    QCOMPARE(window->perPhoneWindows().size(), 3);
    for (const QPointer<ControlWindowDialog>& w : window->perPhoneWindows()) {
        QVERIFY(!w->isMinimized());
        QVERIFY(w->isVisible());
    }
    QList<QPointer<ControlWindowDialog>> windows = window->perPhoneWindows().values();
    window->arrangeWindows(5);
    QVERIFY(window->perPhoneWindows().isEmpty());
    for (int n = 1; n <= 3; ++n) {
        QVERIFY(!tileOf(phoneId(n))->isInControl());
        QVERIFY(tileOf(phoneId(n))->getOnOff());
    }
    // Forgotten windows are deleted.
    QTRY_VERIFY(std::all_of(windows.begin(), windows.end(), [](const auto& w) { return w.isNull(); }));
}

void TestPerPhone::fourTiledWindowsScreenshot()
{
    for (int n = 1; n <= 4; ++n)
        QVERIFY(open(phoneId(n)));
    // Each window shows its own phone's picture; its first picture gives the
    // window its size, so the arrangement comes after it, as a user's click would.
    QRect covered;
    for (int n = 1; n <= 4; ++n) {
        ControlWindowDialog* w = window->perPhoneWindows().value(phoneId(n));
        QSignalSpy fps(w->form()->widget, &ControlWindowQOpenGL::fpsUpdate);
        QVERIFY(waitFor([&] { return !fps.isEmpty() && fps.last().at(0).toInt() > 0; }, 5000));
        QCOMPARE(w->controlPhoneId(), phoneId(n));
    }
    window->arrangeWindows(1);
    for (int n = 1; n <= 4; ++n) {
        ControlWindowDialog* w = window->perPhoneWindows().value(phoneId(n));
        // Side by side: none covers another's tool column or close button.
        if (n > 1)
            QCOMPARE(w->x(), covered.right() + 1);
        covered |= w->frameGeometry();
    }
    QTest::qWait(1500);
    const QPixmap shot =
        QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, covered.right() + 1, covered.bottom() + 1);
    QDir(runDir).mkpath(QStringLiteral("screenshots"));
    QVERIFY(shot.save(runDir + QStringLiteral("/screenshots/perphone-tiled.png")));
}

// Switching the option re-flags every window in place: none closes, each keeps its phone and frames.
void TestPerPhone::stayOnTopKeepsEveryWindow()
{
    for (int n = 1; n <= 3; ++n)
        QVERIFY(open(phoneId(n)));
    window->arrangeWindows(1);
    ControlWindowDialog* control = window->mainControlWindow();
    QVERIFY(rb_main_float.get());
    tileOf(phoneId(4))->handOver();
    QTRY_VERIFY(control->isVisible());
    QCOMPARE(control->controlPhoneId(), phoneId(4));
    const QMap<QString, QPointer<ControlWindowDialog>> before = window->perPhoneWindows();
    QMap<QString, QPoint> places;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        places[it.key()] = it.value()->pos();
    const QPoint controlPlace = control->pos();

    for (bool onTop : {true, false, true}) {
        cb_ControlTop.set(onTop);
        QCOMPARE(window->perPhoneWindows(), before);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            ControlWindowDialog* w = it.value();
            QVERIFY(w);
            QCOMPARE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
            QVERIFY(w->windowFlags().testFlag(Qt::FramelessWindowHint));
            QVERIFY(w->isVisible());
            QCOMPARE(w->pos(), places.value(it.key()));
            QCOMPARE(w->controlPhoneId(), it.key());
            QVERIFY(tileOf(it.key())->isInControl());
        }
        QCOMPARE(control->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        QVERIFY(!control->parentWidget());
        QVERIFY(control->isVisible());
        QCOMPARE(control->pos(), controlPlace);
        QCOMPARE(control->controlPhoneId(), phoneId(4));
    }
    // Frames still arrive in every re-flagged window.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        QSignalSpy fps(it.value()->form()->widget, &ControlWindowQOpenGL::fpsUpdate);
        QVERIFY2(waitFor([&] { return !fps.isEmpty() && fps.last().at(0).toInt() > 0; }, 5000),
                 qPrintable(it.key()));
    }

    // Docked, the main control window is left alone.
    rb_main_float.set(false);
    QWidget* dock = control->parentWidget();
    QVERIFY(dock);
    cb_ControlTop.set(false);
    QCOMPARE(control->parentWidget(), dock);
    QCOMPARE(window->perPhoneWindows(), before);
    QVERIFY(!before.first()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    rb_main_float.set(true);
    window->hide();
    control->hide();
    control->getControlRender()->releaseControlPhone();
    tileOf(phoneId(4))->setInControl(false);
}

// Takes a phone off the service's list and waits for the poll to drop it.
static bool leaveService(SimCloud& sim, const QString& id)
{
    if (!sim.del(QStringLiteral("/sim/devices/") + id).object().value("ok").toBool())
        return false;
    QMetaObject::invokeMethod(ScanThread::instance(), "scanCloudDevice", Qt::QueuedConnection);
    return waitFor([&] { return deviceOf(id).isNull(); }, 15000);
}

// A window closed after its phone left the service is forgotten all the
// same: eight new windows open after it. One that moves from such a phone to
// another is kept under the new id only.
void TestPerPhone::phoneLeftTheService()
{
    ControlWindowDialog* w = open(phoneId(9));
    QVERIFY(w);
    QVERIFY(leaveService(sim, phoneId(9)));
    QCOMPARE(window->perPhoneWindows().value(phoneId(9)), QPointer<ControlWindowDialog>(w));
    QCOMPARE(w->controlPhoneId(), phoneId(9));
    w->close();
    QVERIFY(window->perPhoneWindows().isEmpty());
    // A late signal for a phone nobody knows changes nothing.
    QMetaObject::invokeMethod(window, "perPhoneWindowClosed", Q_ARG(QString, phoneId(9)));
    QStringList ids;
    for (int n = 1; n <= 8; ++n) {
        ids << phoneId(n);
        QVERIFY2(open(phoneId(n), true), qPrintable(phoneId(n)));
    }
    QCOMPARE(window->perPhoneWindows().keys(), ids);
    closeAll();

    w = open(phoneId(8));
    QVERIFY(w);
    QVERIFY(leaveService(sim, phoneId(8)));
    emit w->ControlIDChanged(phoneId(8), phoneId(5));
    QCOMPARE(window->perPhoneWindows().keys(), QStringList{phoneId(5)});
    QCOMPARE(window->perPhoneWindows().value(phoneId(5)), QPointer<ControlWindowDialog>(w));
    QCOMPARE(w->getOrder(), 5);
    QVERIFY(tileOf(phoneId(5))->isInControl());
    QTRY_COMPARE(w->controlPhoneId(), phoneId(5));
    QSignalSpy fps(w->form()->widget, &ControlWindowQOpenGL::fpsUpdate);
    QVERIFY(waitFor([&] { return !fps.isEmpty() && fps.last().at(0).toInt() > 0; }, 5000));
    w->close();
    QVERIFY(window->perPhoneWindows().isEmpty());
    QVERIFY(!tileOf(phoneId(5))->isInControl());
}

// The main window's close closes every per-phone window, also over entries whose window is gone.
void TestPerPhone::mainWindowCloseClosesEveryWindow()
{
    QList<QPointer<ControlWindowDialog>> windows;
    for (int n : {1, 2, 3}) {
        windows << QPointer<ControlWindowDialog>(open(phoneId(n)));
        QVERIFY(windows.last());
    }
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Gone without a close: its entry is skipped and its tile let go at once, before a frame comes.
    delete windows.takeLast().data();
    window->close();
    QVERIFY(!tileOf(phoneId(3))->isInControl());
    QVERIFY(window->perPhoneWindows().isEmpty());
    QVERIFY(!window->mainControlWindow()->isVisible());
    for (const auto& w : windows)
        QVERIFY(!w || !w->isVisible());
    QVERIFY(!tileOf(phoneId(1))->isInControl());
    QVERIFY(!tileOf(phoneId(2))->isInControl());
}

void TestPerPhone::cleanupTestCase()
{
    sim.stop();
}

int main(int argc, char** argv)
{
    // The arrangement tests count in pixels of a 1920 x 1080 screen: no scaling from the display's dpi.
    qputenv("QT_FONT_DPI", "96");
    runMainWindowTest<TestPerPhone>(argc, argv, true, [](QApplication& app) {
        // Closing the last visible window must not end the test's own loops.
        app.setQuitOnLastWindowClosed(false);
    });
}

#include "tst_perphone.moc"
