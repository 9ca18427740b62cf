// The main window's construction against simcloud: the sign-in from a token
// sends the requests in their order and keeps the window hidden, "RAISE"
// brings it to the front, and without a token the login page signs the user
// in. Windows made here are never destroyed: the destructor ends the process.
#include "cloud/GroupSync.h"
#include "cloud/Login.h"
#include "cloud/WSNotice.h"
#include "control/clipboard/ClipMonitor.h"
#include "control/clipboard/Clips.h"
#include "control/render/ControlRender.h"
#include "control/window/ControlWindowDialog.h"
#include "control/window/MyCheckBox.h"
#include "control/window/Ui_ControlWindow.h"
#include "device/DevicePhone.h"
#include "device/registry/DeviceManager.h"
#include "foundation/BoolOption.h"
#include "foundation/GraphicsSetup.h"
#include "foundation/IntOption.h"
#include "foundation/Options.h"
#include "foundation/SessionGlobals.h"
#include "foundation/SettingKeys.h"
#include "foundation/settings/Setting.h"
#include "foundation/widgets/MyMessageBox.h"
#include "foundation/widgets/SwitchButton.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/widgets/CoverWidget2.h"
#include "mainwindow/widgets/FloatNumWidget.h"
#include "mainwindow/widgets/FloatingWindow.h"
#include "mainwindow/widgets/StatNums.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/tile/Phone.h"
#include "simcloud/client/SimCloud.h"
#include "tests/support/LoginPage.h"
#include "tests/support/MainWindowTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopWidget>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QUdpSocket>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWebSocket>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

namespace {

const QString fixtureToken = QStringLiteral("tok-demo-fixture");

QJsonArray apiRequests(const QJsonArray& requests)
{
    QJsonArray api;
    for (const QJsonValue& r : requests)
        if (r.toObject().value("path").toString().startsWith(QLatin1String("/api/")))
            api.append(r);
    return api;
}

void sendCommand(const QByteArray& datagram)
{
    QUdpSocket socket;
    socket.writeDatagram(datagram, QHostAddress::LocalHost, appCommandPort);
}

// Checks the first device's row and waits until the grid has laid out its
// tile; null when it did not.
QSharedPointer<Device::DevicePhone> showOneTile(PhonePanel* grid)
{
    QSignalSpy layouts(grid, &PhonePanel::displayCorver);
    const QSharedPointer<Device::DevicePhone> device =
        Device::DeviceManager::instance()->getDeviceList(FilterAll, QString()).first();
    device->getListItem()->pSetChecked(true);
    const auto laidOut = [&layouts] {
        for (const QList<QVariant>& args : layouts)
            if (!args.first().toBool())
                return true;
        return false;
    };
    return QTest::qWaitFor(laidOut, 15000) ? device : QSharedPointer<Device::DevicePhone>();
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void signInFromTokenInOrder();
    void raiseBringsTheWindowBack();
    void localListenersAnswer();
    void devicesFromThePoll();
    void mainControlWindowIsTheGridsRender();
    void statusLineAndBadge_data();
    void statusLineAndBadge();
    void countsRelayOutOnlyOnChange();
    void badgeFollowsTheMouse();
    void badgeOnlyOverShownTiles();
    void refreshPressedTwice();
    void refreshKeepsTheWindowAnswering();
    void messageFromAPoolThread();
    void syncSwitchesFollowEachOther_data();
    void syncSwitchesFollowEachOther();
    void gridFlagsFollowOptions();
    void dockingAndFloating();
    void pasteWindowFollowsTheAskingWindow();
    void toolBarBesideTheSelectedTile_data();
    void toolBarBesideTheSelectedTile();
    void frameRateWarningOnlyForTheHighest();
    void phoneMovesThatDoNothing_data();
    void phoneMovesThatDoNothing();
    void signInThroughTheLoginPage();
    void cleanupTestCase();

private:
    SimCloud sim;
    QTemporaryDir workDir;
    MainWindow* signedInWindow = nullptr;
    QString runDir;
};

void TestMainWindow::initTestCase()
{
    // As the program-file check leaves it for a folder without a sibling.
    oppositeExeName.set(QString());
    QVERIFY(workDir.isValid());
    runDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workDir.path()));
    QVERIFY(sim.start());
}

