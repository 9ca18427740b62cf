// A probe that saves large clipboard histories in a loop is killed with
// SIGKILL at random moments; after every kill "clipdata.dat" must read back
// whole and equal one of the histories written (entries k..k-15 of the
// probe's sequence, newest first).
#include "control/clipboard/ClipHistoryFile.h"
#include "tests/probes/ClipProbeText.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

class TestClipKill : public QObject {
    Q_OBJECT

private slots:
    void killedWhileSaving();
};

void TestClipKill::killedWhileSaving()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(ClipHistoryFile::fileName());
    QRandomGenerator random(20);
    int lastNewest = -1;
    int progressed = 0;
    for (int round = 0; round < 30; ++round) {
        QProcess probe;
        probe.setWorkingDirectory(dir.path());
        probe.start(QStringLiteral(CLIPSAVEPROBE_BIN), QStringList());
        QVERIFY(probe.waitForStarted());
        QVERIFY(probe.waitForReadyRead(20000));
        QTest::qWait(40 + int(random.bounded(260)));
        QCOMPARE(probe.state(), QProcess::Running);
        probe.kill();
        QVERIFY(probe.waitForFinished());
        QCOMPARE(probe.exitStatus(), QProcess::CrashExit);

        if (!QFile::exists(path)) {
            // Only before the first save ever finished.
            QCOMPARE(lastNewest, -1);
            continue;
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        bool whole = false;
        const QList<ClipData> history = ClipHistoryFile::decode(file.readAll(), &whole);
        QVERIFY2(whole, qPrintable(QStringLiteral("round %1: the file does not read whole").arg(round)));
        QVERIFY(!history.isEmpty());
        const int newest = clipProbeIndex(history.first().text);
        QVERIFY(newest >= 0);
        QCOMPARE(history.size(), qMin(newest + 1, 16));
        for (int i = 0; i < history.size(); ++i) {
            QCOMPARE(clipProbeIndex(history.at(i).text), newest - i);
            QVERIFY(!history.at(i).locked);
        }
        QVERIFY(newest >= lastNewest);
        if (newest > lastNewest)
            ++progressed;
        lastNewest = newest;
    }
    // The kills fell while the probe was saving, not only before it began.
    QVERIFY2(progressed >= 10, qPrintable(QString::number(progressed)));
}

QTEST_GUILESS_MAIN(TestClipKill)
#include "tst_clipkill.moc"
