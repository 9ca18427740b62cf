// The whole road through the real, shown main window against simcloud: signed
// in from a token, woken by "RAISE", rows laid out only after the first scan,
// checked rows' tiles live, a double-clicked tile in the window's own grid
// shown docked and floating in the main control window, input and tool
// buttons landing in the phone's log in phone pixels, the key fan-out once the
// keyboard switch is on, the paste window beside the window that asked last,
// and the close that gives the tile its own stream back. One main window per
// process: the registry, the device thread and the poll join the first only.
#include "control/clipboard/Clips.h"
#include "control/panels/MoreButtons.h"
#include "control/view/ControlWindowQOpenGL.h"
#include "control/window/ControlWindowDialog.h"
#include "control/window/MyButton.h"
#include "control/window/MyCheckBox.h"
#include "control/window/MyTextEdit.h"
#include "control/window/Ui_ControlWindow.h"
#include "device/DevicePhone.h"
#include "device/registry/DeviceManager.h"
#include "foundation/BoolOption.h"
#include "foundation/GraphicsSetup.h"
#include "foundation/Options.h"
#include "foundation/SessionGlobals.h"
#include "foundation/settings/Setting.h"
#include "foundation/widgets/SwitchButton.h"
#include "foundation/widgets/TitleBar.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/widgets/FloatNumWidget.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/list/PListView.h"
#include "phoneview/render/QYUVOpenGLWidget.h"
#include "phoneview/tile/Phone.h"
#include "platform/SingleInstance.h"
#include "simcloud/client/SimCloud.h"
#include "simcloud/client/WaitFor.h"
#include "tests/support/MainRoad.h"
#include "tests/support/MainWindowTest.h"
#include "tests/support/OwnDisplay.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsProxyWidget>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <cstdio>
#include <cstdlib>

using Device::DeviceManager;
using Device::DevicePhone;

namespace {

const QString fixtureToken = QStringLiteral("tok-demo-fixture");
// The fixture's devices in order; CP1007 is in maintenance.
const QStringList fixtureIds = {"CP1001", "CP1002", "CP1003", "CP1004",
                                "CP1005", "CP1006", "CP1007", "CP1008"};
// Rows checked (tiles) and rows selected by the test: CP1005 is selected without a tile.
const QStringList checkedIds = {"CP1001", "CP1002", "CP1004"};
const QStringList selectedIds = {"CP1001", "CP1002", "CP1004", "CP1005"};

bool iniFlag(const QString& key)
{
    QSettings set(QStringLiteral("set.ini"), QSettings::IniFormat);
    return set.value(key).toBool();
}

QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The first visible window of a process whose title matches, or empty.
QString waitForWindow(qint64 pid, const QString& titlePattern, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        const QStringList ids = xdotool({"search", "--all", "--onlyvisible", "--pid", QString::number(pid),
                                         "--name", titlePattern})
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!ids.isEmpty())
            return ids.first();
        QTest::qWait(100);
    }
    return QString();
}

QRect windowGeometry(const QString& id)
{
    QRect r;
    for (const QString& line : xdotool({"getwindowgeometry", "--shell", id}).split(QLatin1Char('\n'))) {
        const QString value = line.section(QLatin1Char('='), 1);
        if (line.startsWith(QLatin1String("X=")))
            r.moveLeft(value.toInt());
        else if (line.startsWith(QLatin1String("Y=")))
            r.moveTop(value.toInt());
        else if (line.startsWith(QLatin1String("WIDTH=")))
            r.setWidth(value.toInt());
        else if (line.startsWith(QLatin1String("HEIGHT=")))
            r.setHeight(value.toInt());
    }
    return r;
}

// Other test runs on the machine bind the client's fixed ports for a while; a client started
// meanwhile would lose its "RAISE" to them.
bool fixedPortsFree()
{
    QUdpSocket commands;
    QTcpServer http;
    QTcpServer notices;
    return commands.bind(QHostAddress::LocalHost, appCommandPort, QAbstractSocket::DontShareAddress) &&
           http.listen(QHostAddress::LocalHost, 9623) && notices.listen(QHostAddress::LocalHost, 9800);
}

// Anything but the list's white, including the check boxes' light grey outline.
bool inked(QRgb pixel)
{
    return qGray(pixel) < 230;
}