void TestMainWindow::signInFromTokenInOrder()
{
    sim.clearRequests();
    sessionToken.set(fixtureToken);
    // The first device lists come late (within the poll's time-out), so that
    // the time before them can be seen.
    sim.setDelay(QStringLiteral("/api/user/GetDevicesList"), 2500);
    signedInWindow = new MainWindow;
    QVERIFY(!signedInWindow->isVisible());
    // Before the first device list no group shows a count.
    auto* combo = signedInWindow->findChild<QComboBox*>(QStringLiteral("comboBox"));
    QVERIFY(combo);
    QCOMPARE(combo->itemText(0), QStringLiteral("全部(%1)").arg(QChar(0x2026)));
    QCOMPARE(combo->itemText(1), QStringLiteral("未分组(%1)").arg(QChar(0x2026)));
    QCOMPARE(signedInWindow->windowTitle(), QStringLiteral("云手机"));

    const QJsonArray api = apiRequests(sim.requests());
    QStringList calls;
    for (const QJsonValue& r : api)
        calls << r.toObject().value("method").toString() + " " + r.toObject().value("path").toString();
    QCOMPARE(calls,
             (QStringList{"GET /api/SoftwareInfo", "GET /api/refreshToken", "POST /api/user/GetGroupList",
                          "POST /api/user/GetConfig", "POST /api/user/GetInfo", "GET /api/refreshToken"}));
    QCOMPARE(api[0].toObject().value("body").toString(), QString());
    QCOMPARE(api[1].toObject().value("query").toString(), "token=" + fixtureToken);
    // Everything after the first refresh uses the token it brought.
    const QString renewed = api[2].toObject().value("body").toString().mid(6);
    QVERIFY(renewed.startsWith(QLatin1String("tok-demo-")) && renewed != fixtureToken);
    QCOMPARE(api[4].toObject().value("body").toString(), "token=" + renewed);
    QCOMPARE(api[5].toObject().value("query").toString(), "token=" + renewed);
    QVERIFY(sessionToken.get() != renewed);
    QCOMPARE(userInfo.get().UID, 10086);

    // The paste window is made hidden and without parent; the clipboard thread runs.
    Clips* clips = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<Clips*>(w))
            clips = c;
    QVERIFY(clips);
    QVERIFY(!clips->parentWidget());
    QVERIFY(!clips->isVisible());
    QVERIFY(ClipMonitor::instance()->isRunning());
}

void TestMainWindow::raiseBringsTheWindowBack()
{
    QVERIFY(signedInWindow);
    sendCommand("raise");
    sendCommand("SHOUT");
    QTest::qWait(300);
    QVERIFY(!signedInWindow->isVisible());
    sendCommand("RAISE");
    QTRY_VERIFY(signedInWindow->isVisible());
    // Shown before the first device list: no cover offers a free phone to an
    // account that has phones.
    auto* cover = signedInWindow->findChild<CoverWidget2*>();
    QVERIFY(cover);
    QVERIFY2(signedInWindow->totalDevices() == 0, "the first device list came before its delay");
    QTest::qWait(100);
    QVERIFY(cover->isHidden());
    QVERIFY(!signedInWindow->isMaximized());
}

