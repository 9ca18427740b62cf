// The main window's construction against simcloud: the sign-in from a token
// sends the requests in their order and keeps the window hidden, "RAISE"
// brings it to the front, and without a token the login page signs the user
// in. Windows made here are never destroyed: the destructor ends the process.
#include "cloud/Login.h"
#include "cloud/WSNotice.h"
#include "control/ControlRender.h"
#include "control/clipboard/ClipMonitor.h"
#include "control/clipboard/Clips.h"
#include "control/window/ControlWindowDialog.h"
#include "foundation/GraphicsSetup.h"
#include "foundation/SessionGlobals.h"
#include "mainwindow/MainWindow.h"
#include "phoneview/grid/PhonePanel.h"
#include "tests/support/SimCloud.h"

#include <QApplication>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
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
    void signInThroughTheLoginPage();
    void cleanupTestCase();

private:
    SimCloud sim;
    QTemporaryDir workDir;
    MainWindow* signedInWindow = nullptr;
};

void TestMainWindow::initTestCase()
{
    // As the program-file check leaves it for a folder without a sibling.
    oppositeExeName.set(QString());
    QVERIFY(workDir.isValid());
    QVERIFY(QDir::setCurrent(workDir.path()));
    QVERIFY(sim.start());
}

void TestMainWindow::signInFromTokenInOrder()
{
    sim.clearRequests();
    sessionToken.set(fixtureToken);
    signedInWindow = new MainWindow;
    QVERIFY(!signedInWindow->isVisible());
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

// The signed-in window has joined the registry and the poll: the service's devices arrive.
void TestMainWindow::devicesFromThePoll()
{
    QVERIFY(signedInWindow);
    QTRY_COMPARE_WITH_TIMEOUT(signedInWindow->totalDevices(), 8, 15000);
    QCOMPARE(signedInWindow->onlineCount(), 7);
    QCOMPARE(
        sim.requests(QStringLiteral("/api/user/GetDevicesList")).at(0).toObject().value("body").toString(),
        "token=" + sessionToken.get());
}

// The main control window is made hidden, as a child, and is the grid's main render.
void TestMainWindow::mainControlWindowIsTheGridsRender()
{
    QVERIFY(signedInWindow);
    ControlWindowDialog* control = signedInWindow->mainControlWindow();
    QVERIFY(control);
    QVERIFY(!control->isMulit());
    QVERIFY(!control->isVisible());
    QCOMPARE(control->parentWidget(), signedInWindow);
    auto* grid = signedInWindow->findChild<PhonePanel*>();
    QVERIFY(grid);
    QCOMPARE(grid->mainRender, control->getControlRender());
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
        const auto fill = [login] {
            login->view()->page()->runJavaScript(
                QStringLiteral("(function () {"
                               "  var user = document.getElementById('username');"
                               "  if (!user || user.value) return;"
                               "  user.value = 'demo';"
                               "  document.getElementById('password').value = 'demo123';"
                               "  document.getElementById('submit').click();"
                               "})();"));
        };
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
    QTemporaryDir webData;
    qputenv("XDG_DATA_HOME", QFile::encodeName(webData.filePath("data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(webData.filePath("cache")));
    configureGraphicsBeforeApplication();
    QApplication app(argc, argv);
    TestMainWindow test;
    const int result = QTest::qExec(&test, argc, argv);
    // The windows are still alive; their destructor would end the process.
    std::fflush(stdout);
    std::_Exit(result);
}

#include "tst_mainwindow.moc"
