// The process list and the forced end of this user's processes by program
// file name: exact names only, the caller never counts, several processes of
// one name all end, and a name nobody runs ends at once.
#include "platform/ProcessList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestProcessList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void findsExactNamesOnly_data();
    void findsExactNamesOnly();
    void callerIsLeftOut();
    void killEndsEveryProcessOfTheName();
    void killOfAnAbsentNameReturnsAtOnce();

private:
    // Starts a process running a copy of "sleep" named name.
    std::unique_ptr<QProcess> startCopy(const QString& name);

    QTemporaryDir dir;
    // Unique on this machine: other tests may run at the same time.
    QString name;
};

void TestProcessList::initTestCase()
{
    QVERIFY(dir.isValid());
    name = QStringLiteral("plprobe投屏-%1").arg(QCoreApplication::applicationPid());
}

std::unique_ptr<QProcess> TestProcessList::startCopy(const QString& copyName)
{
    const QString path = QDir(dir.path()).filePath(copyName);
    if (!QFile::exists(path))
        QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), path);
    auto process = std::make_unique<QProcess>();
    process->start(path, {QStringLiteral("60")});
    return process->waitForStarted(5000) ? std::move(process) : nullptr;
}

void TestProcessList::findsExactNamesOnly_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("running");
    QTest::newRow("exact") << name << true;
    QTest::newRow("prefix") << name.chopped(1) << false;
    QTest::newRow("longer") << name + QLatin1Char('x') << false;
    QTest::newRow("other case") << name.toUpper() << false;
    QTest::newRow("empty") << QString() << false;
}

void TestProcessList::findsExactNamesOnly()
{
    QFETCH(QString, asked);
    QFETCH(bool, running);
    auto process = startCopy(name);
    QVERIFY(process);
    QCOMPARE(platform::isProgramRunning(asked), running);
    QCOMPARE(platform::processesRunning(asked).contains(process->processId()), running);
    process->kill();
    QVERIFY(process->waitForFinished(5000));
    QVERIFY(!platform::isProgramRunning(name));
}

void TestProcessList::callerIsLeftOut()
{
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QVERIFY(!platform::processesRunning(own).contains(QCoreApplication::applicationPid()));
    // Killing its own name leaves the caller alive.
    QVERIFY(platform::killProgram(own, 1000));
}

void TestProcessList::killEndsEveryProcessOfTheName()
{
    auto first = startCopy(name);
    auto second = startCopy(name);
    const QString bystanderName = name + QStringLiteral("-other");
    auto bystander = startCopy(bystanderName);
    QVERIFY(first && second && bystander);
    QCOMPARE(platform::processesRunning(name).size(), 2);

    QElapsedTimer timer;
    timer.start();
    QVERIFY(platform::killProgram(name));
    QVERIFY(timer.elapsed() < 5000);
    QVERIFY(!platform::isProgramRunning(name));
    QVERIFY(first->waitForFinished(5000) && second->waitForFinished(5000));
    QCOMPARE(first->exitStatus(), QProcess::CrashExit);
    QCOMPARE(second->exitStatus(), QProcess::CrashExit);
    QCOMPARE(bystander->state(), QProcess::Running);
    QVERIFY(platform::isProgramRunning(bystanderName));
    bystander->kill();
    bystander->waitForFinished(5000);
}

void TestProcessList::killOfAnAbsentNameReturnsAtOnce()
{
    QElapsedTimer timer;
    timer.start();
    QVERIFY(platform::killProgram(name + QStringLiteral("-nobody")));
    QVERIFY(timer.elapsed() < 1000);
}

QTEST_GUILESS_MAIN(TestProcessList)
#include "tst_processlist.moc"