void TestMainWindow::localListenersAnswer()
{
    QVERIFY(signedInWindow);
    // curl as another local program would ask; the event loop keeps running
    // meanwhile, since the listener lives on this thread.
    auto ask = [](const QString& path) {
        QProcess curl;
        QSignalSpy done(&curl, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
        curl.start(QStringLiteral("curl"),
                   {"-s", "-m", "5", "-w", " %{http_code}", "http://127.0.0.1:9623" + path});
        if (!done.wait(10000))
            return QByteArray("curl did not finish");
        return curl.readAllStandardOutput();
    };
    QCOMPARE(ask(QStringLiteral("/update")), QByteArray("ok 200"));
    QCOMPARE(ask(QStringLiteral("/update?x=1")), QByteArray("Not Found 404"));

    QSignalSpy updates(WSNotice::instance(), &WSNotice::updateSig);
    QWebSocket notice;
    QSignalSpy connected(&notice, &QWebSocket::connected);
    notice.open(QUrl(QStringLiteral("ws://127.0.0.1:9800")));
    QVERIFY(connected.wait(3000));
    notice.sendTextMessage(QStringLiteral("update"));
    QVERIFY(updates.wait(3000));
}

// The signed-in window has joined the registry and the poll: the service's
// devices arrive, and the groups count them.
void TestMainWindow::devicesFromThePoll()
{
    QVERIFY(signedInWindow);
    auto* combo = signedInWindow->findChild<QComboBox*>(QStringLiteral("comboBox"));
    auto* cover = signedInWindow->findChild<CoverWidget2*>();
    QVERIFY(combo && cover);
    QTRY_COMPARE_WITH_TIMEOUT(signedInWindow->totalDevices(), 8, 25000);
    sim.setDelay(QStringLiteral("/api/user/GetDevicesList"), 0);
    QCOMPARE(signedInWindow->onlineCount(), 7);
    QCOMPARE(
        sim.requests(QStringLiteral("/api/user/GetDevicesList")).at(0).toObject().value("body").toString(),
        "token=" + sessionToken.get());
    QTRY_COMPARE_WITH_TIMEOUT(combo->itemText(0), QStringLiteral("全部(8)"), 5000);
    QVERIFY(cover->isHidden());
}

void TestMainWindow::mainControlWindowIsTheGridsRender()
{
    QVERIFY(signedInWindow);
    ControlWindowDialog* control = signedInWindow->mainControlWindow();
    QVERIFY(control);
    QVERIFY(!control->isMulit());
    QVERIFY(!control->isVisible());
    // Floating by default: a top-level window of its own.
    QVERIFY(rb_main_float.get());
    QVERIFY(!control->parentWidget());
    QVERIFY(control->windowFlags().testFlag(Qt::FramelessWindowHint));
    auto* grid = signedInWindow->findChild<PhonePanel*>();
    QVERIFY(grid);
    QCOMPARE(grid->mainRender, control->getControlRender());
}

void TestMainWindow::statusLineAndBadge_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("online");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("badgeShown");
    QTest::addColumn<int>("badgeWidth");
    QTest::newRow("none") << 0 << 0 << 0 << false << 46;
    QTest::newRow("one selected") << 8 << 7 << 1 << false << 46;
    QTest::newRow("two selected") << 8 << 7 << 2 << true << 46;
    QTest::newRow("two digits") << 64 << 3 << 12 << true << 56;
    QTest::newRow("three digits") << 1000 << 999 << 128 << true << 66;
}

// The status line's markup exactly, and the badge only above one selected phone.
void TestMainWindow::statusLineAndBadge()
{
    QFETCH(int, total);
    QFETCH(int, online);
    QFETCH(int, selected);
    QFETCH(bool, badgeShown);
    QFETCH(int, badgeWidth);
    QVERIFY(signedInWindow);
    // The badge counts tiles: the grid shows one.
    auto* grid = signedInWindow->findChild<PhonePanel*>();
    QVERIFY(grid);
    const QSharedPointer<Device::DevicePhone> device = showOneTile(grid);
    QVERIFY(device);
    signedInWindow->updateDevNums(total, online, selected);
    const auto num = [](int x) {
        return QStringLiteral("<span style='font-size:14px; font-weight:bold; color:#a0a0a4;'>%1</span>")
            .arg(x);
    };
    const QString expected =
        "<div style='text-align:center;'><span style='font-family:微软雅黑; font-size:13px;'>"
        "<span style='color:#808000;'>&#9679;</span><span style='color:#a0a0a4;'>选中：</span>" +
        num(selected) +
        "&nbsp;&nbsp;&nbsp;<span style='color:#00ff00;'>&#9679;</span><span "
        "style='color:#a0a0a4;'>已投屏：</span>" +
        num(online) +
        "&nbsp;&nbsp;&nbsp;<span style='color:#0000ff;'>&#9679;</span><span "
        "style='color:#a0a0a4;'>总设备：</span>" +
        num(total) + "</span></div>";
    auto* status = signedInWindow->findChild<QLabel*>(QStringLiteral("label_sta"));
    QVERIFY(status);
    QCOMPARE(status->text(), expected);
    auto* badge = signedInWindow->findChild<FloatNumWidget*>();
    QVERIFY(badge);
    QCOMPARE(badge->number, selected);
    QCOMPARE(!badge->isHidden(), badgeShown);
    QCOMPARE(badge->size(), QSize(badgeWidth, 24));
    device->getListItem()->pSetChecked(false);
    QTRY_VERIFY(grid->phones().isEmpty());
}

