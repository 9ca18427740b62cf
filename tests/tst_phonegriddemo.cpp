// phonegrid-demo with 16 tiles from a simcloud it starts itself: every tile
// draws live pictures, and the window is saved as phonegrid-demo-16.png in
// the test's run folder for a person to look at.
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
    void refusesRemoteBaseUrl();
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

void TestPhoneGridDemo::refusesRemoteBaseUrl()
{
    QProcess demo;
    demo.start(QStringLiteral(PHONEGRID_DEMO_BIN),
               {QStringLiteral("4"), QStringLiteral("--base-url"), QStringLiteral("http://192.0.2.1:18480")});
    QVERIFY(demo.waitForFinished(10000));
    QCOMPARE(demo.exitCode(), 1);
    QVERIFY(demo.readAllStandardError().contains("127.0.0.1"));
}

QTEST_GUILESS_MAIN(TestPhoneGridDemo)

#include "tst_phonegriddemo.moc"
