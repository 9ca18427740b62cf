// Deployment settings (deploy.ini beside the program, environment first) and
// the GBK codec.
#include "foundation/SharedConstants.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

class TestSharedConstants : public QObject {
    Q_OBJECT
private slots:
    void deploymentSettings_data();
    void deploymentSettings();
    void gbkCodecRoundTrips();
};

// Environment entries are written NAME=value. The expected list follows the order in which the
// probe prints: cloud API, token service, map key, map service, tutorial page, official site.
void TestSharedConstants::deploymentSettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("nothing set: loopback stand-in")
        << QByteArray() << QStringList()
        << QStringList{"http://127.0.0.1:18480",
                       "http://127.0.0.1:18480",
                       "",
                       "http://127.0.0.1:18480",
                       "http://127.0.0.1:18480/static/adb-tutorial.html",
                       "http://127.0.0.1:18480/"};
    // The slash at the end is dropped for the service base URLs, to which paths get added, but
    // kept for the tutorial and site addresses, which are whole pages.
    QTest::newRow("deploy.ini, trailing slash dropped")
        << QByteArray(
               "cloudApiBaseUrl=https://api.example.test/\ntokenServiceBaseUrl=https://id.example.test\n"
               "mapApiKey=k-123\nmapServiceBaseUrl=https://maps.example.test/\n"
               "adbTutorialUrl=https://docs.example.test/adb/\nofficialSiteUrl=https://www.example.test/\n")
        << QStringList()
        << QStringList{
               "https://api.example.test",  "https://id.example.test",        "k-123",
               "https://maps.example.test", "https://docs.example.test/adb/", "https://www.example.test/"};
    // The token service is set in neither place, so it falls back to the loopback address and does
    // not follow the cloud API's setting.
    QTest::newRow("environment wins over deploy.ini")
        << QByteArray(
               "cloudApiBaseUrl=https://api.example.test\nmapApiKey=k-123\nadbTutorialUrl=https://a.test/\n"
               "officialSiteUrl=https://www.example.test/\n")
        << QStringList{"CLOUD_API_BASE_URL=http://127.0.0.1:9", "MAP_API_KEY=k-env",
                       "MAP_SERVICE_BASE_URL=http://127.0.0.1:7", "ADB_TUTORIAL_URL=http://b.test/t",
                       "OFFICIAL_SITE_URL=http://site.test/"}
        << QStringList{"http://127.0.0.1:9", "http://127.0.0.1:18480", "k-env",
                       "http://127.0.0.1:7", "http://b.test/t",        "http://site.test/"};
}

void TestSharedConstants::deploymentSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, environment);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    const QString probe = dir.filePath(QStringLiteral("deployprobe"));
    // deploy.ini is looked up beside the executable, so each row runs its own copy of the probe in
    // a new folder.
    QVERIFY(QFile::copy(QStringLiteral(DEPLOYPROBE_BIN), probe));
    QVERIFY(QFile::setPermissions(probe, QFile::ReadOwner | QFile::ExeOwner));
    if (!ini.isEmpty()) {
        QFile file(dir.filePath(QStringLiteral("deploy.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The block closes the file, and so flushes it, before the probe starts.
        file.write("[General]\n" + ini);
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Values from the shell that runs the tests would win over deploy.ini, so all six names are
    // removed before the row's own are added.
    for (const char* name : {"CLOUD_API_BASE_URL", "TOKEN_SERVICE_BASE_URL", "MAP_API_KEY",
                             "MAP_SERVICE_BASE_URL", "ADB_TUTORIAL_URL", "OFFICIAL_SITE_URL"})
        env.remove(QLatin1String(name));
    for (const QString& entry : environment)
        env.insert(entry.section('=', 0, 0), entry.section('=', 1));
    process.setProcessEnvironment(env);
    process.start(probe, QStringList());
    QVERIFY(process.waitForFinished(5000));
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n');
    // The output ends with more than the six lines after splitting if the last has a line break,
    // so the rest is cut off.
    QCOMPARE(lines.mid(0, 6), expected);
}

void TestSharedConstants::gbkCodecRoundTrips()
{
    QVERIFY(gbkCodec());
    const QByteArray bytes = gbkCodec()->fromUnicode(QStringLiteral("提示"));
    // GBK takes two bytes for each of these characters, four in all, so a UTF-8 result of six
    // bytes would fail.
    QCOMPARE(bytes, QByteArray("\xcc\xe1\xca\xbe"));
    QCOMPARE(gbkCodec()->toUnicode(bytes), QStringLiteral("提示"));
}

QTEST_GUILESS_MAIN(TestSharedConstants)
#include "tst_sharedconstants.moc"