// The same counts again change nothing; new counts reach the counters.
void TestMainWindow::countsRelayOutOnlyOnChange()
{
    QVERIFY(signedInWindow);
    auto* counters = signedInWindow->findChild<StatNums*>();
    QVERIFY(counters);
    QCOMPARE(counters->parentWidget(), signedInWindow);
    QCOMPARE(counters->pos(), QPoint(190, 12));
    signedInWindow->refreshCloudPhoneNum(false, 41, 42, 43);
    QCOMPARE(counters->btn_online->text(), QStringLiteral("在线状态: 41台"));
    QCOMPARE(counters->btn_fix->text(), QStringLiteral("维护状态: 42台"));
    counters->btn_online->setText(QStringLiteral("marker"));
    signedInWindow->refreshCloudPhoneNum(false, 41, 42, 43);
    QCOMPARE(counters->btn_online->text(), QStringLiteral("marker"));
    signedInWindow->refreshCloudPhoneNum(true, 41, 42, 44);
    QCOMPARE(counters->btn_online->text(), QStringLiteral("在线状态: 41台"));
    QCOMPARE(signedInWindow->onlineCount(), 41);
}

// Shown, the window moves the badge near the mouse, kept inside the grid; a screenshot.
void TestMainWindow::badgeFollowsTheMouse()
{
    QVERIFY(signedInWindow);
    signedInWindow->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(signedInWindow));
    // The first show lays the cover only while there are no rows.
    auto* cover = signedInWindow->findChild<CoverWidget2*>();
    QVERIFY(cover);
    QTRY_VERIFY(!cover->isVisible());
    signedInWindow->updateDevNums(8, 7, 12);
    auto* badge = signedInWindow->findChild<FloatNumWidget*>();
    auto* grid = signedInWindow->findChild<PhonePanel*>();
    QVERIFY(badge && grid);
    QTest::qWait(300);
    const QPoint origin = grid->mapTo(signedInWindow, QPoint(0, 0));
    signedInWindow->MouseMoveSlot(QPoint(100, 50));
    QCOMPARE(badge->pos(), origin + QPoint(115, 60));
    signedInWindow->MouseMoveSlot(QPoint(grid->width() - 2, grid->height() - 2));
    QCOMPARE(badge->pos(), origin + QPoint(grid->width() - badge->width(), grid->height() - badge->height()));
    // Through the grid's signal (queued).
    emit grid->MouseMoveSig(QPoint(30, 40));
    QTRY_COMPARE(badge->pos(), grid->mapTo(signedInWindow, QPoint(0, 0)) + QPoint(45, 50));
    QDir(runDir).mkpath(QStringLiteral("screenshots"));
    QVERIFY(signedInWindow->grab().save(runDir + QStringLiteral("/screenshots/mainwindow.png")));
    const QPoint shown = badge->pos();
    signedInWindow->hide();
    signedInWindow->MouseMoveSlot(QPoint(100, 50));
    QCOMPARE(badge->pos(), shown);
}

// The badge counts tiles: hidden over a service page and over a grid whose
// filter shows no tile, back when the grid shows tiles again.
void TestMainWindow::badgeOnlyOverShownTiles()
{
    QVERIFY(signedInWindow);
    auto* badge = signedInWindow->findChild<FloatNumWidget*>();
    auto* grid = signedInWindow->findChild<PhonePanel*>();
    QVERIFY(badge && grid);
    const QSharedPointer<Device::DevicePhone> device = showOneTile(grid);
    QVERIFY(device);
    signedInWindow->updateDevNums(8, 7, 2);
    QTRY_VERIFY(!badge->isHidden());

    QMetaObject::invokeMethod(signedInWindow, "goToUrl", Q_ARG(QString, sim.baseUrl() + "/static/home.html"));
    QVERIFY(badge->isHidden());
    QMetaObject::invokeMethod(signedInWindow, "goToUrl", Q_ARG(QString, QString()));
    QVERIFY(!badge->isHidden());

    grid->setSearchText(QStringLiteral("无此机"));
    QTRY_VERIFY(badge->isHidden());
    signedInWindow->updateDevNums(8, 7, 3);
    QVERIFY(badge->isHidden());
    grid->setSearchText(QString());
    QTRY_VERIFY(!badge->isHidden());

    device->getListItem()->pSetChecked(false);
    QTRY_VERIFY(grid->phones().isEmpty());
    QTRY_VERIFY(badge->isHidden());
}

