// The sign-in object's three group slots against simcloud, each run on a
// "set_cloud.ini" fixture: the service's groups and hot-keys into the file,
// the file's hot-keys to the service, and a failed download that must leave
// the file as it was.
#include "cloud/GroupSync.h"
#include "cloud/Login.h"
#include "foundation/GraphicsSetup.h"
#include "foundation/SessionGlobals.h"
#include "simcloud/client/SimCloud.h"
#include "tests/support/WebEngineTestMain.h"

#include <QApplication>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString fixtureToken = QStringLiteral("tok-demo-fixture");

QStringList logLines;

void captureMessages(QtMsgType, const QMessageLogContext&, const QString& text)
{
    logLines << text;
}

// A file as the main window leaves it: a renamed group with a key, one the
// service no longer knows, and a stray all-groups key.
const char* const fixtureIni = "[General]\n"
                               "maxGroupId=7\n"
                               "groupAllKey=Alt+0\n"
                               "lastPath=/tmp\n"
                               "\n"
                               "[groups]\n"
                               "1\\id=102\n"
                               "1\\name=old name\n"
                               "1\\key=Alt+2\n"
                               "2\\id=7\n"
                               "2\\name=gone\n"
                               "2\\key=Ctrl+7\n"
                               "size=2\n";

void writeFixture()
{
    QFile file(cloudSettingsFileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(fixtureIni);
}

QByteArray fileBytes()
{
    QFile file(cloudSettingsFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList readGroups()
{
    QSettings settings(cloudSettingsFileName, QSettings::IniFormat);
    QStringList out;
    const int size = settings.beginReadArray(QStringLiteral("groups"));
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        out << QStringLiteral("%1:%2:%3")
                   .arg(settings.value("id").toString(), settings.value("name").toString(),
                        settings.value("key").toString());
    }
    settings.endArray();
    return out;
}

} // namespace

class TestGroupSync : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void refreshThenDownload();
    void failedDownloadLeavesTheFile_data();
    void failedDownloadLeavesTheFile();
    void failedGroupListLeavesTheFile();
    void uploadSendsTheFilesKeys();
    void cleanupTestCase();

private:
    SimCloud sim;
    QTemporaryDir workDir;
    Login* login = nullptr;
};

void TestGroupSync::initTestCase()
{
    QVERIFY(workDir.isValid());
    QVERIFY(QDir::setCurrent(workDir.path()));
    QVERIFY(sim.start());
    login = new Login(nullptr);
}

void TestGroupSync::init()
{
    sim.clearRequests();
    sim.clearCanned();
    sessionToken.set(fixtureToken);
    writeFixture();
}

void TestGroupSync::refreshThenDownload()
{
    login->refreshGroupList();
    login->DownloadGroupKey();
    QCOMPARE(readGroups(), (QStringList{"102:测试组:Alt+2", "7::Ctrl+7", "101:工作室A:Ctrl+Shift+1"}));
    QSettings settings(cloudSettingsFileName, QSettings::IniFormat);
    QCOMPARE(settings.value("maxGroupId").toInt(), 102);
    QCOMPARE(settings.value("groupAllKey").toString(), QStringLiteral("Ctrl+Shift+0"));
    QCOMPARE(settings.value("lastPath").toString(), QStringLiteral("/tmp"));
    QCOMPARE(sim.requests(QStringLiteral("/api/user/GetConfig")).first().toObject().value("body").toString(),
             "token=" + fixtureToken + "&key[]=groupKey");
}

void TestGroupSync::failedDownloadLeavesTheFile_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("logged");
    QTest::newRow("no reply") << QByteArray() << "DownloadGroupKey Error: GetConfig: no reply\n";
    QTest::newRow("not JSON") << QByteArray("<html>")
                              << "DownloadGroupKey Error: GetConfig: the reply is not a JSON object\n";
    QTest::newRow("service message") << QByteArray(R"({"message":"登录已失效"})")
                                     << "DownloadGroupKey Error: 登录已失效\n";
}

void TestGroupSync::failedDownloadLeavesTheFile()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, logged);
    sim.setCanned(QStringLiteral("/api/user/GetConfig"), 200, reply);
    const QByteArray before = fileBytes();
    logLines.clear();
    qInstallMessageHandler(captureMessages);
    login->DownloadGroupKey();
    qInstallMessageHandler(nullptr);
    QCOMPARE(fileBytes(), before);
    QVERIFY2(logLines.contains(logged), qPrintable(logLines.join('|')));
}

void TestGroupSync::failedGroupListLeavesTheFile()
{
    sim.setCanned(QStringLiteral("/api/user/GetGroupList"), 200, "not json");
    const QByteArray before = fileBytes();
    login->refreshGroupList();
    QCOMPARE(fileBytes(), before);
}

void TestGroupSync::uploadSendsTheFilesKeys()
{
    login->uploadGroupKey();
    const QJsonArray logged = sim.requests(QStringLiteral("/api/user/UpdateConfig"));
    QCOMPARE(logged.size(), 1);
    QCOMPARE(logged[0].toObject().value("body").toString(),
             "token=" + fixtureToken + "&key=groupKey&value=" +
                 QString::fromLatin1(
                     QUrl::toPercentEncoding(R"({"102":"Alt+2","7":"Ctrl+7","groupAllKey":"Alt+0"})")));
    QString value;
    QString message;
    QVERIFY(fetchUserConfig(QStringLiteral("groupKey"), value, message));
    QCOMPARE(value, QStringLiteral(R"({"102":"Alt+2","7":"Ctrl+7","groupAllKey":"Alt+0"})"));
}

void TestGroupSync::cleanupTestCase()
{
    delete login;
    login = nullptr;
}

int main(int argc, char** argv)
{
    return runWebEngineTest<TestGroupSync>(argc, argv);
}

#include "tst_groupsync.moc"
