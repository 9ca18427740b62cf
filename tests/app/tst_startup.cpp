// The client program itself, started as a user would under the test display:
// one instance only (a second start wakes the first; a killed first does not
// block the next), crash dumps and the reporter's command line, the
// program-file checks with their message, and the end after a rejected login.
// Each client runs from its own copy of the program in a temporary
// application folder, with its own working folder.
#include "simcloud/client/SimCloud.h"
#include "tests/support/ClientProcess.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString fixtureToken = QStringLiteral("tok-demo-fixture");
const QString readyLine = QStringLiteral("功能初始化完成！");

using clienttest::readFile;
using clienttest::runTool;
using clienttest::waitForWindow;

// One start of the client.
class Client {
public:
    Client(const QString& appDir, const QString& workDir,
           const QString& programName = QStringLiteral("cloudrir"))
        : program(QDir(appDir).filePath(programName)), workDir(workDir)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The web view's profile stays inside the working folder.
        env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(workDir).filePath(QStringLiteral(".data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), QDir(workDir).filePath(QStringLiteral(".cache")));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(workDir);
    }
    ~Client()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    bool start(const QStringList& arguments = {})
    {
        process.start(program, arguments);
        return process.waitForStarted(5000);
    }
    qint64 pid() const { return process.processId(); }
    QString log() const { return readFile(QDir(workDir).filePath(QStringLiteral("log_cloud.txt"))); }
    bool waitForLog(const QString& text, int timeoutMs = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs && process.state() == QProcess::Running) {
            if (log().contains(text))
                return true;
            QTest::qWait(100);
        }
        return log().contains(text);
    }

    QString program;
    QString workDir;
    QProcess process;
};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void secondStartWakesTheFirst();
    void killedInstanceDoesNotBlockTheNext();
    void crashLeavesDumpAndStartsReporter_data();
    void crashLeavesDumpAndStartsReporter();
    void programFileChecks_data();
    void programFileChecks();
    void rejectedLoginEndsTheProcess();
    void titleBarCloseEndsTheProcess();

private:
    // A fresh application folder holding a copy of the client as name.
    QString appFolder(const QString& name = QStringLiteral("cloudrir"));

    SimCloud sim;
    std::unique_ptr<QTemporaryDir> appDir;
    std::unique_ptr<QTemporaryDir> workDir;
};

void TestStartup::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool is missing");
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "these tests need a display");
    QVERIFY(sim.start());
}

void TestStartup::init()
{
    sim.clearRequests();
    sim.clearCanned();
    appDir = std::make_unique<QTemporaryDir>();
    workDir = std::make_unique<QTemporaryDir>();
    QVERIFY(appDir->isValid() && workDir->isValid());
}

QString TestStartup::appFolder(const QString& name)
{
    const QString copy = appDir->filePath(name);
    if (!QFile::exists(copy) && !QFile::copy(QStringLiteral(CLOUDRIR_BIN), copy))
        return QString();
    return appDir->path();
}

void TestStartup::secondStartWakesTheFirst()
{
    const QString app = appFolder();
    Client first(app, workDir->path());
    QVERIFY(first.start({fixtureToken}));
    QVERIFY(first.waitForLog(readyLine));
    // Signed in from the token: the window stays hidden.
    QVERIFY(clienttest::visibleWindows(first.pid(), QStringLiteral("^云手机$")).isEmpty());
    const QString firstLog = first.log();
    // What comes before the handler goes to the default output, not the file.
    QVERIFY(!firstLog.contains(QStringLiteral("程序启动！")));

    Client second(app, workDir->path());
    QVERIFY(second.start());
    // It runs no event loop and shows nothing: it only wakes the first and ends by itself.
    QVERIFY(second.process.waitForFinished(5000));
    QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process.exitCode(), 0);
    // Left alone by the second start; the first keeps appending (its device-list poll logs each scan).
    QVERIFY(first.log().startsWith(firstLog));

    QVERIFY(!waitForWindow(first.pid(), QStringLiteral("^云手机$")).isEmpty());
    QCOMPARE(first.process.state(), QProcess::Running);

    const QString firstOutput = QString::fromUtf8(first.process.readAllStandardError());
    QVERIFY(firstOutput.contains(QStringLiteral("fileName:cloudrir,dir:") + app));
    QVERIFY(firstOutput.contains(QStringLiteral("程序启动！")));
    QVERIFY(firstOutput.contains(QStringLiteral("未找到对立进程！")));
}

void TestStartup::killedInstanceDoesNotBlockTheNext()
{
    const QString app = appFolder();
    Client first(app, workDir->path());
    QVERIFY(first.start({fixtureToken}));
    QVERIFY(first.waitForLog(readyLine));
    first.process.kill();
    QVERIFY(first.process.waitForFinished(5000));

    QFile::remove(QDir(workDir->path()).filePath(QStringLiteral("log_cloud.txt")));
    Client next(app, workDir->path());
    QVERIFY(next.start({fixtureToken}));
    QVERIFY2(next.waitForLog(readyLine), qPrintable(next.process.readAllStandardError()));
    QCOMPARE(next.process.state(), QProcess::Running);
}

