// The update check at start, with a copy of the client beside the stub
// updater and the stub sibling: the version rule, no hand-over for a version
// that is not newer, the updater's five arguments after "CLOSE" at the
// sibling, only web addresses handed to it, and without the updater the box
// and the official site; the client ends with status 0 after a hand-over.
#include "mainwindow/MainWindow.h"
#include "platform/ProcessList.h"
#include "simcloud/client/SimCloud.h"
#include "tests/support/ClientProcess.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>

using namespace clienttest;

namespace {

// Passed to the client as its one argument in the tests that start it.
const QString fixtureToken = QStringLiteral("tok-demo-fixture");
// The client logs this once its start has run through. Tests where the client must stay open wait
// for it, and tests where it must end early check that it is absent.
const QString readyLine = QStringLiteral("功能初始化完成！");
// Serves both as the file name of the copied stub and as the program name that cleanup() kills, so
// the two uses must stay the same.
const QString siblingName = QStringLiteral("Stub投屏");
const QString upToDate = QStringLiteral("当前版本已经是最新版本");

// The state is looked at first because waitForFinished() returns false for a process that has
// already ended, which would read as a timeout.
bool ended(QProcess& process, int timeoutMs)
{
    return process.state() == QProcess::NotRunning || process.waitForFinished(timeoutMs);
}

// The records as "role what" lines: "sibling started", "sibling recv CLOSE", "update started".
QStringList events(const QList<QJsonObject>& records)
{
    QStringList lines;
    for (const QJsonObject& r : records) {
        const QString role = r.value(QLatin1String("role")).toString();
        // A record with "recv" counts as a message even if it also has "args"; a record with
        // neither gives no line, so the result can be shorter than the input.
        if (r.contains(QLatin1String("recv")))
            lines << role + QStringLiteral(" recv ") + r.value(QLatin1String("recv")).toString();
        else if (r.contains(QLatin1String("args")))
            lines << role + QStringLiteral(" started");
    }
    return lines;
}

} // namespace

// QtTest calls init() and cleanup() around each data row, so a row has its own folders and its own
// sibling, while the service simulation is started once and shared. What the service answers
// therefore carries over, and a test that starts a client sets the version first.
class TestUpdate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void versionNumbers_data();
    void versionNumbers();
    void notNewerChangesNothing_data();
    void notNewerChangesNothing();
    void newerHandsOverToTheUpdater();
    void onlyWebAddressesReachTheUpdater_data();
    void onlyWebAddressesReachTheUpdater();
    void missingUpdaterOpensTheSite();

private:
    // The client, the stub updater and the running stub sibling as wanted.
    QString appFolder(bool withUpdater, bool withSibling);
    void setServiceVersion(const QString& version, const QString& url);

    SimCloud sim;
    std::unique_ptr<QTemporaryDir> appDir;
    std::unique_ptr<QTemporaryDir> workDir;
    // Null unless appFolder() was asked for a sibling in this test.
    std::unique_ptr<QProcess> sibling;
};

void TestUpdate::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool is missing");
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "these tests need a display");
    QVERIFY(sim.start());
}

void TestUpdate::init()
{
    sim.clearRequests();
    // Replacing the pointer deletes the previous test's folder, so no companion records or copied
    // programs from it are left to be read again.
    appDir = std::make_unique<QTemporaryDir>();
    workDir = std::make_unique<QTemporaryDir>();
    QVERIFY(appDir->isValid() && workDir->isValid());
}

void TestUpdate::cleanup()
{
    // Runs after a failed test too, when the sibling may never have been started or may still be
    // running. It is stopped by name first and then waited for, so that the QProcess is not
    // destroyed while its program runs.
    platform::killProgram(siblingName, 5000);
    if (sibling)
        ended(*sibling, 5000);
    sibling.reset();
}

// Must be called before the client starts, because the version is asked for during the start.
void TestUpdate::setServiceVersion(const QString& version, const QString& url)
{
    sim.post(QStringLiteral("/sim/software"),
             QJsonDocument(QJsonObject{{QStringLiteral("PCCloudVersion"), version},
                                       {QStringLiteral("PCCloudUpdateURL"), url}}));
}

