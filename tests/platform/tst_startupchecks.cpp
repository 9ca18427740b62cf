// The start-up pieces in process: the program-file check, the log entries and
// their masking, the dump's time stamp and the single-instance marker.
#include "foundation/LogHandler.h"
#include "foundation/ProgramFiles.h"
#include "foundation/SessionGlobals.h"
#include "foundation/SessionToken.h"
#include "platform/CrashHandler.h"
#include "platform/SingleInstance.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>
#include <QtTest>

#include <cstdio>
#include <thread>
#include <vector>

Q_DECLARE_METATYPE(ProgramFilesCheck::Verdict)
Q_DECLARE_METATYPE(QtMsgType)

class TestStartupChecks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void programFiles_data();
    void programFiles();
    void programFilesMessages();
    void levelNames_data();
    void levelNames();
    void entriesAsLogged();
    void entryLineEnds_data();
    void entryLineEnds();
    void entriesFromManyThreadsStayWhole();
    void tokensAreMasked_data();
    void tokensAreMasked();
    void everyHeldTokenIsMasked();
    void longEntriesAreCut();
    void dumpTimeStamp_data();
    void dumpTimeStamp();
    void secondMarkerIsRefused();
    void markerIgnoresEnvironment_data();
    void markerIgnoresEnvironment();
    void deadOwnerLetsGo();

private:
    QString readLog() const;

    QTemporaryDir workDir;
};

void TestStartupChecks::initTestCase()
{
    QVERIFY(workDir.isValid());
    QVERIFY(QDir::setCurrent(workDir.path()));
}

void TestStartupChecks::init()
{
    resetLogFile();
    sessionToken.set(QString());
}

void TestStartupChecks::cleanup()
{
    qInstallMessageHandler(nullptr);
}

