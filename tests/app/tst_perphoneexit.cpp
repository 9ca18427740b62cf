// The client as a program, started with a token like run.sh does, with three
// per-phone control windows open (a test build that opens them itself): the
// main window's close closes every one of them, and the process ends with
// status 0. Runs on its own display; the client has its own working folder.
#include "simcloud/client/SimCloud.h"
#include "simcloud/client/WaitFor.h"
#include "tests/support/OwnDisplay.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

const QString fixtureToken = QStringLiteral("tok-demo-fixture");

QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The shown window of a process with exactly that title; xdotool's own name
// match also takes the per-phone windows here, so each name is compared.
QString visibleWindow(qint64 pid, const QString& title)
{
    const QStringList ids =
        output(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                QString::number(pid), QStringLiteral("--name"), QStringLiteral(".")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& id : ids)
        if (output(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id}) == title)
            return id;
    return QString();
}

} // namespace

class TestPerPhoneExit : public QObject {
    Q_OBJECT
private slots:
    void mainWindowCloseEndsTheProgram();
};

void TestPerPhoneExit::mainWindowCloseEndsTheProgram()
{
    SimCloud sim(QStringLiteral("perphone9"));
    QVERIFY(sim.start());
    QTemporaryDir appDir;
    QTemporaryDir workDir;
    QVERIFY(appDir.isValid() && workDir.isValid());
    // Named as the client, so that its program-file check passes.
    const QString program = appDir.filePath(QStringLiteral("cloudrir"));
    QVERIFY(QFile::copy(QStringLiteral(PERPHONERIR_BIN), program));
    const QString log = QDir(workDir.path()).filePath(QStringLiteral("log_cloud.txt"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(workDir.path()).filePath(QStringLiteral(".data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), QDir(workDir.path()).filePath(QStringLiteral(".cache")));
    QProcess client;
    client.setProcessEnvironment(env);
    client.setWorkingDirectory(workDir.path());
    // The one-instance lock is this test's own (a private copy in its
    // namespace, or the "fixedports" ctest lock), so a client that ends
    // before its windows open has failed.
    client.start(program, {fixtureToken});
    QVERIFY(client.waitForStarted(5000));
    const bool opened = waitFor(
        [&] {
            return client.state() != QProcess::Running ||
                   readFile(log).contains(QLatin1String("perphone windows open:"));
        },
        60000);
    if (client.state() != QProcess::Running) {
        std::fprintf(stderr, "%s\n%s\n", client.readAllStandardError().right(4000).constData(),
                     qPrintable(readFile(log).right(4000)));
        QFAIL(qPrintable(
            client.exitStatus() == QProcess::CrashExit
                ? QStringLiteral("the client crashed at start-up")
                : QStringLiteral("the client ended at start-up with status %1").arg(client.exitCode())));
    }
    if (!opened)
        client.kill();
    QVERIFY2(opened, qPrintable(readFile(log).right(2000)));
    QVERIFY2(readFile(log).contains(QLatin1String("perphone windows open: 3, shown: 3")),
             qPrintable(readFile(log).right(2000)));

    // A second start wakes the hidden main window, which is then closed as a window manager would.
    QProcess second;
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(workDir.path());
    second.start(program, QStringList());
    QVERIFY(second.waitForFinished(5000));
    QString mainWindow;
    QVERIFY(waitFor(
        [&] { return !(mainWindow = visibleWindow(client.processId(), QStringLiteral("云手机"))).isEmpty(); },
        20000));
    QTest::qWait(500);
    QProcess close;
    close.start(QStringLiteral(WMCLOSE_BIN), {mainWindow});
    QVERIFY(close.waitForFinished(5000));
    QCOMPARE(close.exitCode(), 0);

    const bool ended = client.waitForFinished(15000);
    if (!ended) {
        client.kill();
        std::fprintf(stderr, "%s\n", qPrintable(readFile(log).right(4000)));
    }
    QVERIFY(ended);
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), 0);
    QVERIFY2(readFile(log).contains(QLatin1String("control windows shown at the end: 0")),
             qPrintable(readFile(log).right(2000)));
    sim.stop();
}

CLOUD_TEST_MAIN_OWN_DISPLAY(TestPerPhoneExit)
#include "tst_perphoneexit.moc"
