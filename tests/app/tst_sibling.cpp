// The screen hand-over between the client and the sibling screen-casting
// program, with a copy of the client beside a stub sibling in a temporary
// application folder: the datagrams each way and who may send them, the
// sibling's start with the token and its 3 s grace, "CLOSE" at the client's
// exit, and a start with a stale token ending the running sibling first.
#include "platform/ProcessList.h"
#include "simcloud/client/SimCloud.h"
#include "tests/support/ClientProcess.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QUdpSocket>

using namespace clienttest;

namespace {

const QString fixtureToken = QStringLiteral("tok-demo-fixture");
const QString readyLine = QStringLiteral("功能初始化完成！");
const QString siblingName = QStringLiteral("Stub投屏");
const QString mainTitle = QStringLiteral("^云手机$");

void sendCommand(const QByteArray& datagram, const QString& from = QStringLiteral("127.0.0.1"))
{
    QUdpSocket socket;
    QVERIFY(socket.bind(QHostAddress(from), 0));
    QVERIFY(socket.writeDatagram(datagram, QHostAddress::LocalHost, 23486) == datagram.size());
    QTest::qWait(50);
}

// The display may scale the client's pixels a little (its DPI); what the
// client itself reports is compared exactly through the sibling.
bool nearly(const QRect& actual, const QRect& expected)
{
    const auto close = [](int a, int e) { return a >= e && a <= e + e / 16 + 2; };
    return close(actual.x(), expected.x()) && close(actual.y(), expected.y()) &&
           close(actual.width(), expected.width()) && close(actual.height(), expected.height());
}

QString describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// waitForFinished is false for a process whose end was already seen.
bool ended(QProcess& process, int timeoutMs)
{
    return process.state() == QProcess::NotRunning || process.waitForFinished(timeoutMs);
}

QStringList received(const QList<QJsonObject>& records)
{
    QStringList texts;
    for (const QJsonObject& r : records)
        if (r.contains(QLatin1String("recv")))
            texts << r.value(QLatin1String("recv")).toString();
    return texts;
}

QList<QJsonObject> starts(const QList<QJsonObject>& records)
{
    QList<QJsonObject> found;
    for (const QJsonObject& r : records)
        if (r.contains(QLatin1String("args")) && r.value(QLatin1String("role")) == QLatin1String("sibling"))
            found << r;
    return found;
}

} // namespace

class TestSibling : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void datagrams_data();
    void datagrams();
    void showWaitsForTheSiblingStart();
    void localPhonesButtonGivesTheScreenAway();
    void closeReachesTheSiblingAtExit();
    void staleTokenEndsTheRunningSiblingFirst();

private:
    // The application folder: the client and, when wanted, the stub sibling.
    QString appFolder(bool withSibling);
    // Starts the stub sibling from the application folder, as the user would.
    bool startSibling();
    bool waitForRecords(int count, int timeoutMs = 10000);

    SimCloud sim;
    std::unique_ptr<QTemporaryDir> appDir;
    std::unique_ptr<QTemporaryDir> workDir;
    std::unique_ptr<QProcess> sibling;
};

void TestSibling::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool is missing");
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "these tests need a display");
    QVERIFY(sim.start());
}

void TestSibling::init()
{
    sim.clearRequests();
    sim.clearCanned();
    appDir = std::make_unique<QTemporaryDir>();
    workDir = std::make_unique<QTemporaryDir>();
    QVERIFY(appDir->isValid() && workDir->isValid());
}

void TestSibling::cleanup()
{
    // Whatever a test left running of the stub goes, so the next one can bind its port.
    platform::killProgram(siblingName, 5000);
    if (sibling)
        sibling->waitForFinished(5000);
    sibling.reset();
}

QString TestSibling::appFolder(bool withSibling)
{
    const QString dir = appDir->path();
    if (!QFile::copy(QStringLiteral(CLOUDRIR_BIN), QDir(dir).filePath(QStringLiteral("cloudrir"))))
        return QString();
    if (withSibling && !QFile::copy(QStringLiteral(COMPANION_STUB_BIN), QDir(dir).filePath(siblingName)))
        return QString();
    return dir;
}