void TestStartup::crashLeavesDumpAndStartsReporter_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("folderBlocked");
    QTest::addColumn<bool>("reporterPresent");
    QTest::newRow("signed in") << true << false << true;
    QTest::newRow("before sign-in") << false << false << true;
    QTest::newRow("dump folder cannot be made") << true << true << true;
    QTest::newRow("reporter missing") << true << false << false;
}

void TestStartup::crashLeavesDumpAndStartsReporter()
{
    QFETCH(bool, signedIn);
    QFETCH(bool, folderBlocked);
    QFETCH(bool, reporterPresent);
    const QString app = appFolder();
    QDir appDirectory(app);
    if (reporterPresent)
        QVERIFY(
            QFile::copy(QStringLiteral(REPORTER_STANDIN), appDirectory.filePath(QStringLiteral("reporter"))));
    if (folderBlocked) {
        QFile blocker(appDirectory.filePath(QStringLiteral("DumpCrashes")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    // The session's token changes after start-up; the reporter must get the
    // newest one.
    const QString renewed = QStringLiteral("tok-renewed-7");
    sim.setCanned(QStringLiteral("/api/refreshToken"), 200,
                  QStringLiteral(R"({"token":"%1"})").arg(renewed).toUtf8());

    Client client(app, workDir->path());
    QVERIFY(client.start(signedIn ? QStringList{fixtureToken} : QStringList{}));
    if (signedIn)
        QVERIFY(client.waitForLog(readyLine));
    else
        QVERIFY(!waitForWindow(client.pid(), QStringLiteral("^cloudrir$")).isEmpty());

    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY(runTool(QStringLiteral("kill"), {QStringLiteral("-SEGV"), QString::number(client.pid())}));
    QVERIFY(client.process.waitForFinished(10000));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    QCOMPARE(client.process.exitStatus(), QProcess::CrashExit);

    const QStringList dumps = QDir(appDirectory.filePath(QStringLiteral("DumpCrashes")))
                                  .entryList({QStringLiteral("*.dmp")}, QDir::Files);
    QString dumpPath;
    if (folderBlocked) {
        QVERIFY(dumps.isEmpty());
        QVERIFY(client.log().contains(QStringLiteral("[Debug] 创建DumpCrashes文件夹失败！")));
    } else {
        QCOMPARE(dumps.size(), 1);
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{14}\\.dmp$")).match(dumps.first()).hasMatch());
        const QDateTime named =
            QDateTime::fromString(dumps.first().left(14), QStringLiteral("yyyyMMddhhmmss"));
        QVERIFY2(named >= before.addMSecs(-before.time().msec()) && named <= after,
                 qPrintable(dumps.first()));
        dumpPath = appDirectory.filePath(QStringLiteral("DumpCrashes/") + dumps.first());
        const QString dump = readFile(dumpPath);
        QVERIFY(dump.startsWith(QStringLiteral("crash dump\nsignal: 11\n")));
        QVERIFY(dump.contains(QStringLiteral("\nbacktrace:\n")));
        QVERIFY(dump.contains(QStringLiteral("\nmaps:\n")));
    }

    const QString argumentsFile = appDirectory.filePath(QStringLiteral("reporter-args.txt"));
    if (!reporterPresent) {
        QVERIFY(client.log().contains(QStringLiteral("[Debug] Failed to start process:")));
        QVERIFY(!QFile::exists(argumentsFile));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(argumentsFile), 10000);
    // The crash handler ends its log lines with CR LF, as the client does.
    QVERIFY(client.log().contains(QStringLiteral("[Debug] Process started successfully\r\n")));
    const QStringList arguments = readFile(argumentsFile).split(QLatin1Char('\n'));
    if (folderBlocked) {
        // The reporter still gets the path the dump would have had.
        QCOMPARE(arguments.size(), 4);
        QVERIFY(QRegularExpression(
                    QStringLiteral("^%1/DumpCrashes/\\d{14}\\.dmp$").arg(QRegularExpression::escape(app)))
                    .match(arguments[2])
                    .hasMatch());
        dumpPath = arguments[2];
    }
    QCOMPARE(arguments, (QStringList{"v3.2.28", signedIn ? renewed : QString(), dumpPath, QString()}));
}

void TestStartup::programFileChecks_data()
{
    QTest::addColumn<QString>("programName");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::newRow("renamed program") << "cloudrir2" << QStringList{} << QStringList{};
    QTest::newRow("other letter case") << "cloudRIR" << QStringList{} << QStringList{};
    QTest::newRow("two siblings") << "cloudrir" << QStringList{"A投屏", "B投屏"} << QStringList{};
    QTest::newRow("a folder counts as a sibling")
        << "cloudrir" << QStringList{"A投屏"} << QStringList{"B投屏"};
}

void TestStartup::programFileChecks()
{
    QFETCH(QString, programName);
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    const QString app = appFolder(programName);
    QVERIFY(!app.isEmpty());
    for (const QString& name : files) {
        QFile file(QDir(app).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    for (const QString& name : folders)
        QVERIFY(QDir(app).mkdir(name));

    Client client(app, workDir->path(), programName);
    QVERIFY(client.start({fixtureToken}));
    // The message box "提示" waits for the user, who presses Enter on it.
    const QString box = waitForWindow(client.pid(), QStringLiteral("^提示$"));
    QVERIFY(!box.isEmpty());
    QVERIFY(
        runTool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), box}));
    QVERIFY(runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}));
    QVERIFY(client.process.waitForFinished(10000));
    QCOMPARE(client.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.process.exitCode(), 0);
    // It ended before anything else happened.
    QVERIFY(!QFile::exists(QDir(workDir->path()).filePath(QStringLiteral("log_cloud.txt"))));
    QVERIFY(sim.requests().isEmpty());
}