// The centre of the first row's check box of the list on a screen picture of the main window.
QPoint firstRowCheckBox(const QImage& screen, const QRect& frame)
{
    QList<QPair<int, int>> runs;
    int start = -1;
    for (int y = frame.top() + 120; y < frame.top() + 600 && y < screen.height(); ++y) {
        bool ink = false;
        for (int x = frame.left() + 8; x < frame.left() + 24; ++x)
            ink = ink || inked(screen.pixel(x, y));
        if (ink && start < 0)
            start = y;
        if (!ink && start >= 0) {
            runs.append({start, y - 1});
            start = -1;
        }
    }
    const auto centre = [&runs](int i) { return (runs[i].first + runs[i].second) / 2; };
    // A box is about 13 pixels high; lines and the controls above are thinner or taller.
    const auto box = [&runs](int i) {
        return runs[i].second - runs[i].first >= 8 && runs[i].second - runs[i].first < 24;
    };
    // Three boxes in a row, 36 pixels apart: the rows, not the controls above them.
    for (int i = 0; i + 2 < runs.size(); ++i) {
        if (box(i) && box(i + 1) && box(i + 2) && qAbs(centre(i + 1) - centre(i) - 36) <= 3 &&
            qAbs(centre(i + 2) - centre(i + 1) - 36) <= 3)
            return QPoint(frame.left() + 15, centre(i));
    }
    return QPoint();
}

// The centre of the dark phone picture in the window's grid (right of the list), if any.
QPoint phonePicture(const QImage& screen, const QRect& frame)
{
    QRect found;
    for (int y = frame.top() + 100; y < frame.bottom() && y < screen.height(); y += 2)
        for (int x = frame.left() + 300; x < frame.right() && x < screen.width(); x += 2)
            if (qGray(screen.pixel(x, y)) < 90)
                found |= QRect(x, y, 1, 1);
    return found.width() > 40 && found.height() > 80 ? found.center() : QPoint();
}

} // namespace

class TestMainRoad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // First, while this process holds none of the client's ports.
    void runShClientShowsThePhone();
    void signInFromTokenAndRaise();
    void init();

    void rowsOnlyAfterTheFirstScan();
    void checkedRowsGoLive();
    void doubleClickShowsTheDockedPhone();
    void inputLandsInPhonePixels();
    void toolButtonCodes();
    void keysReachTheSelectionAfterTheSwitch();
    void dockedScreenshot();
    void floatingShowsThePhone();
    void pasteWindowBesideTheLastAsker();
    void closeGivesTheTileItsStreamBack();

private:
    QJsonArray events(const QString& id, const QString& type) const { return phoneEvents(sim, id, type); }
    void clearEvents(const QString& id) const { clearPhoneEvents(sim, id); }
    QJsonArray waitEvents(const QString& id, const QString& type, int n, int timeoutMs = 5000) const
    {
        return waitPhoneEvents(sim, id, type, n, timeoutMs);
    }
    QSharedPointer<DevicePhone> device(const QString& id) const { return deviceOf(id); }
    PListItem* row(const QString& id) const { return rowOf(list, id); }
    void clickRow(const QString& id, bool onCheckBox)
    {
        QVERIFY2(::clickRow(list, id, onCheckBox), qPrintable(id));
    }
    ControlWindowQOpenGL* view() const
    {
        return static_cast<ControlWindowQOpenGL*>(window->mainControlWindow()->getControlRender());
    }
    bool viewShowsThePhone(int timeoutMs = 10000);

    SimCloud sim;
    QTemporaryDir workDir;
    QString shotDir;
    MainWindow* window = nullptr;
    PListView* list = nullptr;
    PhonePanel* grid = nullptr;
    // What the probe saw while the first scan was still pending.
    int layoutsWhilePending = 0;
    int rowsWhilePending = 0;
    QString firstTileLevel;
    // Never deleted, as the windows of the main window.
    ControlWindowDialog* perPhone = nullptr;
};

bool TestMainRoad::viewShowsThePhone(int timeoutMs)
{
    ControlWindowQOpenGL* v = view();
    if (!waitFor([&] { return v->getFrameSize().isValid(); }, timeoutMs))
        return false;
    // A few frames after the first, so the picture is the phone's screen.
    QTest::qWait(600);
    return waitFor([&] { return colourCount(v->grabFramebuffer()) > 8; }, timeoutMs);
}

void TestMainRoad::initTestCase()
{
    // As the program-file check leaves it for a folder without a sibling.
    oppositeExeName.set(QString());
    QVERIFY(workDir.isValid());
    shotDir = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(shotDir);
    QVERIFY(QDir::setCurrent(workDir.path()));
}