bool TestSibling::startSibling()
{
    sibling = std::make_unique<QProcess>();
    sibling->start(QDir(appDir->path()).filePath(siblingName), {QStringLiteral("by-hand")});
    if (!sibling->waitForStarted(5000))
        return false;
    // Up once it has recorded its start (its socket is bound right after).
    const bool up = waitForRecords(1);
    QTest::qWait(200);
    return up;
}

bool TestSibling::waitForRecords(int count, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (companionRecords(appDir->path()).size() >= count)
            return true;
        QTest::qWait(50);
    }
    return false;
}

void TestSibling::datagrams_data()
{
    QTest::addColumn<QString>("siblingState"); // none, running, stopped, missing
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QRect>("geometry"); // checked when not null
    QTest::addColumn<QStringList>("siblingReceives");
    QTest::addColumn<bool>("siblingStarted");
    QTest::addColumn<QString>("logLine");

    const QString local = QStringLiteral("127.0.0.1");
    // Above the window's minimum size (1200 x 800).
    const QString show = QStringLiteral("SHOW,10,20,1300,900,0");
    const QRect shown(10, 20, 1300, 900);
    QTest::newRow("SHOW normal") << "none" << QStringList{show} << local << true << shown << QStringList{}
                                 << false << QString();
    QTest::newRow("SHOW three fields") << "none" << QStringList{"SHOW,10,20"} << local << false << QRect()
                                       << QStringList{} << false << QString();
    QTest::newRow("SHOW in lower case") << "none" << QStringList{"show,10,20,1300,900,0"} << local << false
                                        << QRect() << QStringList{} << false << QString();
    QTest::newRow("SHOW from 127.0.0.2") << "none" << QStringList{show} << "127.0.0.2" << false << QRect()
                                         << QStringList{} << false << QString();
    QTest::newRow("other word") << "none" << QStringList{"SHOUT"} << local << false << QRect()
                                << QStringList{} << false << QString();
    QTest::newRow("HIDE without sibling") << "none" << QStringList{show, "HIDE"} << local << true << shown
                                          << QStringList{} << false << QString();
    QTest::newRow("CLOSE without sibling") << "none" << QStringList{show, "CLOSE"} << local << true << shown
                                           << QStringList{} << false << QString();
    QTest::newRow("HIDE with sibling") << "running" << QStringList{show, "HIDE"} << local << false << QRect()
                                       << QStringList{show} << false << QString();
    QTest::newRow("RAISE without sibling")
        << "none" << QStringList{"RAISE"} << local << true << QRect() << QStringList{} << false << QString();
    QTest::newRow("RAISE from 127.0.0.2") << "none" << QStringList{"RAISE"} << "127.0.0.2" << false << QRect()
                                          << QStringList{} << false << QString();
    // The sibling hides itself and answers with its own geometry.
    QTest::newRow("RAISE sibling running")
        << "running" << QStringList{"RAISE"} << local << true << QRect(40, 50, 1240, 860)
        << QStringList{"HIDE"} << false << QStringLiteral("投屏程序已经启动");
    QTest::newRow("RAISE sibling stopped") << "stopped" << QStringList{"RAISE"} << local << true << QRect()
                                           << QStringList{} << true << QStringLiteral("投屏程序未启动");
    QTest::newRow("RAISE sibling missing")
        << "missing" << QStringList{"RAISE"} << local << true << QRect() << QStringList{} << false
        << QStringLiteral("Stub投屏不存在，请检查是否被杀毒软件误删");
}