// Two quick presses: one group reload and one scan; the rows stay.
void TestMainWindow::refreshPressedTwice()
{
    QVERIFY(signedInWindow);
    auto* wifi = signedInWindow->findChild<QPushButton*>(QStringLiteral("btn_wifi"));
    QVERIFY(wifi);
    // The start's own scan first ends its pending state.
    QTRY_VERIFY_WITH_TIMEOUT(!signedInWindow->refreshPending(), 10000);
    sim.clearRequests();
    wifi->click();
    wifi->click();
    QTest::qWait(2500);
    QCOMPARE(sim.requests(QStringLiteral("/api/user/GetGroupList")).size(), 1);
    QCOMPARE(sim.requests(QStringLiteral("/api/user/GetConfig")).size(), 1);
    const int scans = sim.requests(QStringLiteral("/api/user/GetDevicesList")).size();
    // The poll's own 30 s scan may fall into the window.
    QVERIFY2(scans >= 1 && scans <= 2, qPrintable(QString::number(scans)));
    // The scan has finished: a new press reloads again.
    sim.clearRequests();
    wifi->click();
    QTRY_COMPARE_WITH_TIMEOUT(sim.requests(QStringLiteral("/api/user/GetGroupList")).size(), 1, 3000);
    QTest::qWait(1500);
    QTRY_COMPARE_WITH_TIMEOUT(signedInWindow->totalDevices(), 8, 5000);
}

// While the service is slow to answer a refresh's requests, the window keeps
// handling its events (a timer of the GUI thread keeps its pace), and the
// refresh's result still arrives: the service's new group is in the box.
void TestMainWindow::refreshKeepsTheWindowAnswering()
{
    QVERIFY(signedInWindow);
    QTRY_VERIFY_WITH_TIMEOUT(!signedInWindow->refreshPending(), 10000);
    QStringList ids;
    QStringList names;
    QVERIFY(fetchGroupList(ids, names));
    QJsonArray groups;
    for (int i = 0; i < ids.size(); ++i)
        groups.append(QJsonObject{{"ID", ids[i].toInt()}, {"GroupName", names[i]}});
    groups.append(QJsonObject{{"ID", 9031}, {"GroupName", QStringLiteral("刷新组")}});
    const QByteArray groupReply =
        QJsonDocument(QJsonObject{{"message", QStringLiteral("获取成功")}, {"data", groups}}).toJson();
    // Each just inside its request's time limit (1 s, 1 s and 3 s).
    sim.setCanned(QStringLiteral("/api/user/GetGroupList"), 200, groupReply, 700);
    sim.setDelay(QStringLiteral("/api/user/GetConfig"), 700);
    sim.setDelay(QStringLiteral("/api/user/GetDevicesList"), 2500);
    sim.clearRequests();

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longestGap = 0;
    QTimer pace;
    connect(&pace, &QTimer::timeout, this, [&] {
        const qint64 now = clock.elapsed();
        longestGap = qMax(longestGap, now - last);
        last = now;
    });
    clock.start();
    pace.start(20);
    signedInWindow->findChild<QPushButton*>(QStringLiteral("btn_wifi"))->click();
    QVERIFY(signedInWindow->refreshPending());
    QTRY_VERIFY_WITH_TIMEOUT(!signedInWindow->refreshPending(), 15000);
    pace.stop();
    sim.clearCanned();

    QVERIFY2(longestGap < 1000, qPrintable(QString::number(longestGap)));
    QVERIFY(!sim.requests(QStringLiteral("/api/user/GetDevicesList")).isEmpty());
    auto* groupBox = signedInWindow->findChild<QComboBox*>(QStringLiteral("comboBox"));
    QVERIFY(groupBox);
    bool shown = false;
    for (int i = 0; i < groupBox->count(); ++i)
        shown |= groupBox->itemText(i).startsWith(QStringLiteral("刷新组"));
    QVERIFY(shown);
    QTRY_COMPARE_WITH_TIMEOUT(signedInWindow->totalDevices(), 8, 5000);
}