QString TestStartupChecks::readLog() const
{
    QFile file(logFileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void TestStartupChecks::programFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<ProgramFilesCheck::Verdict>("verdict");
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("sibling");

    const QString app = QStringLiteral("/opt/app/");
    QTest::newRow("no sibling") << app + "cloudrir" << QStringList{".", "..", "cloudrir", "deploy.ini"}
                                << ProgramFilesCheck::Ok << "cloudrir"
                                << "";
    QTest::newRow("any name ending in rir")
        << app + "myrir" << QStringList{"myrir"} << ProgramFilesCheck::Ok << "myrir"
        << "";
    QTest::newRow("one sibling") << app + "cloudrir" << QStringList{"cloudrir", "Kiv投屏"}
                                 << ProgramFilesCheck::Ok << "cloudrir"
                                 << "Kiv投屏";
    QTest::newRow("renamed") << app + "cloudrir2" << QStringList{"cloudrir2"}
                             << ProgramFilesCheck::RenamedProgram << ""
                             << "";
    QTest::newRow("other letter case")
        << app + "cloudRIR" << QStringList{"cloudRIR"} << ProgramFilesCheck::RenamedProgram << ""
        << "";
    QTest::newRow("two siblings") << app + "cloudrir" << QStringList{"A投屏", "B投屏", "cloudrir"}
                                  << ProgramFilesCheck::SeveralSiblings << "cloudrir"
                                  << "B投屏";
    QTest::newRow("sibling text inside a name")
        << app + "cloudrir" << QStringList{"Kiv投屏.bak", "cloudrir"} << ProgramFilesCheck::Ok << "cloudrir"
        << "";
}

void TestStartupChecks::programFiles()
{
    QFETCH(QString, path);
    QFETCH(QStringList, entries);
    QFETCH(ProgramFilesCheck::Verdict, verdict);
    QFETCH(QString, own);
    QFETCH(QString, sibling);
    const ProgramFilesCheck check = examineProgramFiles(path, entries);
    QCOMPARE(check.verdict, verdict);
    QCOMPARE(check.ownName, own);
    if (verdict == ProgramFilesCheck::Ok)
        QCOMPARE(check.siblingName, sibling);
}

void TestStartupChecks::programFilesMessages()
{
    QCOMPARE(programFilesMessage(ProgramFilesCheck::RenamedProgram), QStringLiteral("请勿修改程序文件名！"));
    QCOMPARE(programFilesMessage(ProgramFilesCheck::SeveralSiblings), QStringLiteral("请勿修改程序文件！"));
    QVERIFY(programFilesMessage(ProgramFilesCheck::Ok).isEmpty());
}

void TestStartupChecks::levelNames_data()
{
    QTest::addColumn<QtMsgType>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("debug") << QtDebugMsg << "Debug";
    QTest::newRow("warning") << QtWarningMsg << "";
    QTest::newRow("critical") << QtCriticalMsg << "Critical";
    QTest::newRow("system") << QtSystemMsg << "Critical";
    QTest::newRow("fatal") << QtFatalMsg << "Fatal";
    QTest::newRow("info") << QtInfoMsg << "Info";
    QTest::newRow("beyond info") << static_cast<QtMsgType>(QtInfoMsg + 1) << "Info";
}

void TestStartupChecks::levelNames()
{
    QFETCH(QtMsgType, type);
    QFETCH(QString, name);
    QCOMPARE(logLevelName(type), name);
}

void TestStartupChecks::entriesAsLogged()
{
    qInstallMessageHandler(logMessageHandler);
    qDebug().noquote().nospace() << "第一行" << '\n';
    qWarning("never written\n");
    qInfo().noquote().nospace() << "no line break, ";
    qCritical().noquote().nospace() << "critical" << '\n';
    qInstallMessageHandler(nullptr);

    const QString stamp = QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}");
    // One entry a line, each line ending with CR LF.
    const QRegularExpression layout(QStringLiteral("^%1 \\[Debug\\] 第一行\\r\\n"
                                                   "%1 \\[Info\\] no line break, \\r\\n"
                                                   "%1 \\[Critical\\] critical\\r\\n$")
                                        .arg(stamp));
    const QString log = readLog();
    QVERIFY2(layout.match(log).hasMatch(), qPrintable(log));

    // The time stamp is the local time of the entry.
    const QDateTime written = QDateTime::fromString(log.left(23), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    QVERIFY(qAbs(written.secsTo(QDateTime::currentDateTime())) < 60);
}

void TestStartupChecks::entryLineEnds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written"); // after "] "
    QTest::newRow("nothing") << "closeEvent"
                             << "closeEvent\r\n";
    QTest::newRow("LF") << "a\n"
                        << "a\r\n";
    QTest::newRow("CR LF") << "a\r\n"
                           << "a\r\n";
    QTest::newRow("two LF") << "a\n\n"
                            << "a\r\n";
    QTest::newRow("CR LF twice") << "a\r\n\r\n"
                                 << "a\r\n";
    QTest::newRow("lone CR at the end") << "a\r"
                                        << "a\r\n";
    QTest::newRow("empty") << ""
                           << "\r\n";
    QTest::newRow("only a line break") << "\n"
                                       << "\r\n";
    QTest::newRow("breaks inside kept, each one CR LF") << "a\nb\r\nc\n"
                                                        << "a\r\nb\r\nc\r\n";
    QTest::newRow("trailing space kept") << "Sandboxing disabled by user. "
                                         << "Sandboxing disabled by user. \r\n";
}

void TestStartupChecks::entryLineEnds()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    qInstallMessageHandler(logMessageHandler);
    qDebug().noquote().nospace() << text;
    qDebug().noquote().nospace() << "next";
    qInstallMessageHandler(nullptr);
    const QString log = readLog();
    // The entry, then the next one on a line of its own.
    const int first = log.indexOf(QLatin1String("] ")) + 2;
    const int second = log.indexOf(QLatin1String(" [Debug] next"));
    QVERIFY2(first >= 2 && second > 0, qPrintable(log));
    QCOMPARE(log.mid(first, second - 23 - first), written);
    QVERIFY2(log.endsWith(QLatin1String("] next\r\n")), qPrintable(log));
    QCOMPARE(log.count(QLatin1String("\r\n")), written.count(QLatin1String("\r\n")) + 1);
    QVERIFY(!log.contains(QLatin1String("\r\r")));
}