void TestSibling::datagrams()
{
    QFETCH(QString, siblingState);
    QFETCH(QStringList, sent);
    QFETCH(QString, sender);
    QFETCH(bool, visible);
    QFETCH(QRect, geometry);
    QFETCH(QStringList, siblingReceives);
    QFETCH(bool, siblingStarted);
    QFETCH(QString, logLine);

    const QString app = appFolder(siblingState != QLatin1String("none"));
    QVERIFY(!app.isEmpty());
    if (siblingState == QLatin1String("running"))
        QVERIFY(startSibling());
    const int recordsBefore = companionRecords(app).size();

    Client client(app, workDir->path());
    QVERIFY(client.start({fixtureToken}));
    QVERIFY2(client.waitForLog(readyLine), qPrintable(client.process.readAllStandardError().right(1500)));
    QVERIFY(visibleWindows(client.pid(), mainTitle).isEmpty());
    if (siblingState == QLatin1String("missing"))
        QVERIFY(QFile::remove(QDir(app).filePath(siblingName)));

    for (const QString& datagram : sent) {
        sendCommand(datagram.toUtf8(), sender);
        QTest::qWait(400);
    }
    QString window;
    if (visible) {
        window = waitForWindow(client.pid(), mainTitle, 10000);
        QVERIFY(!window.isEmpty());
    } else {
        QTest::qWait(600);
        QVERIFY(visibleWindows(client.pid(), mainTitle).isEmpty());
    }
    if (!geometry.isNull())
        QTRY_VERIFY2_WITH_TIMEOUT(nearly(windowGeometry(window), geometry),
                                  qPrintable(describe(windowGeometry(window))), 5000);
    if (!geometry.isNull())
        grabWindow(window, QStringLiteral("%1.png").arg(
                               QString::fromUtf8(QTest::currentDataTag()).replace(' ', '-')));
    QCOMPARE(client.process.state(), QProcess::Running);

    if (siblingStarted) {
        QVERIFY(waitForRecords(recordsBefore + 1));
        const QList<QJsonObject> started = starts(companionRecords(app));
        QCOMPARE(started.size(), 1);
        const QJsonArray args = started.first().value(QLatin1String("args")).toArray();
        // The session token, its one argument, and it never reaches the log.
        QCOMPARE(args.size(), 1);
        const QString token = args.first().toString();
        QVERIFY2(token.startsWith(QLatin1String("tok-demo-")), qPrintable(token));
        QVERIFY(!client.log().contains(token));
    } else {
        QTest::qWait(300);
        QCOMPARE(starts(companionRecords(app)).size(), siblingState == QLatin1String("running") ? 1 : 0);
    }
    // What the sibling is to receive may still be on its way on a busy machine;
    // that nothing came was waited for above.
    if (!siblingReceives.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(received(companionRecords(app)), siblingReceives, 5000);
    QCOMPARE(received(companionRecords(app)), siblingReceives);
    if (!logLine.isEmpty())
        QVERIFY2(client.log().contains(logLine), qPrintable(client.log().right(800)));
}

void TestSibling::showWaitsForTheSiblingStart()
{
    const QString app = appFolder(true);
    QVERIFY(!app.isEmpty());
    Client client(app, workDir->path());
    QVERIFY(client.start({fixtureToken}));
    QVERIFY2(client.waitForLog(readyLine), qPrintable(client.process.readAllStandardError().right(1500)));

    // RAISE starts the stopped sibling; the user switches to it at once.
    const qint64 raised = QDateTime::currentMSecsSinceEpoch();
    sendCommand("RAISE");
    QVERIFY(!waitForWindow(client.pid(), mainTitle, 10000).isEmpty());
    QVERIFY(waitForRecords(1));
    sendCommand("HIDE");
    QVERIFY(waitForRecords(2, 8000));
    const QJsonObject show = companionRecords(app).at(1);
    QVERIFY(show.value(QLatin1String("recv")).toString().startsWith(QLatin1String("SHOW,")));
    const qint64 delay = qint64(show.value(QLatin1String("ms")).toDouble()) - raised;
    QVERIFY2(delay >= 3000 && delay < 4500, qPrintable(QString::number(delay)));

    // Long after that start, the switch sends at once.
    sendCommand("SHOW,10,20,1300,900,0");
    QVERIFY(!waitForWindow(client.pid(), mainTitle, 10000).isEmpty());
    const qint64 asked = QDateTime::currentMSecsSinceEpoch();
    sendCommand("HIDE");
    QVERIFY(waitForRecords(3, 5000));
    const QJsonObject second = companionRecords(app).at(2);
    QCOMPARE(second.value(QLatin1String("recv")).toString(), QStringLiteral("SHOW,10,20,1300,900,0"));
    QVERIFY(qint64(second.value(QLatin1String("ms")).toDouble()) - asked < 1000);
}

void TestSibling::localPhonesButtonGivesTheScreenAway()
{
    const QString app = appFolder(true);
    QVERIFY(!app.isEmpty());
    QVERIFY(startSibling());
    Client client(app, workDir->path());
    QVERIFY(client.start({fixtureToken}));
    QVERIFY(client.waitForLog(readyLine));
    sendCommand("SHOW,10,20,1300,900,0");
    const QString window = waitForWindow(client.pid(), mainTitle, 10000);
    QVERIFY(!window.isEmpty());
    QTest::qWait(1000);
    grabWindow(window, QStringLiteral("local-phones-button.png"));
    // "普通手机", the left half of the program switch above the device list.
    const double scale = windowGeometry(window).width() / 1300.0;
    QVERIFY(runTool(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                     QString::number(qRound(77 * scale)), QString::number(qRound(174 * scale)),
                     QStringLiteral("click"), QStringLiteral("1")}));
    QVERIFY(waitForRecords(2, 5000));
    QCOMPARE(received(companionRecords(app)), QStringList{QStringLiteral("SHOW,10,20,1300,900,0")});
    QTRY_VERIFY_WITH_TIMEOUT(visibleWindows(client.pid(), mainTitle).isEmpty(), 3000);
}