// The client started as ./run.sh starts it (its own simcloud with the default fixture, a token,
// then a second start that wakes it), driven from outside: a row's check box and a double click
// on its tile show the phone in the control window.
void TestMainRoad::runShClientShowsThePhone()
{
    SimCloud runSim;
    QVERIFY(runSim.start());
    QTemporaryDir runDir;
    QVERIFY(runDir.isValid());
    const QString base = runSim.baseUrl();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CLOUD_API_BASE_URL", base);
    env.insert("TOKEN_SERVICE_BASE_URL", base);
    env.insert("STORAGE_UPLOAD_URL", base + "/storage/upload");
    env.insert("MAP_SERVICE_BASE_URL", base);
    env.insert("MAP_API_KEY", "map-demo-key");
    env.insert("ADB_TUTORIAL_URL", base + "/static/adb-tutorial.html");
    env.insert("XDG_DATA_HOME", runDir.filePath(".data"));
    env.insert("XDG_CACHE_HOME", runDir.filePath(".cache"));
    QProcess client;
    client.setProcessEnvironment(env);
    client.setWorkingDirectory(runDir.path());
    const QString log = runDir.filePath("log_cloud.txt");
    // Other clients of this user on the machine (other test runs) may hold the single-instance
    // lock for a while; a start then would only wake them. Wait until it is free.
    const bool free = waitFor(
        [] {
            // The client's fixed key.
            platform::SingleInstance probe(QStringLiteral("cloudrirsingleinstance"));
            return probe.create() && fixedPortsFree();
        },
        90000);
    QVERIFY2(free, "another client kept the single-instance lock or the fixed ports");
    client.start(QStringLiteral(CLOUDRIR_BIN), {fixtureToken});
    QVERIFY(client.waitForStarted(5000));
    const bool ready = waitFor(
        [&] {
            return client.state() != QProcess::Running ||
                   readFile(log).contains(QStringLiteral("功能初始化完成！"));
        },
        30000);
    QVERIFY2(client.state() == QProcess::Running, "the client ended at once: another instance runs");
    QVERIFY2(ready, qPrintable(readFile(log)));
    QProcess second;
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(runDir.path());
    second.start(QStringLiteral(CLOUDRIR_BIN), QStringList());
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitCode(), 0);

    const QString main = waitForWindow(client.processId(), QStringLiteral("^云手机$"));
    QVERIFY2(!main.isEmpty(), qPrintable("the client's window was not shown; its visible windows: " +
                                         xdotool({"search", "--all", "--onlyvisible", "--pid",
                                                  QString::number(client.processId()), "--name", "."}) +
                                         " log: " + readFile(log).right(600)));
    const QRect frame = windowGeometry(main);
    QVERIFY(frame.isValid());
    // The rows are laid out a second after the first scan.
    QTRY_VERIFY_WITH_TIMEOUT(!runSim.requests(QStringLiteral("/api/user/GetDevicesList")).isEmpty(), 15000);
    QTest::qWait(2500);

    // Found on the screen, as a user would: the first row's check box (the first of the boxes in
    // the list's left column that has another 36 pixels below it), then the tile's picture.
    const auto shot = [this] {
        return QGuiApplication::primaryScreen()->grabWindow(0).save(shotDir +
                                                                    QStringLiteral("/runsh_screen.png"));
    };
    QPoint checkBox;
    const bool found = waitFor(
        [&] {
            checkBox = firstRowCheckBox(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), frame);
            return !checkBox.isNull();
        },
        10000);
    if (!found)
        shot();
    QVERIFY2(found, "no row in the client's list");
    xdotool({"mousemove", QString::number(checkBox.x()), QString::number(checkBox.y()), "click", "1"});
    const auto streamed = [&runSim] {
        return !runSim.get(QStringLiteral("/sim/phones/CP1001/events?type=videoLevel")).array().isEmpty();
    };
    if (!waitFor(streamed, 20000)) {
        shot();
        QFAIL(qPrintable(
            QStringLiteral("no stream for the first row's phone: the check box at (%1, %2) was missed")
                .arg(checkBox.x())
                .arg(checkBox.y())));
    }
    QPoint tile;
    QVERIFY(waitFor(
        [&] {
            tile = phonePicture(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), frame);
            return !tile.isNull();
        },
        10000));
    // The tile takes control only once it has been online a little while.
    QTest::qWait(1500);
    xdotool({"mousemove", QString::number(tile.x()), QString::number(tile.y()), "click", "--repeat", "2",
             "--delay", "80", "1"});
    const QString control = waitForWindow(client.processId(), QStringLiteral("^云手机01$"));
    QVERIFY2(!control.isEmpty(), "the control window was not shown");
    const QRect controlFrame = windowGeometry(control);
    QVERIFY(controlFrame.width() > 300 && controlFrame.height() > 600);
    // The phone's picture: below the header, well left of the tool column.
    QImage picture;
    const bool live = waitFor(
        [&] {
            picture = QGuiApplication::primaryScreen()
                          ->grabWindow(0, controlFrame.x() + 10, controlFrame.y() + 80,
                                       controlFrame.width() * 3 / 5, controlFrame.height() - 120)
                          .toImage();
            return colourCount(picture) > 8;
        },
        10000);
    QVERIFY(shot());
    QVERIFY(picture.save(shotDir + QStringLiteral("/runsh_control.png")));
    QVERIFY2(live, "the control window shows no phone picture");
    client.kill();
    client.waitForFinished(5000);
}