void TestStartupChecks::entriesFromManyThreadsStayWhole()
{
    qInstallMessageHandler(logMessageHandler);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i)
                qDebug().noquote().nospace()
                    << "thread " << t << " entry " << i << " " << QString(200, QLatin1Char('x')) << '\n';
        });
    for (std::thread& thread : threads)
        thread.join();
    qInstallMessageHandler(nullptr);

    const QStringList lines = readLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 400);
    const QRegularExpression entry(
        QStringLiteral("^[-\\d]{10} [:.\\d]{12} \\[Debug\\] thread \\d entry \\d+ x{200}$"));
    for (const QString& line : lines)
        QVERIFY2(entry.match(line).hasMatch(), qPrintable(line));
}

void TestStartupChecks::tokensAreMasked_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("logged");
    QTest::newRow("address with a token") << ""
                                          << "GET /api/refreshToken?token=abc&x=1 failed"
                                          << "GET /api/refreshToken?token=***&x=1 failed";
    QTest::newRow("form body") << ""
                               << "body token=tok-1-2"
                               << "body token=***";
    QTest::newRow("the session token itself") << "tok-demo-12345"
                                              << "page said tok-demo-12345."
                                              << "page said ***.";
    QTest::newRow("a short token is not hunted for") << "ab"
                                                     << "about"
                                                     << "about";
    QTest::newRow("nothing secret") << "tok-demo-12345"
                                    << "程序启动！"
                                    << "程序启动！";
}

void TestStartupChecks::tokensAreMasked()
{
    QFETCH(QString, token);
    QFETCH(QString, text);
    QFETCH(QString, logged);
    sessionToken.set(token);
    QCOMPARE(maskSecrets(text), logged);
}

void TestStartupChecks::longEntriesAreCut()
{
    // A reply text of megabytes does not go into the log whole.
    qInstallMessageHandler(logMessageHandler);
    qDebug().noquote().nospace() << "reply: " << QString(1000000, QLatin1Char('y')) << '\n';
    qInstallMessageHandler(nullptr);
    const QString log = readLog();
    QVERIFY2(log.size() < 70 * 1024, qPrintable(QString::number(log.size())));
    QVERIFY2(log.endsWith(QStringLiteral("y… (1000040 characters in all)\r\n")), qPrintable(log.right(60)));
    QCOMPARE(log.count(QLatin1String("\r\n")), 1);
}

void TestStartupChecks::everyHeldTokenIsMasked()
{
    // A reply that echoes the start token after a refresh replaced it.
    setSessionToken(QStringLiteral("tok-start-111111"));
    setSessionToken(QStringLiteral("tok-fresh-222222"));
    setSessionToken(QStringLiteral("tok-start-111111-longer"));
    QCOMPARE(sessionToken.get(), QStringLiteral("tok-start-111111-longer"));
    QCOMPARE(
        maskSecrets(QStringLiteral("old tok-start-111111, new tok-fresh-222222, tok-start-111111-longer")),
        QStringLiteral("old ***, new ***, ***"));
    qInstallMessageHandler(logMessageHandler);
    qDebug().noquote().nospace() << "echo: tok-start-111111" << '\n';
    qInstallMessageHandler(nullptr);
    QVERIFY2(!readLog().contains(QLatin1String("111111")), qPrintable(readLog()));
    setSessionToken(QString());
}

void TestStartupChecks::dumpTimeStamp_data()
{
    QTest::addColumn<qint64>("when");
    QTest::addColumn<int>("offset");
    QTest::newRow("epoch") << qint64(0) << 0;
    QTest::newRow("example from the field")
        << QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC).toSecsSinceEpoch() << 0;
    QTest::newRow("leap day") << QDateTime(QDate(2000, 2, 29), QTime(23, 59, 59), Qt::UTC).toSecsSinceEpoch()
                              << 0;
    QTest::newRow("east of UTC across new year")
        << QDateTime(QDate(2023, 12, 31), QTime(20, 30, 0), Qt::UTC).toSecsSinceEpoch() << 8 * 3600;
    QTest::newRow("west of UTC across a month")
        << QDateTime(QDate(2024, 3, 1), QTime(2, 0, 0), Qt::UTC).toSecsSinceEpoch() << -5 * 3600;
    QTest::newRow("no leap day in 2100")
        << QDateTime(QDate(2100, 3, 1), QTime(0, 0, 1), Qt::UTC).toSecsSinceEpoch() << 0;
    QTest::newRow("before the epoch")
        << QDateTime(QDate(1969, 12, 31), QTime(23, 0, 0), Qt::UTC).toSecsSinceEpoch() << 0;
    QTest::newRow("far ahead") << QDateTime(QDate(2999, 7, 15), QTime(6, 5, 4), Qt::UTC).toSecsSinceEpoch()
                               << 0;
}