void TestSibling::closeReachesTheSiblingAtExit()
{
    const QString app = appFolder(true);
    QVERIFY(!app.isEmpty());
    QVERIFY(startSibling());
    Client client(app, workDir->path());
    QVERIFY(client.start({fixtureToken}));
    QVERIFY2(client.waitForLog(readyLine), qPrintable(client.process.readAllStandardError().right(1500)));
    sendCommand("SHOW,10,20,1300,900,0");
    QVERIFY(!waitForWindow(client.pid(), mainTitle, 10000).isEmpty());
    // The sibling closes the client; the client's end tells the sibling to close.
    sendCommand("CLOSE");
    QVERIFY(client.process.waitForFinished(15000));
    QCOMPARE(client.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.process.exitCode(), 0);
    QVERIFY(ended(*sibling, 5000));
    QCOMPARE(received(companionRecords(app)), QStringList{QStringLiteral("CLOSE")});
}

void TestSibling::staleTokenEndsTheRunningSiblingFirst()
{
    const QString app = appFolder(true);
    QVERIFY(!app.isEmpty());
    QVERIFY(startSibling());
    // The login page signs the user in by itself once it has loaded.
    const QString page =
        QStringLiteral("<!DOCTYPE html><html><body><script>"
                       "setTimeout(function () { location.href = '/static/signed-in.html?token=%1'; }, 500);"
                       "</script></body></html>")
            .arg(fixtureToken);
    sim.post(QStringLiteral("/sim/canned"),
             QJsonDocument(QJsonObject{{QStringLiteral("path"), QStringLiteral("/static/")},
                                       {QStringLiteral("contentType"), QStringLiteral("text/html")},
                                       {QStringLiteral("body"), page}}));

    Client client(app, workDir->path());
    QVERIFY(client.start({QStringLiteral("tok-stale")}));
    QVERIFY(ended(*sibling, 20000));
    // Ended by force, by a client that had not signed in.
    QCOMPARE(sibling->exitStatus(), QProcess::CrashExit);
    QVERIFY(client.log().contains(QStringLiteral("Token已失效")));

    // Signed in again, the client starts the sibling with the new token.
    QVERIFY(waitForRecords(2, 30000));
    const QList<QJsonObject> started = starts(companionRecords(app));
    QCOMPARE(started.size(), 2);
    const QJsonArray args = started.at(1).value(QLatin1String("args")).toArray();
    QCOMPARE(args.size(), 1);
    QVERIFY2(args.first().toString().startsWith(QLatin1String("tok-demo-")),
             qPrintable(args.first().toString()));
    QVERIFY(!sim.requests(QStringLiteral("/static/")).isEmpty());
    QVERIFY(!client.log().contains(args.first().toString()));
}

QTEST_GUILESS_MAIN(TestSibling)
#include "tst_sibling.moc"