void TestMainRoad::init()
{
    const QByteArray name = QTest::currentTestFunction();
    if (name != "runShClientShowsThePhone" && name != "signInFromTokenAndRaise")
        QVERIFY2(window, "the main window was not made");
}

// As main does for a token start: the window stays hidden until "RAISE".
void TestMainRoad::signInFromTokenAndRaise()
{
    QVERIFY(sim.start());
    QVERIFY2(waitFor(fixedPortsFree, 90000), "another program kept the fixed ports");
    sessionToken.set(fixtureToken);
    window = new MainWindow;
    QVERIFY(!window->isVisible());
    list = window->findChild<PListView*>(QStringLiteral("graphicsView_list"));
    grid = window->findChild<PhonePanel*>(QStringLiteral("graphicsView_table"));
    QVERIFY(list && grid);

    // Watches the list from the first turn of the event loop until the first scan's finish.
    QSignalSpy laidOut(list, &PListView::displayCorver);
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] {
        if (!window->refreshPending())
            return;
        layoutsWhilePending = laidOut.size();
        int rows = 0;
        for (QGraphicsItem* item : list->items())
            if (dynamic_cast<PListItem*>(item))
                ++rows;
        rowsWhilePending = rows;
    });
    probe.start(0);

    // Another program on the machine holding the command port would take the datagram.
    auto* commands = window->findChild<QUdpSocket*>();
    QVERIFY2(commands && commands->state() == QAbstractSocket::BoundState,
             "the command port is held by another program; run again");
    QUdpSocket socket;
    socket.writeDatagram("RAISE", QHostAddress::LocalHost, appCommandPort);
    QTRY_VERIFY(window->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY_WITH_TIMEOUT(!window->refreshPending(), 20000);
    probe.stop();
}

void TestMainRoad::cleanupTestCase()
{
    // The process ends without destructors (see main), so simcloud goes now.
    sim.stop();
}

// The rows come during the first scan but are laid out only at its finish, then every one in order.
void TestMainRoad::rowsOnlyAfterTheFirstScan()
{
    QCOMPARE(layoutsWhilePending, 0);
    QVERIFY2(rowsWhilePending > 0, "no row arrived before the scan's finish");
    QTRY_COMPARE(window->totalDevices(), fixtureIds.size());
    for (int i = 0; i < fixtureIds.size(); ++i) {
        PListItem* r = row(fixtureIds[i]);
        QVERIFY2(r, qPrintable(fixtureIds[i]));
        QVERIFY(r->isVisible());
        QCOMPARE(r->rowPos(), QPointF(2, 10 + 36 * i));
    }
    QVERIFY(window->isVisible());
}

