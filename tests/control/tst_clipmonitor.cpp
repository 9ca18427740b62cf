// The clipboard monitor on the real X11 clipboard of the test's display: a
// probe process owns the clipboard as another program would. The first poll
// takes the current text, a copy is recorded within a poll or two, an empty
// or image-only clipboard and a secret-marked text change nothing, and the
// log holds the copied texts' lengths, never the texts.
#include "control/clipboard/ClipMonitor.h"
#include "foundation/LogHandler.h"
#include "simcloud/client/WaitFor.h"
#include "tests/support/OwnDisplay.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QStringList textsOf(const QList<ClipData>& list)
{
    QStringList texts;
    for (const ClipData& e : list)
        texts.append(e.text);
    return texts;
}

} // namespace

class TestClipMonitor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void firstPollTakesCurrentText();
    void copyIsRecordedWithinAPollOrTwo();
    void emptyOrImageOnlyChangesNothing_data();
    void emptyOrImageOnlyChangesNothing();
    void secretTextIsNotRecorded();
    void copyingAnOlderTextAgainKeepsItsPlace();
    void deletedTextComesBackOnlyAfterAnother();
    void logHoldsNoCopiedText();

private:
    // Starts a clipboard owner (and ends the previous one).
    bool own(const QStringList& args);
    void disown();
    QStringList history() const { return textsOf(ClipMonitor::instance()->getList()); }

    QTemporaryDir dir;
    std::unique_ptr<QProcess> owner;
    QStringList copied;
};

bool TestClipMonitor::own(const QStringList& args)
{
    disown();
    owner = std::make_unique<QProcess>();
    owner->start(QStringLiteral(CLIPOWNER_BIN), args);
    if (!owner->waitForStarted() || !owner->waitForReadyRead(10000))
        return false;
    if (args.size() > 1)
        copied.append(args.at(1));
    return owner->readAll().startsWith("ready");
}

void TestClipMonitor::disown()
{
    if (!owner)
        return;
    owner->kill();
    owner->waitForFinished();
    owner.reset();
}

void TestClipMonitor::initTestCase()
{
    QVERIFY(dir.isValid());
    QDir::setCurrent(dir.path());
    qInstallMessageHandler(logMessageHandler);
    QVERIFY(own({"text", "first-Zq81!pw"}));
    ClipMonitor* monitor = ClipMonitor::instance();
    QVERIFY(history().isEmpty());
    monitor->start();
}

void TestClipMonitor::cleanupTestCase()
{
    disown();
    ClipMonitor::instance()->requestInterruption();
    ClipMonitor::instance()->wait();
    qInstallMessageHandler(nullptr);
}

void TestClipMonitor::firstPollTakesCurrentText()
{
    QVERIFY(waitFor([&] { return history() == QStringList{"first-Zq81!pw"}; }, 3000));
}

void TestClipMonitor::copyIsRecordedWithinAPollOrTwo()
{
    QVERIFY(own({"text", "second line\nwith 中文"}));
    QElapsedTimer seen;
    seen.start();
    QVERIFY(waitFor([&] { return history().value(0) == QStringLiteral("second line\nwith 中文"); }, 5000));
    // Two intervals, and slack for a machine loaded by parallel tests.
    QVERIFY2(seen.elapsed() < 2000, qPrintable(QString::number(seen.elapsed())));
    QCOMPARE(history(), QStringList({"second line\nwith 中文", "first-Zq81!pw"}));
}

void TestClipMonitor::emptyOrImageOnlyChangesNothing_data()
{
    QTest::addColumn<QStringList>("ownerArgs");
    QTest::newRow("empty clipboard") << QStringList();
    QTest::newRow("image only") << QStringList{"image"};
}

void TestClipMonitor::emptyOrImageOnlyChangesNothing()
{
    QFETCH(QStringList, ownerArgs);
    const QStringList before = history();
    if (ownerArgs.isEmpty())
        disown();
    else
        QVERIFY(own(ownerArgs));
    QSignalSpy spy(ClipMonitor::instance(), &ClipMonitor::listUpdated);
    QTest::qWait(1200);
    QCOMPARE(spy.size(), 0);
    QCOMPARE(history(), before);
}

void TestClipMonitor::secretTextIsNotRecorded()
{
    const QStringList before = history();
    QVERIFY(own({"secret", "s3cr3t-Pass-9"}));
    QSignalSpy spy(ClipMonitor::instance(), &ClipMonitor::listUpdated);
    QTest::qWait(1200);
    QCOMPARE(spy.size(), 0);
    QCOMPARE(history(), before);
    QFile file(QStringLiteral("clipdata.dat"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains(QStringLiteral("s3cr3t").toUtf8()));
}

void TestClipMonitor::copyingAnOlderTextAgainKeepsItsPlace()
{
    QSignalSpy spy(ClipMonitor::instance(), &ClipMonitor::listUpdated);
    QVERIFY(own({"text", "first-Zq81!pw"}));
    QVERIFY(spy.wait(3000));
    QCOMPARE(textsOf(spy.last().at(0).value<QList<ClipData>>()),
             QStringList({"second line\nwith 中文", "first-Zq81!pw"}));
}

void TestClipMonitor::deletedTextComesBackOnlyAfterAnother()
{
    // The clipboard still holds the first text; deleting its entry does not bring it back.
    ClipMonitor::instance()->deleteItem(QStringLiteral("first-Zq81!pw"));
    QTest::qWait(1000);
    QVERIFY(!history().contains(QStringLiteral("first-Zq81!pw")));
    QVERIFY(own({"text", "other-Kk2"}));
    QVERIFY(waitFor([&] { return history().value(0) == QStringLiteral("other-Kk2"); }, 5000));
    QVERIFY(own({"text", "first-Zq81!pw"}));
    QVERIFY(waitFor([&] { return history().value(0) == QStringLiteral("first-Zq81!pw"); }, 5000));
}

void TestClipMonitor::logHoldsNoCopiedText()
{
    QFile log(logFileName);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    QVERIFY2(text.contains(QStringLiteral("ClipMonitor::run() textChanged:")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("13"))); // the first text's length
    for (const char* secret : {"Zq81", "second line", "中文", "s3cr3t", "other-Kk2"})
        QVERIFY2(!text.contains(QString::fromUtf8(secret)), secret);
}

CLOUD_TEST_MAIN_OWN_DISPLAY(TestClipMonitor)
#include "tst_clipmonitor.moc"