void TestStartup::rejectedLoginEndsTheProcess()
{
    const QString app = appFolder();
    Client client(app, workDir->path());
    QVERIFY(client.start());
    const QString login = waitForWindow(client.pid(), QStringLiteral("^cloudrir$"));
    QVERIFY(!login.isEmpty());
    // The user closes the login page without signing in.
    QVERIFY(runTool(QStringLiteral(WMCLOSE_BIN), {login}));
    const int requestsAtClose = sim.requests().size();
    QElapsedTimer timer;
    timer.start();
    QVERIFY(client.process.waitForFinished(15000));
    // The window waits 2 s before the end, and asks the service nothing more.
    QVERIFY2(timer.elapsed() >= 1500, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(sim.requests().size(), requestsAtClose);
    QCOMPARE(client.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.process.exitCode(), 0);
    // The rest of the construction still ran, and nobody was signed in.
    QVERIFY(client.log().contains(readyLine));
    QVERIFY(sim.requests(QStringLiteral("/api/user/GetInfo")).isEmpty());
}

void TestStartup::titleBarCloseEndsTheProcess()
{
    const QString app = appFolder();
    Client client(app, workDir->path());
    QVERIFY(client.start({fixtureToken}));
    QVERIFY(client.waitForLog(readyLine));
    // A second start wakes the hidden window.
    Client second(app, workDir->path());
    QVERIFY(second.start());
    QVERIFY(second.process.waitForFinished(5000));
    const QString window = waitForWindow(client.pid(), QStringLiteral("^云手机$"));
    QVERIFY(!window.isEmpty());
    QTest::qWait(500);
    QProcess geometry;
    geometry.start(QStringLiteral("xdotool"),
                   {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    QVERIFY(geometry.waitForFinished(5000));
    const QString shell = QString::fromLatin1(geometry.readAllStandardOutput());
    const int width = QRegularExpression(QStringLiteral("WIDTH=(\\d+)")).match(shell).captured(1).toInt();
    const int height = QRegularExpression(QStringLiteral("HEIGHT=(\\d+)")).match(shell).captured(1).toInt();
    QVERIFY(width > 100);
    // The client as run.sh starts it: the real form with the fixture's rows
    // (they come with the first poll), taken from the display.
    QTest::qWait(5000);
    const QString x = QRegularExpression(QStringLiteral("\\bX=(\\d+)")).match(shell).captured(1);
    const QString y = QRegularExpression(QStringLiteral("\\bY=(\\d+)")).match(shell).captured(1);
    if (!QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        QVERIFY(runTool(QStringLiteral("ffmpeg"),
                        {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                         QStringLiteral("-f"), QStringLiteral("x11grab"), QStringLiteral("-video_size"),
                         QStringLiteral("%1x%2").arg(width).arg(height), QStringLiteral("-i"),
                         QStringLiteral("%1+%2,%3").arg(qEnvironmentVariable("DISPLAY"), x, y),
                         QStringLiteral("-frames:v"), QStringLiteral("1"),
                         QStringLiteral("signed-in-window.png")}));
    // The close button sits at the right end of the title bar; nothing may cover it.
    QVERIFY(runTool(QStringLiteral("xdotool"), {QStringLiteral("windowraise"), window}));
    QVERIFY(runTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                                window, QString::number(width - 15), QStringLiteral("20")}));
    QTest::qWait(200);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(runTool(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")}));
    QVERIFY(client.process.waitForFinished(15000));
    QCOMPARE(client.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.process.exitCode(), 0);
    // The destructor waits 1 s, then ends the process.
    QVERIFY2(timer.elapsed() >= 900 && timer.elapsed() < 6000, qPrintable(QString::number(timer.elapsed())));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