// A click on a row's check box makes its tile, which comes online with the phone's picture.
void TestMainRoad::checkedRowsGoLive()
{
    for (const QString& id : checkedIds)
        clickRow(id, true);
    DeviceManager* registry = DeviceManager::instance();
    for (const QString& id : checkedIds) {
        QVERIFY2(waitFor([&] { return registry->getPhone(id) != nullptr; }, 10000), qPrintable(id));
        QVERIFY2(waitFor([&] { return !device(id)->isOffline(); }, 20000), qPrintable(id));
        QVERIFY2(waitFor([&] { return registry->getPhone(id)->isCloudPhone(); }, 10000), qPrintable(id));
    }
    QVERIFY(registry->getPhone(QStringLiteral("CP1005")) == nullptr);
    // Each tile draws the phone's frames.
    for (const QString& id : checkedIds) {
        std::shared_ptr<Phone> tile = registry->getPhone(id);
        QVERIFY2(waitFor([&] { return colourCount(tile->videoView()->grabImage()) > 8; }, 10000),
                 qPrintable(id));
    }
    firstTileLevel = sim.videoLevels(QStringLiteral("CP1001")).value(0);
    QVERIFY(!firstTileLevel.isEmpty());
}

// Docked (the window maximised), a double click in the grid shows the phone's header and picture.
void TestMainRoad::doubleClickShowsTheDockedPhone()
{
    rb_main_float.set(false);
    QTRY_VERIFY(window->isMaximized());
    ControlWindowDialog* control = window->mainControlWindow();
    auto* frame = window->findChild<QWidget*>(QStringLiteral("frame_Control"));
    QVERIFY(frame);
    QCOMPARE(control->parentWidget(), frame);
    QVERIFY(!control->isVisible());

    std::shared_ptr<Phone> tile = DeviceManager::instance()->getPhone(QStringLiteral("CP1001"));
    QVERIFY(waitFor([&] { return !tile->getCtx()->isOffline(); }, 10000));
    grid->layoutPhones();
    QTest::qWait(200);
    const QGraphicsProxyWidget* video = tile->videoItem();
    const QPoint at = grid->mapFromScene(video->mapToScene(video->boundingRect().center()));
    QVERIFY(grid->viewport()->rect().contains(at));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTRY_VERIFY(control->isVisible());
    QCOMPARE(control->controlPhoneId(), QStringLiteral("CP1001"));
    QCOMPARE(control->headerId(), QStringLiteral("CP1001"));
    QVERIFY(tile->isInControl());
    QVERIFY(frame->isVisible());
    QCOMPARE(control->parentWidget(), frame);
    QCOMPARE(control->pos(), QPoint(0, 0));

    const QSharedPointer<DevicePhone> d = device(QStringLiteral("CP1001"));
    TitleBar* bar = control->form()->CTitleBar;
    QCOMPARE(bar->title, d->getGroup() + "[" + d->getName() + "]");
    QCOMPARE(bar->copyText, QStringLiteral("CP1001"));
    QVERIFY(viewShowsThePhone());
}