// From a pool thread the box opens on the GUI thread, titled "提示", and closes by itself.
void TestMainWindow::messageFromAPoolThread()
{
    QVERIFY(signedInWindow);
    QString title;
    QString text;
    bool onGuiThread = false;
    QElapsedTimer clock;
    qint64 openedAt = -1;
    qint64 closedAt = -1;
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
        MyMessageBox* open = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<MyMessageBox*>(w); box && box->isVisible())
                open = box;
        if (open && openedAt < 0) {
            openedAt = clock.elapsed();
            onGuiThread = open->thread() == QThread::currentThread();
            for (QLabel* label : open->findChildren<QLabel*>()) {
                if (label->objectName() == QLatin1String("MessageContent"))
                    text = label->text();
                else if (!label->text().isEmpty() && label->text() != QLatin1String("TextLabel"))
                    title = label->text();
            }
        } else if (!open && openedAt >= 0 && closedAt < 0) {
            closedAt = clock.elapsed();
        }
    });
    look.start(20);
    clock.start();
    QPointer<MainWindow> window = signedInWindow;
    QThreadPool::globalInstance()->start([window] {
        if (window)
            window->SHowMassage(QStringLiteral("from a pool thread"));
    });
    QTRY_VERIFY_WITH_TIMEOUT(closedAt >= 0, 10000);
    QVERIFY(onGuiThread);
    QCOMPARE(title, QStringLiteral("提示"));
    QCOMPARE(text, QStringLiteral("from a pool thread"));
    QVERIFY2(closedAt - openedAt >= 2500 && closedAt - openedAt < 4500,
             qPrintable(QString::number(closedAt - openedAt)));
}

void TestMainWindow::syncSwitchesFollowEachOther_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("key");
    QTest::addColumn<bool>("mouse");
    // Each row sets both sides from one source; the box is on only with both.
    for (const char* source : {"option", "switch"})
        for (int k = 0; k < 2; ++k)
            for (int m = 0; m < 2; ++m)
                QTest::addRow("%s key=%d mouse=%d", source, k, m)
                    << QString::fromLatin1(source) << (k == 1) << (m == 1);
}

// Options, switches, the control window's box and the grid flags agree, whichever side moves.
void TestMainWindow::syncSwitchesFollowEachOther()
{
    QFETCH(QString, source);
    QFETCH(bool, key);
    QFETCH(bool, mouse);
    QVERIFY(signedInWindow);
    auto* settings = signedInWindow->findChild<Setting*>();
    auto* keySwitch = signedInWindow->findChild<SwitchButton*>(QStringLiteral("SB_SameKeyboard"));
    auto* mouseSwitch = signedInWindow->findChild<SwitchButton*>(QStringLiteral("SB_SameMouse"));
    auto* grid = signedInWindow->findChild<PhonePanel*>();
    MyCheckBox* box = signedInWindow->mainControlWindow()->form()->check_same;
    QVERIFY(settings && keySwitch && mouseSwitch && grid && box);
    QSignalSpy keyWrites(&settings->same_key, &BoolOption::valueChanged);
    QSignalSpy mouseWrites(&settings->same_mouse, &BoolOption::valueChanged);
    const bool keyBefore = settings->same_key.get();
    const bool mouseBefore = settings->same_mouse.get();
    if (source == QLatin1String("option")) {
        settings->same_key.set(key);
        settings->same_mouse.set(mouse);
    } else {
        keySwitch->setValue(key);
        mouseSwitch->setValue(mouse);
    }
    QCOMPARE(settings->same_key.get(), key);
    QCOMPARE(settings->same_mouse.get(), mouse);
    QCOMPARE(keySwitch->isChecked(), key);
    QCOMPARE(mouseSwitch->isChecked(), mouse);
    QCOMPARE(box->isChecked(), key && mouse);
    QCOMPARE(grid->controlKey(), key);
    QCOMPARE(grid->controlMouse(), mouse);
    // One write per change: no loop between the sides.
    QCOMPARE(keyWrites.size(), key != keyBefore ? 1 : 0);
    QCOMPARE(mouseWrites.size(), mouse != mouseBefore ? 1 : 0);
    QCOMPARE(readBoolOption(SettingKeys::same_key), key);

    // The box turns both on, and both off.
    const bool target = !box->isChecked();
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(box->isChecked(), target);
    QCOMPARE(settings->same_key.get(), target);
    QCOMPARE(settings->same_mouse.get(), target);
    QCOMPARE(keySwitch->isChecked(), target);
    QCOMPARE(mouseSwitch->isChecked(), target);
}

