// phonegrid-demo with 16 tiles from a simcloud it starts itself: every tile
// draws live pictures, and the window is saved as phonegrid-demo-16.png in
// the test's run folder for a person to look at; the simcloud it starts ends
// with it, also when it is terminated or interrupted; and the same grid fed by
// the device list, the registry and the poll, with the list beside it.
#include "simcloud/client/WaitFor.h"
#include "tests/support/ProcessWatch.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestPhoneGridDemo : public QObject {
    Q_OBJECT

private slots:
    void sixteenLiveTiles();
    void registryRowsBesideLiveTiles();
    void refusesRemoteBaseUrl();
    void simcloudEndsWithTheDemo_data();
    void simcloudEndsWithTheDemo();
};

void TestPhoneGridDemo::sixteenLiveTiles()
{
    const QString shot = QDir::current().absoluteFilePath(QStringLiteral("phonegrid-demo-16.png"));
    QFile::remove(shot);
    QTemporaryDir workDir;
    QVERIFY(workDir.isValid());
    QProcess demo;
    demo.setWorkingDirectory(workDir.path());
    demo.setProcessChannelMode(QProcess::SeparateChannels);
    demo.start(QStringLiteral(PHONEGRID_DEMO_BIN),
               {QStringLiteral("16"), QStringLiteral("--scale"), QStringLiteral("80"),
                QStringLiteral("--size"), QStringLiteral("1500x900"), QStringLiteral("--screenshot"), shot,
                QStringLiteral("--after"), QStringLiteral("2")});
    QVERIFY(demo.waitForStarted(5000));
    QVERIFY(demo.waitForFinished(90000));
    const QByteArray out = demo.readAllStandardOutput().trimmed();
    const QJsonObject result = QJsonDocument::fromJson(out.split('\n').last()).object();
    QVERIFY2(!result.isEmpty(), out.constData());
    QCOMPARE(result.value("tiles").toInt(), 16);
    QCOMPARE(result.value("live").toInt(), 16);
    QCOMPARE(demo.exitCode(), 0);
    QCOMPARE(result.value("screenshot").toString(), shot);
    const QImage image(shot);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() >= 1500);
    qInfo("screenshot of 16 live tiles: %s", qPrintable(shot));
    // The demo's simcloud went with it; the folder holds the streaming library's log.
    QVERIFY(QFileInfo::exists(workDir.filePath(QStringLiteral("swlog"))));
}

// The client's own way to a tile: the poll lists simcloud's devices beside the
// grid, the demo checks four rows, the registry starts their tiles.
void TestPhoneGridDemo::registryRowsBesideLiveTiles()
{
    const QString shot = QDir::current().absoluteFilePath(QStringLiteral("phonegrid-demo-registry.png"));
    QFile::remove(shot);
    QTemporaryDir workDir;
    QVERIFY(workDir.isValid());
    QProcess demo;
    demo.setWorkingDirectory(workDir.path());
    demo.setProcessChannelMode(QProcess::SeparateChannels);
    demo.start(QStringLiteral(PHONEGRID_DEMO_BIN),
               {QStringLiteral("4"), QStringLiteral("--registry"), QStringLiteral("--size"),
                QStringLiteral("1400x800"), QStringLiteral("--screenshot"), shot});
    QVERIFY(demo.waitForStarted(5000));
    QVERIFY(demo.waitForFinished(90000));
    const QByteArray out = demo.readAllStandardOutput().trimmed();
    const QJsonObject result = QJsonDocument::fromJson(out.split('\n').last()).object();
    QVERIFY2(!result.isEmpty(), out.constData());
    QCOMPARE(result.value("tiles").toInt(), 4);
    QCOMPARE(result.value("live").toInt(), 4);
    QCOMPARE(demo.exitCode(), 0);
    const QImage image(shot);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() >= 1400);
    qInfo("screenshot of the device list beside 4 live tiles: %s", qPrintable(shot));
}

void TestPhoneGridDemo::refusesRemoteBaseUrl()
{
    QProcess demo;
    demo.start(QStringLiteral(PHONEGRID_DEMO_BIN),
               {QStringLiteral("4"), QStringLiteral("--base-url"), QStringLiteral("http://192.0.2.1:18480")});
    QVERIFY(demo.waitForFinished(10000));
    QCOMPARE(demo.exitCode(), 1);
    QVERIFY(demo.readAllStandardError().contains("127.0.0.1"));
}

void TestPhoneGridDemo::simcloudEndsWithTheDemo_data()
{
    QTest::addColumn<QString>("signal");
    QTest::newRow("terminated") << "TERM";
    QTest::newRow("interrupted") << "INT";
}

void TestPhoneGridDemo::simcloudEndsWithTheDemo()
{
    QFETCH(QString, signal);
    QTemporaryDir workDir;
    QVERIFY(workDir.isValid());
    QProcess demo;
    demo.setWorkingDirectory(workDir.path());
    demo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    demo.start(QStringLiteral(PHONEGRID_DEMO_BIN), {QStringLiteral("2"), QStringLiteral("--still")});
    QVERIFY(demo.waitForStarted(5000));
    QList<qint64> children;
    QVERIFY(waitFor(
        [&] {
            children = processwatch::children(demo.processId());
            return !children.isEmpty();
        },
        20000));
    // Up and serving before the demo goes: the demo has asked it for its phones.
    QTest::qWait(1500);
    const qint64 simcloud = children.first();
    QVERIFY(!processwatch::gone(simcloud));

    QVERIFY(processwatch::signal(demo.processId(), signal));
    QVERIFY(demo.waitForFinished(10000));
    QVERIFY2(waitFor([&] { return processwatch::gone(simcloud); }, 10000), "simcloud outlived the demo");
}

QTEST_GUILESS_MAIN(TestPhoneGridDemo)

#include "tst_phonegriddemo.moc"
