// The web-API request function against simcloud: the exact form body, the
// success rules, the GET form, transport failures and serialisation.
#include "foundation/CloudApi.h"
#include "foundation/SessionGlobals.h"
#include "simcloud/client/SimCloud.h"

#include <QJsonObject>
#include <QtTest>

#include <thread>
#include <vector>

using Form = QMap<QString, QString>;
Q_DECLARE_METATYPE(Form)

namespace {

QStringList capturedLog;

void captureLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    capturedLog << text;
}

} // namespace

class TestCloudApi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void formBody_data();
    void formBody();
    void postSendsFormAsIs();
    void replyRules_data();
    void replyRules();
    void getSendsNoTokenNorBody();
    void callsNeverOverlap();
    void closedPortFailsWithoutLeakingTokens();

private:
    SimCloud sim;
};

void TestCloudApi::initTestCase()
{
    QVERIFY(sim.start());
}

void TestCloudApi::init()
{
    sim.clearRequests();
    sim.clearCanned();
    sessionToken.set(QString());
}

void TestCloudApi::formBody_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<Form>("form");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("before sign-in") << QString() << Form() << QByteArray("token=");
    QTest::newRow("token only") << "tok-1" << Form() << QByteArray("token=tok-1");
    QTest::newRow("key order, not insertion order")
        << "t" << Form{{"b", "2"}, {"a", "1"}} << QByteArray("token=t&a=1&b=2");
    QTest::newRow("list keys compare as text")
        << "t" << Form{{"ids[2]", "y"}, {"ids[10]", "x"}} << QByteArray("token=t&ids[]=x&ids[]=y");
    QTest::newRow("plain value unchanged")
        << "t" << Form{{"v", "Az09-_."}} << QByteArray("token=t&v=Az09-_.");
    QTest::newRow("form characters cannot add fields")
        << "t" << Form{{"v", "a&b=c+d%"}} << QByteArray("token=t&v=a%26b%3Dc%2Bd%25");
    QTest::newRow("non-ASCII value as UTF-8")
        << "t" << Form{{"name", "组"}} << QByteArray("token=t&name=%E7%BB%84");
    QTest::newRow("token is encoded too") << "a+b/c=" << Form() << QByteArray("token=a%2Bb%2Fc%3D");
}

void TestCloudApi::formBody()
{
    QFETCH(QString, token);
    QFETCH(Form, form);
    QFETCH(QByteArray, body);
    sessionToken.set(token);
    QCOMPARE(buildFormBody(form), body);
}

void TestCloudApi::postSendsFormAsIs()
{
    sessionToken.set(QStringLiteral("tok-demo-fixture"));
    Form form{{"devicesID[1]", "CP1002"}, {"devicesID[0]", "CP1001"}, {"groupName", "工作室 A&B"}};
    QJsonDocument reply;
    QString message;
    QVERIFY(requestCloudApi(cloudApiMutex(), QStringLiteral("/api/user/GetInfo"), &form, &reply, &message));
    QCOMPARE(message, QStringLiteral("获取成功"));
    QCOMPARE(reply.object().value("data").toObject().value("UID").toInt(), 10086);

    const QJsonArray logged = sim.requests(QStringLiteral("/api/user/GetInfo"));
    QCOMPARE(logged.size(), 1);
    const QJsonObject request = logged.first().toObject();
    QCOMPARE(request.value("method").toString(), QStringLiteral("POST"));
    QCOMPARE(request.value("headers").toObject().value("Content-Type").toString(),
             QStringLiteral("application/x-www-form-urlencoded"));
    QCOMPARE(request.value("body").toString(),
             QStringLiteral("token=tok-demo-fixture&devicesID[]=CP1001&devicesID[]=CP1002"
                            "&groupName=%E5%B7%A5%E4%BD%9C%E5%AE%A4%20A%26B"));
    // What the service decodes is exactly what was meant.
    const QJsonObject params = request.value("params").toObject();
    QCOMPARE(params.value("groupName").toArray().first().toString(), QStringLiteral("工作室 A&B"));
    QCOMPARE(params.value("devicesID[]").toArray().size(), 2);
}