// Each grid flag follows its option on change (the start value came from the same options).
void TestMainWindow::gridFlagsFollowOptions()
{
    QVERIFY(signedInWindow);
    auto* grid = signedInWindow->findChild<PhonePanel*>();
    QVERIFY(grid);
    QCOMPARE(grid->keepsSelected(), cb_main_selected.get());
    QCOMPARE(grid->isTrans2(), cb_trans2.get());
    QCOMPARE(grid->displaysInput(), cb_displayInput.get());
    QCOMPARE(grid->isDirectOp(), cb_directOp.get());
    const struct {
        BoolOption* option;
        bool (PhonePanel::*flag)() const;
    } flags[] = {{&cb_main_selected, &PhonePanel::keepsSelected},
                 {&cb_trans2, &PhonePanel::isTrans2},
                 {&cb_displayInput, &PhonePanel::displaysInput},
                 {&cb_directOp, &PhonePanel::isDirectOp}};
    for (const auto& f : flags) {
        const bool before = f.option->get();
        f.option->set(!before);
        QCOMPARE((grid->*f.flag)(), !before);
        f.option->set(before);
        QCOMPARE((grid->*f.flag)(), before);
    }
}

// Docked: a child of frame_Control, which is hidden without a controlled phone; floating again: top-level.
void TestMainWindow::dockingAndFloating()
{
    QVERIFY(signedInWindow);
    ControlWindowDialog* control = signedInWindow->mainControlWindow();
    auto* frame = signedInWindow->findChild<QWidget*>(QStringLiteral("frame_Control"));
    QVERIFY(frame);
    QVERIFY(!control->hasControlPhone());
    rb_main_float.set(false);
    QCOMPARE(control->parentWidget(), frame);
    QCOMPARE(control->pos(), QPoint(0, 0));
    QCOMPARE(frame->width(), control->width() + 5);
    QVERIFY(signedInWindow->isMaximized());
    QVERIFY(frame->isHidden());
    // Docked, the frame follows whether a phone is controlled.
    signedInWindow->ControlWindowDialogHasPhone(true);
    QVERIFY(!frame->isHidden());
    signedInWindow->ControlWindowDialogHasPhone(false);
    QVERIFY(frame->isHidden());
    rb_main_float.set(true);
    QVERIFY(!control->parentWidget());
    QVERIFY(frame->isHidden());
    signedInWindow->ControlWindowDialogHasPhone(true);
    QVERIFY(frame->isHidden());
    signedInWindow->hide();
}

// A paste request opens the paste window; the asking window's close hides it.
void TestMainWindow::pasteWindowFollowsTheAskingWindow()
{
    QVERIFY(signedInWindow);
    ControlWindowDialog* control = signedInWindow->mainControlWindow();
    Clips* clips = signedInWindow->pasteWindow();
    QVERIFY(!clips->isVisible());
    // Not from a control window: nothing.
    QMetaObject::invokeMethod(signedInWindow, "PasteSlot", Q_ARG(QString, QString()));
    QVERIFY(!clips->isVisible());
    emit control->PasteSig(QString());
    QVERIFY(clips->isVisible());
    emit control->FocuinSig();
    emit control->closeSig(QString());
    QVERIFY(!clips->isVisible());
    // Asked again by the window it serves, it closes; asked once more, it
    // opens; then only one hide per close: the old ties are gone.
    emit control->PasteSig(QString());
    emit control->PasteSig(QString());
    QVERIFY(!clips->isVisible());
    emit control->PasteSig(QString());
    QVERIFY(clips->isVisible());
    emit control->closeSig(QString());
    QVERIFY(!clips->isVisible());
}

void TestMainWindow::toolBarBesideTheSelectedTile_data()
{
    QTest::addColumn<QPoint>("p");
    QTest::newRow("inside") << QPoint(100, 80);
    QTest::newRow("right edge") << QPoint(5000, 80);
    QTest::newRow("bottom edge") << QPoint(100, 5000);
    QTest::newRow("left of the desktop") << QPoint(-3000, -3000);
}

// The tool bar goes to the tile's point, kept on the desktop; (-1, -1) hides it.
void TestMainWindow::toolBarBesideTheSelectedTile()
{
    QFETCH(QPoint, p);
    QVERIFY(signedInWindow);
    auto* bar = signedInWindow->findChild<FloatingWindow*>();
    auto* grid = signedInWindow->findChild<PhonePanel*>();
    QVERIFY(bar && grid);
    emit grid->selectedChanged(p);
    const QRect desktop = QApplication::desktop()->geometry();
    QPoint expected = signedInWindow->pos() + grid->pos() + p;
    expected.setX(qMax(0, qMin(expected.x(), desktop.width() - bar->width())));
    expected.setY(qMax(0, qMin(expected.y(), desktop.height() - bar->height())));
    QCOMPARE(bar->pos(), expected);
    QVERIFY(bar->isVisible());
    if (QTest::currentDataTag() == QByteArray("inside")) {
        // Moving the shown window takes the tool bar along.
        signedInWindow->showNormal();
        signedInWindow->resize(900, 600);
        signedInWindow->move(50, 40);
        QVERIFY(QTest::qWaitForWindowExposed(signedInWindow));
        emit grid->selectedChanged(p);
        QTest::qWait(200);
        const QPoint offset = bar->pos() - signedInWindow->pos();
        signedInWindow->move(signedInWindow->pos() + QPoint(30, 20));
        QTRY_COMPARE(bar->pos() - signedInWindow->pos(), offset);
        signedInWindow->hide();
    }
    emit grid->selectedChanged(QPoint(-1, -1));
    QVERIFY(!bar->isVisible());
}