void TestStartupChecks::dumpTimeStamp()
{
    QFETCH(qint64, when);
    QFETCH(int, offset);
    char stamp[15];
    platform::CrashHandler::formatTimeStamp(static_cast<std::time_t>(when), offset, stamp);
    const QString expected =
        QDateTime::fromSecsSinceEpoch(when, QTimeZone(offset)).toString("yyyyMMddhhmmss");
    QCOMPARE(QString::fromLatin1(stamp), expected);
}

void TestStartupChecks::secondMarkerIsRefused()
{
    const QString key = QUuid::createUuid().toString(QUuid::Id128).left(22);
    auto first = std::make_unique<platform::SingleInstance>(key);
    QVERIFY(first->create());
    platform::SingleInstance second(key);
    QVERIFY(!second.create());
    first.reset();
    QVERIFY(second.create());
    QFile::remove(second.lockFilePath());
}

void TestStartupChecks::markerIgnoresEnvironment_data()
{
    QTest::addColumn<QStringList>("variables");
    QTest::newRow("another runtime folder") << QStringList{"XDG_RUNTIME_DIR"};
    QTest::newRow("another temporary folder") << QStringList{"TMPDIR"};
    QTest::newRow("both") << QStringList{"XDG_RUNTIME_DIR", "TMPDIR"};
    QTest::newRow("both unset") << QStringList{"-XDG_RUNTIME_DIR", "-TMPDIR"};
}

// A start with other folders in its environment still meets the running one.
void TestStartupChecks::markerIgnoresEnvironment()
{
    QFETCH(QStringList, variables);
    const QString key = QUuid::createUuid().toString(QUuid::Id128).left(22);
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& v : variables) {
        if (v.startsWith('-'))
            env.remove(v.mid(1));
        else
            env.insert(v, elsewhere.path());
    }
    QProcess owner;
    owner.setProcessEnvironment(env);
    owner.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-marker"), key});
    QVERIFY(owner.waitForStarted());
    QVERIFY(owner.waitForReadyRead(5000));
    QCOMPARE(owner.readLine().trimmed(), QByteArray("holding"));

    platform::SingleInstance marker(key);
    QVERIFY2(!marker.create(), "a start with another environment took a second lock");
    owner.kill();
    QVERIFY(owner.waitForFinished());
    // The take-over after the owner's end still works.
    QVERIFY(marker.create());
    QVERIFY(QDir(elsewhere.path()).entryList(QDir::Files).isEmpty());
    QFile::remove(marker.lockFilePath());
}

void TestStartupChecks::deadOwnerLetsGo()
{
    // Another process holds the marker and is killed outright.
    const QString key = QUuid::createUuid().toString(QUuid::Id128).left(22);
    QProcess owner;
    owner.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-marker"), key});
    QVERIFY(owner.waitForStarted());
    QVERIFY(owner.waitForReadyRead(5000));
    QCOMPARE(owner.readLine().trimmed(), QByteArray("holding"));
    platform::SingleInstance marker(key);
    QVERIFY(!marker.create());
    owner.kill();
    QVERIFY(owner.waitForFinished());
    QVERIFY(marker.create());
    QFile::remove(marker.lockFilePath());
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--hold-marker") == 0) {
        platform::SingleInstance marker(QString::fromLatin1(argv[2]));
        if (!marker.create())
            return 1;
        std::printf("holding\n");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(60);
    }
    QCoreApplication app(argc, argv);
    TestStartupChecks test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startupchecks.moc"
