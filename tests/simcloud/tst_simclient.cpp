// A simcloud started through the shared client ends with the process that
// started it, however that process ends.
#include "simcloud/client/WaitFor.h"
#include "tests/support/ProcessWatch.h"

#include <QProcess>
#include <QtTest>

class TestSimClient : public QObject {
    Q_OBJECT

private slots:
    void simcloudEndsWithItsStarter_data();
    void simcloudEndsWithItsStarter();
};

void TestSimClient::simcloudEndsWithItsStarter_data()
{
    QTest::addColumn<QString>("signal");
    QTest::newRow("terminated") << "TERM";
    QTest::newRow("interrupted") << "INT";
    QTest::newRow("killed") << "KILL";
}

void TestSimClient::simcloudEndsWithItsStarter()
{
    QFETCH(QString, signal);
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QStringLiteral(SIMCLIENTPROBE_BIN), QStringList());
    QVERIFY(probe.waitForStarted(5000));
    QVERIFY(waitFor([&] { return probe.canReadLine() || probe.waitForReadyRead(50); }, 20000));
    const qint64 simcloud = probe.readLine().trimmed().toLongLong();
    QVERIFY(simcloud > 0);
    QVERIFY(!processwatch::gone(simcloud));

    QVERIFY(processwatch::signal(probe.processId(), signal));
    QVERIFY(probe.waitForFinished(10000));
    QVERIFY2(waitFor([&] { return processwatch::gone(simcloud); }, 10000), "simcloud outlived its starter");
}

QTEST_GUILESS_MAIN(TestSimClient)

#include "tst_simclient.moc"