void TestCloudApi::replyRules_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");

    QTest::newRow("message with 成功")
        << 200 << QByteArray(R"({"message":"修改成功","data":{}})") << true << QStringLiteral("修改成功");
    QTest::newRow("empty message") << 200 << QByteArray(R"({"message":""})") << true << QString();
    QTest::newRow("no message") << 200 << QByteArray(R"({"data":1})") << true << QString();
    QTest::newRow("error message") << 200 << QByteArray(R"({"message":"设备不存在"})") << false
                                   << QStringLiteral("设备不存在");
    QTest::newRow("不成功 is no success")
        << 200 << QByteArray(R"({"message":"操作不成功"})") << false << QStringLiteral("操作不成功");
    QTest::newRow("未成功 is no success")
        << 200 << QByteArray(R"({"message":"未成功"})") << false << QStringLiteral("未成功");
    QTest::newRow("JSON array") << 200 << QByteArray("[1,2]") << false << QStringLiteral("Unknown error");
    QTest::newRow("not JSON") << 200 << QByteArray("<html>oops</html>") << false
                              << QStringLiteral("解析 JSON 失败：<html>oops</html>");
    QTest::newRow("HTTP 500 whatever its JSON") << 500 << QByteArray(R"({"message":"成功"})") << false
                                                << QStringLiteral("服务器错误：HTTP 500，成功");
    QTest::newRow("HTTP 502 without JSON")
        << 502 << QByteArray("Bad Gateway") << false << QStringLiteral("服务器错误：HTTP 502");
}

void TestCloudApi::replyRules()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QString, message);
    sim.setCanned(QStringLiteral("/api/assets/AppOps"), status, body);
    QJsonDocument reply;
    QString out;
    Form form;
    QCOMPARE(requestCloudApi(cloudApiMutex(), QStringLiteral("/api/assets/AppOps"), &form, &reply, &out),
             success);
    QCOMPARE(out, message);
}

void TestCloudApi::getSendsNoTokenNorBody()
{
    sessionToken.set(QStringLiteral("tok-secret"));
    sim.setCanned(QStringLiteral("/api/SoftwareInfo"), 200,
                  R"({"message":"获取成功","data":{"Version":"v3.2.28"}})");
    QJsonDocument reply;
    QString methodOrMessage = QStringLiteral("get");
    QVERIFY(requestCloudApi(cloudApiMutex(), QStringLiteral("/api/SoftwareInfo?type=1"), nullptr, &reply,
                            &methodOrMessage));
    QCOMPARE(methodOrMessage, QStringLiteral("获取成功"));

    const QJsonObject request = sim.requests(QStringLiteral("/api/SoftwareInfo")).first().toObject();
    QCOMPARE(request.value("method").toString(), QStringLiteral("GET"));
    QCOMPARE(request.value("query").toString(), QStringLiteral("type=1"));
    QCOMPARE(request.value("body").toString(), QString());
    QVERIFY(!QJsonDocument(request).toJson().contains("tok-secret"));
}

void TestCloudApi::callsNeverOverlap()
{
    sim.setDelay(QStringLiteral("/api/user/GetInfo"), 120);
    sessionToken.set(QStringLiteral("tok-demo-fixture"));
    std::vector<std::thread> threads;
    std::atomic<int> successes{0};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            Form form;
            QJsonDocument reply;
            QString message;
            if (requestCloudApi(cloudApiMutex(), QStringLiteral("/api/user/GetInfo"), &form, &reply,
                                &message))
                ++successes;
        });
    for (auto& t : threads)
        t.join();
    QCOMPARE(successes.load(), 4);
    QCOMPARE(sim.requests(QStringLiteral("/api/user/GetInfo")).size(), 4);
    QCOMPARE(sim.stats().value("maxInFlight").toInt(), 1);
}

void TestCloudApi::closedPortFailsWithoutLeakingTokens()
{
    sim.stop(); // the base URL now points at a closed port
    sessionToken.set(QStringLiteral("tok-never-logged"));
    capturedLog.clear();
    const auto previous = qInstallMessageHandler(captureLog);
    QJsonDocument reply;
    QString message;
    Form form{{"password", "hunter2"}};
    const bool ok =
        requestCloudApi(cloudApiMutex(), QStringLiteral("/api/pulvane/getPhoneConnectInfo?serverToken=srv-x"),
                        &form, &reply, &message);
    qInstallMessageHandler(previous);
    QVERIFY(!ok);
    QCOMPARE(message, QStringLiteral("解析 JSON 失败："));
    QVERIFY(reply.isNull());
    QVERIFY(!capturedLog.isEmpty());
    const QString log = capturedLog.join('\n');
    QVERIFY(log.contains(QStringLiteral("/api/pulvane/getPhoneConnectInfo")));
    for (const char* secret : {"srv-x", "tok-never-logged", "hunter2"})
        QVERIFY2(!log.contains(QLatin1String(secret)), secret);
}

QTEST_GUILESS_MAIN(TestCloudApi)
#include "tst_cloudapi.moc"