void TestMainRoad::inputLandsInPhonePixels()
{
    ControlWindowDialog* control = window->mainControlWindow();
    ControlWindowQOpenGL* v = view();
    const QString id = QStringLiteral("CP1001");

    // A click a quarter across and half down.
    clearEvents(id);
    QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, QPoint(v->width() / 4, v->height() / 2));
    QJsonArray touches = waitEvents(id, "touch", 2);
    QVERIFY(touches.size() >= 2);
    QJsonObject down = touches.at(0).toObject();
    QCOMPARE(down.value("action").toInt(), 0);
    QVERIFY(qAbs(down.value("x").toDouble() - 0.25 * down.value("refWidth").toDouble()) <= 2.0);
    QVERIFY(qAbs(down.value("y").toDouble() - 0.5 * down.value("refHeight").toDouble()) <= 2.0);

    // A drag from a fifth down to three fifths down.
    clearEvents(id);
    const int x = v->width() / 2;
    QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, QPoint(x, v->height() / 5));
    for (int step = 1; step <= 4; ++step) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, v->height() / 5 + step * v->height() / 10),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v, &move);
        // Moves closer than 22 ms apart are dropped by the tile.
        QTest::qWait(40);
    }
    QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, QPoint(x, v->height() * 3 / 5));
    const bool released = waitFor(
        [&] {
            touches = events(id, "touch");
            return !touches.isEmpty() && touches.last().toObject().value("action").toInt() == 1;
        },
        5000);
    QStringList actions;
    for (const QJsonValue& t : touches)
        actions << QString::number(t.toObject().value("action").toInt());
    QVERIFY2(released, qPrintable(actions.join(',')));
    QVERIFY2(touches.size() >= 3, qPrintable(actions.join(',')));
    QCOMPARE(touches.first().toObject().value("action").toInt(), 0);
    QCOMPARE(touches.last().toObject().value("action").toInt(), 1);
    // Every move on the drag's line, in order, and one at its end.
    QStringList moves;
    double lastY = -1;
    bool reachedEnd = false;
    for (const QJsonValue& t : touches) {
        const QJsonObject o = t.toObject();
        if (o.value("action").toInt() != 2)
            continue;
        const double fx = o.value("x").toDouble() / o.value("refWidth").toDouble();
        const double fy = o.value("y").toDouble() / o.value("refHeight").toDouble();
        moves << QStringLiteral("%1,%2").arg(fx, 0, 'f', 3).arg(fy, 0, 'f', 3);
        QVERIFY2(qAbs(fx - 0.5) < 0.01 && fy > lastY && fy < 0.61, qPrintable(moves.join(' ')));
        lastY = fy;
        reachedEnd = reachedEnd || qAbs(fy - 0.6) < 0.01;
    }
    QVERIFY2(reachedEnd, qPrintable(moves.join(' ')));

    // A key: down and up with the phone's code.
    clearEvents(id);
    QTest::keyClick(v, Qt::Key_Q);
    QJsonArray keys = waitEvents(id, "key", 2);
    QCOMPARE(keys.size(), 2);
    QCOMPARE(keys.at(0).toObject().value("code").toInt(), 16);

    // The input strip: Ctrl+Return breaks the line, Return sends and empties the box.
    QTest::mouseClick(control->form()->btn_key, Qt::LeftButton);
    QVERIFY(control->form()->frame_input->isVisible());
    MyTextEdit* edit = control->form()->textEdit;
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("ab"));
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(edit->toPlainText(), QStringLiteral("ab\n"));
    QTest::keyClicks(edit, QStringLiteral("cd"));
    clearEvents(id);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(edit->toPlainText(), QString());
    QJsonArray texts = waitEvents(id, "text", 1);
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.at(0).toObject().value("text").toString().remove(QChar(0)), QStringLiteral("ab\ncd"));
    QTest::mouseClick(control->form()->btn_key, Qt::LeftButton);
    QVERIFY(!control->form()->frame_input->isVisible());

    // An input-method commit on the view.
    clearEvents(id);
    QInputMethodEvent ime;
    ime.setCommitString(QStringLiteral("输入法"));
    QApplication::sendEvent(v, &ime);
    texts = waitEvents(id, "text", 1);
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.at(0).toObject().value("text").toString().remove(QChar(0)), QStringLiteral("输入法"));
}

void TestMainRoad::toolButtonCodes()
{
    ControlWindowDialog* control = window->mainControlWindow();
    const QString id = QStringLiteral("CP1001");
    const struct {
        MyButton* button;
        int code;
    } rows[] = {{control->form()->btn_home, 172},
                {control->form()->btn_return, 158},
                {control->form()->btn_task, 139}};
    for (const auto& r : rows) {
        clearEvents(id);
        QTest::mouseClick(r.button, Qt::LeftButton);
        const QJsonArray keys = waitEvents(id, "key", 1);
        QVERIFY(!keys.isEmpty());
        for (const QJsonValue& k : keys)
            QCOMPARE(k.toObject().value("code").toInt(), r.code);
    }
    for (const auto& [signal, code] :
         {std::make_pair(&MoreButtons::sigVolUp, 115), std::make_pair(&MoreButtons::sigVolDown, 114)}) {
        clearEvents(id);
        emit(control->moreButtonsPanel()->*signal)();
        const QJsonArray keys = waitEvents(id, "key", 2);
        QCOMPARE(keys.size(), 2);
        QCOMPARE(keys.at(0).toObject().value("code").toInt(), code);
        QCOMPARE(keys.at(0).toObject().value("action").toInt(), 1);
        QCOMPARE(keys.at(1).toObject().value("code").toInt(), code);
        QCOMPARE(keys.at(1).toObject().value("action").toInt(), 2);
    }
}