// Gives an empty string on failure instead of using QVERIFY, which returns without a value and so
// cannot stand in a function with a result. Callers check for the empty string before they start a
// client.
QString TestUpdate::appFolder(bool withUpdater, bool withSibling)
{
    const QDir dir(appDir->path());
    // QFile::copy() does not overwrite, so this works once per folder; init() provides a new one
    // for each test.
    if (!QFile::copy(QStringLiteral(CLOUDRIR_BIN), dir.filePath(QStringLiteral("cloudrir"))))
        return QString();
    // The updater and the sibling are copies of the same stub under different names. Their records
    // are told apart by the role in them.
    if (withUpdater &&
        !QFile::copy(QStringLiteral(COMPANION_STUB_BIN), dir.filePath(QStringLiteral("update"))))
        return QString();
    if (withSibling) {
        if (!QFile::copy(QStringLiteral(COMPANION_STUB_BIN), dir.filePath(siblingName)))
            return QString();
        sibling = std::make_unique<QProcess>();
        sibling->start(dir.filePath(siblingName), {QStringLiteral("by-hand")});
        if (!sibling->waitForStarted(5000))
            return QString();
        QElapsedTimer timer;
        timer.start();
        // The sibling's own start record has to be there before the client runs, otherwise the
        // order of events the tests compare would depend on chance. Running out of time is not
        // reported here; the later comparison fails instead.
        while (companionRecords(dir.path()).isEmpty() && timer.elapsed() < 5000)
            QTest::qWait(50);
        QTest::qWait(200);
    }
    return dir.path();
}

void TestUpdate::versionNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::newRow("the client's own") << "v3.2.28" << 30228;
    QTest::newRow("without v") << "3.2.28" << 30228;
    QTest::newRow("every v goes") << "vv3.v2.28" << 30228;
    // Parts are weighted by 100 from the right: 3 * 10000 + 10 * 100 + 1 = 31001.
    QTest::newRow("two-digit middle part") << "v3.10.1" << 31001;
    // A part above 99 is not limited and spills into the next one: 30000 + 12300 + 4 = 42304, the
    // same number as 4.23.4.
    QTest::newRow("middle part over 99") << "v3.123.4" << 42304;
    // Weights count from the last part, so a lone part is worth 7 and not 70000; likewise "v1.2"
    // is 1 * 100 + 2 = 102.
    QTest::newRow("one part") << "v7" << 7;
    QTest::newRow("two parts") << "v1.2" << 102;
    // An empty part keeps its place with the value 0: 30000 + 0 + 28. An unreadable part is
    // treated the same way.
    QTest::newRow("empty part") << "v3..28" << 30028;
    QTest::newRow("unreadable part") << "v3.2.x" << 30200;
    // Only the small letter is removed, so "V3" is unreadable and counts 0, leaving 2 * 100 + 28 =
    // 228.
    QTest::newRow("capital V is no v") << "V3.2.28" << 228;
    QTest::newRow("empty") << "" << 0;
}

void TestUpdate::versionNumbers()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    QCOMPARE(MainWindow::versionNumber(text), number);
}

void TestUpdate::notNewerChangesNothing_data()
{
    QTest::addColumn<QString>("serverVersion");
    QTest::newRow("equal") << "30228";
    QTest::newRow("older") << "30227";
    QTest::newRow("empty") << "";
    // The service is expected to send the plain number. The dotted form would be 30229 and newer
    // by the rule above, but here it must count as not newer.
    QTest::newRow("unreadable") << "3.2.29";
}

void TestUpdate::notNewerChangesNothing()
{
    QFETCH(QString, serverVersion);
    setServiceVersion(serverVersion, QStringLiteral("https://dl.example.test/cloud"));
    const QString app = appFolder(true, true);
    QVERIFY(!app.isEmpty());
    Client client(app, workDir->path());
    QVERIFY(client.start({fixtureToken}));
    QVERIFY2(client.waitForLog(readyLine), qPrintable(client.log()));
    QVERIFY(client.log().contains(upToDate));
    // Nothing marks the absence of a hand-over, so a late one gets half a second to show up before
    // the state and the records are checked.
    QTest::qWait(500);
    QCOMPARE(client.process.state(), QProcess::Running);
    QCOMPARE(events(companionRecords(app)), QStringList{QStringLiteral("sibling started")});
}

void TestUpdate::newerHandsOverToTheUpdater()
{
    const QString url = QStringLiteral("https://dl.example.test/cloud?v=30300");
    setServiceVersion(QStringLiteral("30300"), url);
    const QString app = appFolder(true, true);
    QVERIFY(!app.isEmpty());
    Client client(app, workDir->path());
    QVERIFY(client.start({fixtureToken}));
    // The client may have ended before the wait begins; waitForFinished() then returns false and
    // the state decides.
    QVERIFY(client.process.waitForFinished(20000) || client.process.state() == QProcess::NotRunning);
    // The exit code means something only after a normal exit, so this is checked first.
    QCOMPARE(client.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.process.exitCode(), 0);
    QVERIFY(ended(*sibling, 5000));

    QElapsedTimer timer;
    timer.start();
    // The updater runs on its own after the client has ended, so its start record can come later
    // than the client's exit.
    while (companionRecords(app).size() < 3 && timer.elapsed() < 5000)
        QTest::qWait(50);
    const QList<QJsonObject> records = companionRecords(app);
    // The sibling is told to close before the updater starts.
    QCOMPARE(events(records), (QStringList{"sibling started", "sibling recv CLOSE", "update started"}));
    const QJsonArray args = records.at(2).value(QLatin1String("args")).toArray();
    // In order: the address as the service gave it, the client's own version, the service's
    // version, the client's process id and the client's file name, which is the one appFolder()
    // copied it to.
    QCOMPARE(args.toVariantList(),
             (QVariantList{url, "30228", "30300", QString::number(client.pid()), "cloudrir"}));
    QVERIFY(!client.log().contains(upToDate));
    // It ended before the sign-in.
    QVERIFY(!client.log().contains(readyLine));
}