// Only the highest frame-rate choice warns, with the long text and no time-out to speak of.
void TestMainWindow::frameRateWarningOnlyForTheHighest()
{
    QVERIFY(signedInWindow);
    QStringList texts;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&texts] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<MyMessageBox*>(w); box && box->isVisible()) {
                if (auto* content = box->findChild<QLabel*>(QStringLiteral("MessageContent")))
                    texts << content->text();
                box->close();
            }
    });
    closer.start(50);
    const int before = cBox_min_f_cloud.get();
    for (int index : {0, 1, 2, 3, 2}) {
        cBox_min_f_cloud.set(index);
        QTest::qWait(200);
    }
    cBox_min_f_cloud.set(before);
    QTest::qWait(200);
    QCOMPARE(texts.size(), 1);
    QCOMPARE(
        texts.value(0),
        QStringLiteral(
            "  您当前选择的FPS过高，可能会造成屏幕卡顿或不流畅，\r\n  如遇以上情况时可以切换回低FPS解决；"
            "                \r\n\r\n  选择一个适合您电脑的清晰度和FPS会给您带来\r\n  更流畅的体验！"));
}

void TestMainWindow::phoneMovesThatDoNothing_data()
{
    QTest::addColumn<QString>("oldId");
    QTest::addColumn<QString>("newId");
    QTest::newRow("same id") << QStringLiteral("CP1001") << QStringLiteral("CP1001");
    QTest::newRow("unknown new id") << QStringLiteral("CP1001") << QStringLiteral("no-such-device");
    QTest::newRow("new id without tile") << QStringLiteral("CP1001") << QStringLiteral("CP1002");
}

// Moves the main control window cannot make leave it as it is.
void TestMainWindow::phoneMovesThatDoNothing()
{
    QFETCH(QString, oldId);
    QFETCH(QString, newId);
    QVERIFY(signedInWindow);
    ControlWindowDialog* control = signedInWindow->mainControlWindow();
    const QString before = control->controlPhoneId();
    emit control->ControlIDChanged(oldId, newId);
    // Not from a control window at all.
    QMetaObject::invokeMethod(signedInWindow, "ControlIDChangedSlot", Q_ARG(QString, oldId),
                              Q_ARG(QString, newId));
    QCOMPARE(control->controlPhoneId(), before);
    QVERIFY(!control->hasControlPhone());
}

void TestMainWindow::signInThroughTheLoginPage()
{
    sessionToken.set(QString());
    userInfo.set(UserInfo());
    sim.clearRequests();
    // The constructor waits in the modal login page; the user signs in there
    // once the page is loaded (now or later).
    QTimer user;
    connect(&user, &QTimer::timeout, this, [&user] {
        auto* login = qobject_cast<Login*>(QApplication::activeModalWidget());
        if (!login)
            return;
        user.stop();
        const auto fill = [login] { submitDemoLogin(login); };
        connect(login->view(), &QWebEngineView::loadFinished, login, fill);
        fill();
    });
    user.start(100);
    auto* window = new MainWindow;
    QVERIFY(!user.isActive());
    QVERIFY(sessionToken.get().startsWith(QLatin1String("tok-demo-")));
    QCOMPARE(userInfo.get().UID, 10086);
    QCOMPARE(window->windowTitle(), QStringLiteral("云手机"));
    // main shows it; the constructor does not.
    QVERIFY(!window->isVisible());
    QVERIFY(!sim.requests(QStringLiteral("/static/login")).isEmpty());
}

void TestMainWindow::cleanupTestCase()
{
    // The process ends without destructors (see main), so simcloud goes now.
    sim.stop();
}

int main(int argc, char** argv)
{
    runMainWindowTest<TestMainWindow>(argc, argv, false);
}

#include "tst_mainwindow.moc"