// One phone gets the key; once the keyboard switch is on, every selected online phone does.
void TestMainRoad::keysReachTheSelectionAfterTheSwitch()
{
    auto* keySwitch = window->findChild<SwitchButton*>(QStringLiteral("SB_SameKeyboard"));
    auto* mouseSwitch = window->findChild<SwitchButton*>(QStringLiteral("SB_SameMouse"));
    QVERIFY(keySwitch && mouseSwitch);
    QVERIFY(!keySwitch->isChecked() && !mouseSwitch->isChecked());
    for (const QString& id : selectedIds)
        clickRow(id, false);
    for (const QString& id : selectedIds)
        QTRY_VERIFY2(row(id)->isPSelected(), qPrintable(id));
    ControlWindowQOpenGL* v = view();

    const auto keyCounts = [this] {
        QStringList got;
        for (const QString& id : selectedIds)
            got << id + ":" + QString::number(events(id, "key").size());
        return got.join(' ');
    };
    for (const QString& id : selectedIds)
        clearEvents(id);
    QTest::keyClick(v, Qt::Key_Q);
    QVERIFY(waitEvents("CP1001", "key", 2).size() == 2);
    QTest::qWait(300);
    QCOMPARE(keyCounts(), QStringLiteral("CP1001:2 CP1002:0 CP1004:0 CP1005:0"));

    QTest::mouseClick(keySwitch, Qt::LeftButton);
    QVERIFY(keySwitch->isChecked());
    QVERIFY(iniFlag(QStringLiteral("same_key")));
    QVERIFY(!iniFlag(QStringLiteral("same_mouse")));
    for (const QString& id : selectedIds)
        clearEvents(id);
    QTest::keyClick(v, Qt::Key_Q);
    for (const QString& id : checkedIds)
        QVERIFY2(waitEvents(id, "key", 2).size() == 2, qPrintable(id));
    QTest::qWait(300);
    // CP1005 is selected but has no stream.
    QCOMPARE(keyCounts(), QStringLiteral("CP1001:2 CP1002:2 CP1004:2 CP1005:0"));
    QCOMPARE(events("CP1002", "key").at(0).toObject().value("code").toInt(), 16);
    // Pointer input stays with the controlled phone until the mouse switch is on.
    QCOMPARE(events("CP1002", "touch").size(), 0);
    QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, QPoint(v->width() / 2, v->height() / 3));
    QVERIFY(waitEvents("CP1001", "touch", 2).size() >= 2);
    QTest::qWait(300);
    QCOMPARE(events("CP1002", "touch").size(), 0);

    QTest::mouseClick(mouseSwitch, Qt::LeftButton);
    QVERIFY(iniFlag(QStringLiteral("same_mouse")));
    QVERIFY(window->mainControlWindow()->form()->check_same->isChecked());
    QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, QPoint(v->width() / 2, v->height() / 3));
    for (const QString& id : checkedIds)
        QVERIFY2(waitEvents(id, "touch", 2).size() >= 2, qPrintable(id));

    QTest::mouseClick(keySwitch, Qt::LeftButton);
    QTest::mouseClick(mouseSwitch, Qt::LeftButton);
    QVERIFY(!iniFlag(QStringLiteral("same_key")) && !iniFlag(QStringLiteral("same_mouse")));
}

// The docked window with the live phone, the status line and the badge (several phones selected).
void TestMainRoad::dockedScreenshot()
{
    auto* badge = window->findChild<FloatNumWidget*>();
    QVERIFY(badge);
    QTRY_COMPARE(badge->number, selectedIds.size());
    QVERIFY(badge->isVisible());
    auto* status = window->findChild<QLabel*>(QStringLiteral("label_sta"));
    QVERIFY(status && status->isVisible());
    QVERIFY(
        status->text().contains(QStringLiteral("选中：</span><span style='font-size:14px; font-weight:bold; "
                                               "color:#a0a0a4;'>4</span>")));
    window->MouseMoveSlot(QPoint(300, 200));
    QVERIFY(viewShowsThePhone());
    QTest::qWait(300);
    QVERIFY(window->grab().save(shotDir + QStringLiteral("/docked.png")));
    QVERIFY(window->screen()->grabWindow(0).save(shotDir + QStringLiteral("/docked_screen.png")));
}

// Floating, the same phone goes on in a window of its own.
void TestMainRoad::floatingShowsThePhone()
{
    ControlWindowDialog* control = window->mainControlWindow();
    rb_main_float.set(true);
    QVERIFY(!control->parentWidget());
    QTRY_VERIFY(control->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(control));
    QCOMPARE(control->controlPhoneId(), QStringLiteral("CP1001"));
    QVERIFY(window->findChild<QWidget*>(QStringLiteral("frame_Control"))->isHidden());
    QVERIFY(viewShowsThePhone());
    QVERIFY(control->grab().save(shotDir + QStringLiteral("/floating.png")));
}