void TestUpdate::onlyWebAddressesReachTheUpdater_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("file") << "file:///tmp/cloud.exe";
    QTest::newRow("ftp") << "ftp://dl.example.test/cloud.exe";
    QTest::newRow("no scheme") << "dl.example.test/cloud.exe";
    QTest::newRow("option-like") << "--install=/tmp/x";
    QTest::newRow("empty") << "";
}

void TestUpdate::onlyWebAddressesReachTheUpdater()
{
    QFETCH(QString, url);
    // The version is newer than the client's 30228, so only the address can keep the updater from
    // starting.
    setServiceVersion(QStringLiteral("30300"), url);
    const QString app = appFolder(true, true);
    QVERIFY(!app.isEmpty());
    Client client(app, workDir->path());
    QVERIFY(client.start({fixtureToken}));
    QVERIFY2(client.waitForLog(readyLine), qPrintable(client.log()));
    QVERIFY(client.log().contains(QStringLiteral("更新地址不是http或https地址，不更新：") + url));
    QTest::qWait(500);
    QCOMPARE(client.process.state(), QProcess::Running);
    QCOMPARE(events(companionRecords(app)), QStringList{QStringLiteral("sibling started")});
}

void TestUpdate::missingUpdaterOpensTheSite()
{
    setServiceVersion(QStringLiteral("30300"), QStringLiteral("https://dl.example.test/cloud"));
    const QString app = appFolder(false, false);
    QVERIFY(!app.isEmpty());
    // A stand-in xdg-open first on PATH writes its arguments, one a line.
    QTemporaryDir stubDir;
    const QString argsFile = stubDir.filePath(QStringLiteral("args.txt"));
    QFile script(stubDir.filePath(QStringLiteral("xdg-open")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The arguments go to a temporary file that is renamed when complete. The test waits for the
    // final name to exist, and so cannot read a half-written file.
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + argsFile.toUtf8() +
                 ".tmp\"\nmv \"" + argsFile.toUtf8() + ".tmp\" \"" + argsFile.toUtf8() + "\"\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    Client client(app, workDir->path());
    client.env.insert(QStringLiteral("PATH"), stubDir.path() + QLatin1Char(':') + client.env.value("PATH"));
    // Differs from the update address above, so the argument recorded by the script shows which of
    // the two was opened.
    client.env.insert(QStringLiteral("OFFICIAL_SITE_URL"), QStringLiteral("http://site.example.test/"));
    QVERIFY(client.start({fixtureToken}));
    // The box is the one window the client shows before its sign-in.
    const QString box = waitForWindow(client.pid(), QString());
    QVERIFY(!box.isEmpty());
    QVERIFY(runTool(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")}));
    QTest::qWait(500);
    grabWindow(box, QStringLiteral("updater-missing.png"));
    // The box waits for the user; nothing opens before it is closed.
    QVERIFY(!QFile::exists(argsFile));
    QTest::qWait(300);
    QVERIFY(!QFile::exists(argsFile));
    // Its one button "确定" sits at the lower right.
    // Other tests share the display and may have a window over the box: it is
    // raised before each click, and clicked again until the client has ended.
    const QRect r = windowGeometry(box);
    QElapsedTimer clicking;
    clicking.start();
    while (client.process.state() != QProcess::NotRunning && clicking.elapsed() < 15000) {
        // The click is given relative to the box, 50 left of its right edge and 28 above its
        // bottom edge: a box of 400 by 150 is clicked at 350, 122.
        runTool(QStringLiteral("xdotool"),
                {QStringLiteral("windowraise"), box, QStringLiteral("mousemove"), QStringLiteral("--window"),
                 box, QString::number(r.width() - 50), QString::number(r.height() - 28),
                 QStringLiteral("click"), QStringLiteral("1")});
        client.process.waitForFinished(2000);
    }
    QCOMPARE(client.process.state(), QProcess::NotRunning);
    QCOMPARE(client.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.process.exitCode(), 0);
    // The script is a separate process and may finish after the client, so the file is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(argsFile), 5000);
    // The whole file is compared, so a second argument would add a line and fail the test.
    QCOMPARE(readFile(argsFile), QStringLiteral("http://site.example.test/\n"));
    QVERIFY(!client.log().contains(readyLine));
}

QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