// Two control windows ask for the paste window: it sits beside the later one and follows only it.
void TestMainRoad::pasteWindowBesideTheLastAsker()
{
    ControlWindowDialog* first = window->mainControlWindow();
    Clips* clips = window->pasteWindow();
    // Right of the window, or left of it when the screen has no room on the right.
    const auto beside = [clips](QWidget* w) {
        const int right = w->x() + w->width();
        const bool room = right + clips->width() <= w->screen()->availableGeometry().right() + 1;
        return QPoint(room ? right : w->x() - clips->width(), w->y() + w->height() / 2 - clips->height() / 2);
    };
    QVERIFY(!clips->isVisible());
    first->move(100, 100);
    QTest::mouseClick(first->form()->btn_paste, Qt::LeftButton);
    QTRY_VERIFY(clips->isVisible());
    QCOMPARE(clips->pos(), beside(first));

    // A per-phone window, tied to the main window's paste slot as the per-phone windows are.
    perPhone = new ControlWindowDialog(nullptr, true);
    connect(perPhone, &ControlWindowDialog::PasteSig, window, &MainWindow::PasteSlot);
    std::shared_ptr<Phone> tile = DeviceManager::instance()->getPhone(QStringLiteral("CP1002"));
    tile->setControlRender(perPhone->getControlRender());
    perPhone->show();
    QVERIFY(QTest::qWaitForWindowExposed(perPhone));
    perPhone->move(900, 150);
    QTest::mouseClick(perPhone->form()->btn_paste, Qt::LeftButton);
    QTRY_COMPARE(clips->pos(), beside(perPhone));
    perPhone->move(950, 180);
    QTRY_COMPARE(clips->pos(), beside(perPhone));
    const QPoint kept = clips->pos();
    first->move(150, 120);
    QTest::qWait(200);
    QCOMPARE(clips->pos(), kept);
    QVERIFY(window->screen()->grabWindow(0).save(shotDir + QStringLiteral("/paste_beside.png")));
}

// The close button hides the window and releases the phone; the tile streams at its own level
// again. The paste window, asked for by the per-phone window since, stays until that one closes.
void TestMainRoad::closeGivesTheTileItsStreamBack()
{
    ControlWindowDialog* control = window->mainControlWindow();
    Clips* clips = window->pasteWindow();
    std::shared_ptr<Phone> tile = DeviceManager::instance()->getPhone(QStringLiteral("CP1001"));
    QVERIFY(control->isVisible() && tile->isInControl());
    QSignalSpy closed(control, &ControlWindowDialog::closeSig);
    clearEvents(QStringLiteral("CP1001"));
    TitleBar* bar = control->form()->CTitleBar;
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->closeButton.area.center().toPoint());
    QTRY_VERIFY(!control->isVisible());
    QCOMPARE(closed.size(), 1);
    QCOMPARE(control->controlPhoneId(), QString());
    QVERIFY(!control->hasControlPhone());
    QVERIFY(!tile->isInControl());
    QVERIFY(
        waitFor([&] { return sim.videoLevels(QStringLiteral("CP1001")).contains(firstTileLevel); }, 5000));
    QCOMPARE(sim.videoLevels(QStringLiteral("CP1001")).last(), firstTileLevel);
    // The tile's own picture moves on (the phone's frame counter).
    const QImage before = tile->videoView()->grabImage();
    QVERIFY(colourCount(before) > 8);
    QVERIFY(waitFor([&] { return tile->videoView()->grabImage() != before; }, 5000));
    QTest::qWait(200);
    QVERIFY(clips->isVisible());

    QVERIFY(perPhone);
    TitleBar* perPhoneBar = perPhone->form()->CTitleBar;
    QTest::mouseClick(perPhoneBar, Qt::LeftButton, Qt::NoModifier,
                      perPhoneBar->closeButton.area.center().toPoint());
    QTRY_VERIFY(!clips->isVisible());
    // What the per-phone window code does on its close.
    std::shared_ptr<Phone> other = DeviceManager::instance()->getPhone(QStringLiteral("CP1002"));
    other->setControlRender(nullptr);
    static_cast<ControlWindowQOpenGL*>(perPhone->getControlRender())->stopControl();
    perPhone->hide();
    QVERIFY(window->grab().save(shotDir + QStringLiteral("/after_close.png")));
}

int main(int argc, char** argv)
{
    runMainWindowTest<TestMainRoad>(argc, argv);
}

#include "tst_mainroad.moc"
