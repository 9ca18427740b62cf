// The group edits and the phone actions against simcloud: the exact bodies
// the service receives, each function's success and message rules on the
// service's replies (canned where the rule needs an odd one), time-outs, and
// the changes that show in simcloud's device list afterwards.
#include "cloud/DeviceActions.h"
#include "cloud/GroupSync.h"
#include "foundation/CloudApi.h"
#include "foundation/SessionGlobals.h"
#include "simcloud/client/SimCloud.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

const QString fixtureToken = QStringLiteral("tok-demo-fixture");

// One request: runs it, gives its result (bools as 0 and 1) and its message.
using Call = std::function<int(QString& message)>;

QStringList ids(int count, const QString& prefix = QStringLiteral("d"))
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << prefix + QString::number(i);
    return out;
}

const QStringList three{"CP1001", "CP1002", "CP1003"};

Call addGroup(const QString& name, int* id = nullptr)
{
    return [name, id](QString& m) {
        int got = -1;
        const bool ok = cloudAddGroup(name, got, m);
        if (id)
            *id = got;
        return int(ok);
    };
}
Call updateGroup(const QString& gid, const QString& name)
{
    return [=](QString& m) { return int(cloudUpdateGroup(gid, name, m)); };
}
Call deleteGroup(const QString& gid)
{
    return [=](QString& m) { return int(cloudDeleteGroup(gid, m)); };
}
Call changeGroup(const QString& gid, const QStringList& devices)
{
    return [=](QString& m) { return int(cloudChangeDevicesGroup(gid, devices, m)); };
}
Call appOps(const QStringList& devices, const QString& type, const QString& pkg)
{
    return [=](QString& m) { return int(cloudAppOps(cloudApiMutex(), devices, type, pkg, m)); };
}
Call deviceNew(const QStringList& devices)
{
    return [=](QString& m) { return int(cloudDeviceNew(cloudApiMutex(), devices, m)); };
}
Call deviceRest(const QStringList& devices)
{
    return [=](QString& m) { return int(cloudDeviceRest(cloudApiMutex(), devices, m)); };
}
Call deviceRestart(const QStringList& devices)
{
    return [=](QString& m) { return int(cloudDeviceRestart(cloudApiMutex(), devices, m)); };
}
Call screenshot(const QStringList& devices)
{
    return [=](QString& m) { return int(cloudDeviceScreenshot(cloudApiMutex(), devices, m)); };
}
Call taskQuery(const QStringList& tasks)
{
    return [=](QString& m) { return cloudScreenshotTaskQuery(cloudApiMutex(), tasks, m); };
}
Call transfer(const QString& device)
{
    return [=](QString& m) { return int(cloudTransferCloudPhone(cloudApiMutex(), device, m)); };
}
Call changeName(const QString& device, const QString& name, int order)
{
    return [=](QString& m) { return int(cloudChangeDevicesName(device, name, order, m)); };
}

} // namespace

Q_DECLARE_METATYPE(Call)

class TestCloudActions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void bodies_data();
    void bodies();
    void replyRules_data();
    void replyRules();
    void groupEditsShowInTheLists();
    void phoneActionsReachThePhones();
    void screenshotTaskRunsThenIsDone();
    void uninstallRemovesTheApp();
    void nameAndOrderShowInTheList();
    void userConfigWithoutAnObject_data();
    void userConfigWithoutAnObject();
    void repliesPastTheTimeout_data();
    void repliesPastTheTimeout();
    void addGroupWaitsLonger();
    void closedPort();

private:
    QJsonArray devices() const { return sim.devices(); }
    QJsonObject device(const QString& id) const;

    SimCloud sim;
    QTemporaryDir workDir;
};

QJsonObject TestCloudActions::device(const QString& id) const
{
    for (const QJsonValue& d : devices())
        if (d.toObject().value("id").toString() == id)
            return d.toObject();
    return {};
}

void TestCloudActions::initTestCase()
{
    QVERIFY(workDir.isValid());
    QVERIFY(QDir::setCurrent(workDir.path()));
    QVERIFY(sim.start());
}

void TestCloudActions::init()
{
    sim.clearRequests();
    sim.clearCanned();
    sessionToken.set(fixtureToken);
}

void TestCloudActions::bodies_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");

    // Field order: the caller's for the group edits and the name, the keys'
    // text order for the requests of the web-API function (so index 10
    // follows index 1 and comes before index 2).
    QTest::newRow("add group, reserved characters whole")
        << addGroup("a&b=c+d%e f") << "/api/user/AddGroup" << QByteArray("name=a%26b%3Dc%2Bd%25e%20f");
    QTest::newRow("update group") << updateGroup("101", "改名") << "/api/user/UpdateGroup"
                                  << QByteArray("groupID=101&newName=%E6%94%B9%E5%90%8D");
    QTest::newRow("delete group") << deleteGroup("9") << "/api/user/DeleteGroup" << QByteArray("groupID=9");
    QTest::newRow("out of every group, list order")
        << changeGroup("0", {"CP1003", "CP1001", "CP1002"}) << "/api/user/ChangeDevicesGroup"
        << QByteArray("groupID=0&devicesID[]=CP1003&devicesID[]=CP1001&devicesID[]=CP1002");
    QTest::newRow("change group, twelve ids in list order")
        << changeGroup("101", ids(12)) << "/api/user/ChangeDevicesGroup"
        << QByteArray("groupID=101&devicesID[]=d0&devicesID[]=d1&devicesID[]=d2&devicesID[]=d3&devicesID[]=d4"
                      "&devicesID[]=d5&devicesID[]=d6&devicesID[]=d7&devicesID[]=d8&devicesID[]=d9"
                      "&devicesID[]=d10&devicesID[]=d11");
    QTest::newRow("reboot, three ids")
        << deviceRestart(three) << "/api/pulvane/DeviceRestart"
        << QByteArray("devicesID[]=CP1001&devicesID[]=CP1002&devicesID[]=CP1003");
    QTest::newRow("new device, twelve ids in the indexes' text order")
        << deviceNew(ids(12)) << "/api/pulvane/DeviceNew"
        << QByteArray("devicesID[]=d0&devicesID[]=d1&devicesID[]=d10&devicesID[]=d11&devicesID[]=d2"
                      "&devicesID[]=d3&devicesID[]=d4&devicesID[]=d5&devicesID[]=d6&devicesID[]=d7"
                      "&devicesID[]=d8&devicesID[]=d9");
    QTest::newRow("factory reset") << deviceRest({"CP1004"}) << "/api/pulvane/DeviceRest"
                                   << QByteArray("devicesID[]=CP1004");
    QTest::newRow("screenshot") << screenshot({"CP1001", "CP1002"}) << "/api/pulvane/DeviceScreenshot"
                                << QByteArray("devicesID[]=CP1001&devicesID[]=CP1002");
    QTest::newRow("task query") << taskQuery({"5001", "5002"}) << "/api/pulvane/DeviceScreenshotTaskQuery"
                                << QByteArray("save=1&taskID[]=5001&taskID[]=5002");
    QTest::newRow("app operation")
        << appOps({"CP1002", "CP1001"}, "1", "com.example.notes") << "/api/assets/AppOps"
        << QByteArray("device[]=CP1002&device[]=CP1001&pkg_name=com.example.notes&type=1");
    QTest::newRow("transfer") << transfer("CP1008") << "/api/user/TransferCloudPhone"
                              << QByteArray("devices=CP1008");
    QTest::newRow("name and order, reserved characters whole")
        << changeName("CP1007", "x&y=z+%", 12) << "/api/user/changeDevicesName"
        << QByteArray("devicesID=CP1007&name=x%26y%3Dz%2B%25&ordinalNumber=12");
}

void TestCloudActions::bodies()
{
    QFETCH(Call, call);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QString message;
    call(message);
    const QJsonArray logged = sim.requests(path);
    QCOMPARE(logged.size(), 1);
    const QJsonObject request = logged[0].toObject();
    QCOMPARE(request.value("method").toString(), QStringLiteral("POST"));
    QCOMPARE(request.value("query").toString(), QString());
    QCOMPARE(request.value("headers").toObject().value("Content-Type").toString(),
             QStringLiteral("application/x-www-form-urlencoded"));
    QCOMPARE(request.value("body").toString().toUtf8(), "token=" + fixtureToken.toUtf8() + "&" + body);
}

void TestCloudActions::replyRules_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("reply"); // empty: simcloud's own answer
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");

    const QByteArray notJson("<html>busy</html>");
    const QString parseError = QStringLiteral("解析 JSON 失败：<html>busy</html>");

    QTest::newRow("add group") << addGroup("新组") << "/api/user/AddGroup" << QByteArray() << 1 << "创建成功";
    QTest::newRow("add group, name taken")
        << addGroup("测试组") << "/api/user/AddGroup" << QByteArray() << 0 << "分组名称已存在";
    QTest::newRow("add group, not JSON") << addGroup("x") << "/api/user/AddGroup" << notJson << 0 << "";
    QTest::newRow("update group") << updateGroup("102", "测试组2") << "/api/user/UpdateGroup" << QByteArray()
                                  << 1 << "修改成功";
    QTest::newRow("update unknown group")
        << updateGroup("999", "x") << "/api/user/UpdateGroup" << QByteArray() << 0 << "分组不存在";
    QTest::newRow("update group, not JSON")
        << updateGroup("102", "x") << "/api/user/UpdateGroup" << notJson << 0 << "";
    QTest::newRow("delete unknown group")
        << deleteGroup("999") << "/api/user/DeleteGroup" << QByteArray() << 0 << "分组不存在";
    QTest::newRow("delete group, other text")
        << deleteGroup("5") << "/api/user/DeleteGroup"
        << QByteArray(R"({"message":"删除成功","data":"已删除"})") << 0 << "已删除";
    QTest::newRow("change group, unknown device")
        << changeGroup("101", {"CP1001", "NOPE"}) << "/api/user/ChangeDevicesGroup" << QByteArray() << 0
        << "设备不存在：NOPE";
    QTest::newRow("change group, not JSON")
        << changeGroup("101", {"CP1001"}) << "/api/user/ChangeDevicesGroup" << notJson << 0 << "";
    QTest::newRow("signed out") << changeGroup("101", {"CP1001"}) << "/api/user/ChangeDevicesGroup"
                                << QByteArray(R"({"message":"登录已失效，请重新登录"})") << 0
                                << "登录已失效，请重新登录";

    QTest::newRow("new device OK keeps the request's message")
        << deviceNew({"CP1001"}) << "/api/pulvane/DeviceNew" << QByteArray(R"({"data":{"msg":"OK"}})") << 1
        << "";
    QTest::newRow("new device, other msg")
        << deviceNew({"CP1001"}) << "/api/pulvane/DeviceNew"
        << QByteArray(R"({"message":"成功","data":{"msg":"设备忙"}})") << 0 << "设备忙";
    QTest::newRow("new device, not JSON")
        << deviceNew({"CP1001"}) << "/api/pulvane/DeviceNew" << notJson << 0 << parseError;
    QTest::newRow("reboot, unknown device")
        << deviceRestart({"NOPE"}) << "/api/pulvane/DeviceRestart" << QByteArray() << 0 << "设备不存在：NOPE";
    QTest::newRow("reset, msg decides over message")
        << deviceRest({"CP1001"}) << "/api/pulvane/DeviceRest"
        << QByteArray(R"({"message":"失败","data":{"msg":"OK"}})") << 1 << "失败";
    QTest::newRow("screenshot task id")
        << screenshot({"CP1001"}) << "/api/pulvane/DeviceScreenshot"
        << QByteArray(R"({"message":"成功","data":[{"taskId":77},{"taskId":78}]})") << 1 << "77";
    QTest::newRow("screenshot without a task fails")
        << screenshot({"CP1001"}) << "/api/pulvane/DeviceScreenshot"
        << QByteArray(R"({"message":"成功","data":[]})") << 0 << "截图任务创建失败：回复中没有任务编号";
    // Were converted to an integer before any range check.
    QTest::newRow("screenshot task id past any integer")
        << screenshot({"CP1001"}) << "/api/pulvane/DeviceScreenshot"
        << QByteArray(R"({"message":"成功","data":[{"taskId":1e300}]})") << 0
        << "截图任务创建失败：回复中没有任务编号";
    QTest::newRow("screenshot task id negative") << screenshot({"CP1001"}) << "/api/pulvane/DeviceScreenshot"
                                                 << QByteArray(R"({"message":"成功","data":[{"taskId":-5}]})")
                                                 << 0 << "截图任务创建失败：回复中没有任务编号";
    QTest::newRow("screenshot task id a fraction")
        << screenshot({"CP1001"}) << "/api/pulvane/DeviceScreenshot"
        << QByteArray(R"({"message":"成功","data":[{"taskId":7.5}]})") << 0
        << "截图任务创建失败：回复中没有任务编号";
    QTest::newRow("screenshot task id past an int")
        << screenshot({"CP1001"}) << "/api/pulvane/DeviceScreenshot"
        << QByteArray(R"({"message":"成功","data":[{"taskId":9545555515}]})") << 1 << "9545555515";
    QTest::newRow("screenshot msg") << screenshot({"CP1001"}) << "/api/pulvane/DeviceScreenshot"
                                    << QByteArray(R"({"message":"成功","data":{"msg":"设备离线"}})") << 0
                                    << "设备离线";
    QTest::newRow("screenshot, not JSON")
        << screenshot({"CP1001"}) << "/api/pulvane/DeviceScreenshot" << notJson << 0 << parseError;
    QTest::newRow("task query done") << taskQuery({"1"}) << "/api/pulvane/DeviceScreenshotTaskQuery"
                                     << QByteArray(R"({"message":"成功","data":[{"taskStatus":7}]})") << 7
                                     << "成功";
    QTest::newRow("task query without status")
        << taskQuery({"1"}) << "/api/pulvane/DeviceScreenshotTaskQuery"
        << QByteArray(R"({"message":"成功","data":[]})") << 0 << "成功";
    QTest::newRow("task query msg") << taskQuery({"1"}) << "/api/pulvane/DeviceScreenshotTaskQuery"
                                    << QByteArray(R"({"message":"成功","data":{"msg":"任务不存在"}})") << -1
                                    << "任务不存在";
    QTest::newRow("task query, not JSON")
        << taskQuery({"1"}) << "/api/pulvane/DeviceScreenshotTaskQuery" << notJson << -1 << parseError;
    QTest::newRow("app op") << appOps({"CP1001"}, "2", "com.example.shop") << "/api/assets/AppOps"
                            << QByteArray() << 1 << "操作成功";
    QTest::newRow("app op, message not empty")
        << appOps({"CP1001"}, "1", "x") << "/api/assets/AppOps"
        << QByteArray(R"({"message":"操作成功","data":"操作成功"})") << 0 << "操作成功";
    QTest::newRow("app op, other data")
        << appOps({"CP1001"}, "1", "x") << "/api/assets/AppOps"
        << QByteArray(R"({"message":"","data":"应用运行中"})") << 0 << "应用运行中";
    QTest::newRow("app op, not installed")
        << appOps({"CP1002"}, "1", "com.example.shop") << "/api/assets/AppOps" << QByteArray() << 0
        << "应用未安装：com.example.shop";
    QTest::newRow("app op, not JSON")
        << appOps({"CP1001"}, "1", "x") << "/api/assets/AppOps" << notJson << 0 << parseError;
    QTest::newRow("transfer") << transfer("CP1008") << "/api/user/TransferCloudPhone" << QByteArray() << 1
                              << "成功";
    QTest::newRow("transfer, other data")
        << transfer("CP1008") << "/api/user/TransferCloudPhone"
        << QByteArray(R"({"message":"成功","data":"更换成功"})") << 0 << "更换成功";
    QTest::newRow("transfer, no data keeps the request's text")
        << transfer("CP1008") << "/api/user/TransferCloudPhone" << QByteArray(R"({"message":"余额不足"})")
        << 0 << "余额不足";
    QTest::newRow("transfer, not JSON")
        << transfer("CP1008") << "/api/user/TransferCloudPhone" << notJson << 0 << parseError;
    QTest::newRow("name, unknown device")
        << changeName("NOPE", "n", 1) << "/api/user/changeDevicesName" << QByteArray() << 0 << "设备不存在";
    QTest::newRow("name, not JSON") << changeName("CP1001", "n", 1) << "/api/user/changeDevicesName"
                                    << notJson << 0 << "";
}

void TestCloudActions::replyRules()
{
    QFETCH(Call, call);
    QFETCH(QString, path);
    QFETCH(QByteArray, reply);
    QFETCH(int, result);
    QFETCH(QString, message);
    if (!reply.isEmpty())
        sim.setCanned(path, 200, reply);
    QString got;
    QCOMPARE(call(got), result);
    QCOMPARE(got, message);
}

void TestCloudActions::groupEditsShowInTheLists()
{
    QString message;
    int id = -1;
    QVERIFY(cloudAddGroup(QStringLiteral("g&h=i+j%k l"), id, message));
    QVERIFY(id > 102);
    QVERIFY(cloudChangeDevicesGroup(QString::number(id), {"CP1007", "CP1008"}, message));
    QCOMPARE(message, QStringLiteral("修改成功"));
    QCOMPARE(device("CP1007").value("group").toString(), QStringLiteral("g&h=i+j%k l"));

    QVERIFY(cloudUpdateGroup(QString::number(id), QStringLiteral("改名+"), message));
    QCOMPARE(device("CP1008").value("group").toString(), QStringLiteral("改名+"));
    QStringList groupIds;
    QStringList names;
    QVERIFY(fetchGroupList(groupIds, names));
    QCOMPARE(names.at(groupIds.indexOf(QString::number(id))), QStringLiteral("改名+"));

    QVERIFY(cloudChangeDevicesGroup(QStringLiteral("0"), {"CP1007"}, message));
    QCOMPARE(device("CP1007").value("group").toString(), QString());
    QVERIFY(cloudDeleteGroup(QString::number(id), message));
    QCOMPARE(message, QStringLiteral("删除成功"));
    QCOMPARE(device("CP1008").value("group").toString(), QString());
    QVERIFY(fetchGroupList(groupIds, names));
    QVERIFY(!groupIds.contains(QString::number(id)));
}

void TestCloudActions::phoneActionsReachThePhones()
{
    for (const QString& id : three)
        sim.clearPhoneEvents(id);
    QString message;
    QVERIFY(cloudDeviceRestart(cloudApiMutex(), three, message));
    QVERIFY(cloudDeviceRest(cloudApiMutex(), {"CP1002"}, message));
    QVERIFY(cloudDeviceNew(cloudApiMutex(), {"CP1003"}, message));
    QVERIFY(cloudTransferCloudPhone(cloudApiMutex(), QStringLiteral("CP1003"), message));
    auto actions = [this](const QString& id) {
        QStringList out;
        for (const QJsonValue& e : sim.phoneEvents(id, "service"))
            out << e.toObject().value("action").toString();
        return out;
    };
    QCOMPARE(actions("CP1001"), QStringList{"DeviceRestart"});
    QCOMPARE(actions("CP1002"), (QStringList{"DeviceRestart", "DeviceRest"}));
    QCOMPARE(actions("CP1003"), (QStringList{"DeviceRestart", "DeviceNew", "TransferCloudPhone"}));
}

void TestCloudActions::screenshotTaskRunsThenIsDone()
{
    QString task;
    QVERIFY(cloudDeviceScreenshot(cloudApiMutex(), {"CP1005"}, task));
    QVERIFY(task.toLongLong() > 0);
    QString message;
    QCOMPARE(cloudScreenshotTaskQuery(cloudApiMutex(), {task}, message), 6);
    QCOMPARE(cloudScreenshotTaskQuery(cloudApiMutex(), {task}, message), 7);
    QCOMPARE(cloudScreenshotTaskQuery(cloudApiMutex(), {QStringLiteral("424242")}, message), -1);
    QCOMPARE(message, QStringLiteral("任务不存在：424242"));
}

void TestCloudActions::uninstallRemovesTheApp()
{
    auto packages = [this] {
        QStringList out;
        for (const QJsonValue& a : device("CP1001").value("apps").toArray())
            out << a.toObject().value("package").toString();
        return out;
    };
    QCOMPARE(packages(), (QStringList{"com.example.notes", "com.example.shop"}));
    QString message;
    QVERIFY(cloudAppOps(cloudApiMutex(), {"CP1001"}, QStringLiteral("3"), QStringLiteral("com.example.notes"),
                        message));
    QCOMPARE(packages(), QStringList{"com.example.shop"});
    QVERIFY(!cloudAppOps(cloudApiMutex(), {"CP1001"}, QStringLiteral("3"),
                         QStringLiteral("com.example.notes"), message));
}

void TestCloudActions::nameAndOrderShowInTheList()
{
    QString message;
    QVERIFY(cloudChangeDevicesName(QStringLiteral("CP1006"), QStringLiteral("新&名=1+1%"), 42, message));
    QCOMPARE(message, QStringLiteral("修改成功"));
    const QJsonObject d = device("CP1006");
    QCOMPARE(d.value("name").toString(), QStringLiteral("新&名=1+1%"));
    QCOMPARE(d.value("order").toInt(), 42);
}

void TestCloudActions::userConfigWithoutAnObject_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("message");
    QTest::newRow("no reply") << QByteArray() << "GetConfig: no reply";
    QTest::newRow("not JSON") << QByteArray("oops") << "GetConfig: the reply is not a JSON object";
    QTest::newRow("JSON array") << QByteArray("[]") << "GetConfig: the reply is not a JSON object";
}

void TestCloudActions::userConfigWithoutAnObject()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);
    sim.setCanned(QStringLiteral("/api/user/GetConfig"), 200, reply);
    QString value = QStringLiteral("untouched");
    QString got;
    QVERIFY(!fetchUserConfig(QStringLiteral("groupKey"), value, got));
    QCOMPARE(got, message);
    QCOMPARE(value, QStringLiteral("untouched"));
}

void TestCloudActions::repliesPastTheTimeout_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("path");
    QTest::newRow("update group") << updateGroup("101", "x") << "/api/user/UpdateGroup";
    QTest::newRow("delete group") << deleteGroup("101") << "/api/user/DeleteGroup";
    QTest::newRow("change group") << changeGroup("101", {"CP1001"}) << "/api/user/ChangeDevicesGroup";
    QTest::newRow("name") << changeName("CP1001", "x", 1) << "/api/user/changeDevicesName";
}

void TestCloudActions::repliesPastTheTimeout()
{
    QFETCH(Call, call);
    QFETCH(QString, path);
    sim.setDelay(path, 2500);
    QElapsedTimer clock;
    clock.start();
    QString message;
    QCOMPARE(call(message), 0);
    QCOMPARE(message, QString());
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
}

void TestCloudActions::addGroupWaitsLonger()
{
    // Its time-out is 5000 ms, not the 1000 ms of the other group requests.
    sim.setDelay(QStringLiteral("/api/user/AddGroup"), 1500);
    QString message;
    int id = -1;
    QVERIFY(cloudAddGroup(QStringLiteral("慢组"), id, message));
    QVERIFY(id > 0);
}

void TestCloudActions::closedPort()
{
    sim.stop(); // the base URL now points at a closed port
    QString message;
    QVERIFY(!cloudUpdateGroup(QStringLiteral("101"), QStringLiteral("x"), message));
    QCOMPARE(message, QString());
    QString out;
    QVERIFY(!cloudDeviceScreenshot(cloudApiMutex(), {"CP1001"}, out));
    QVERIFY(out.startsWith(QStringLiteral("解析 JSON 失败")));
    QCOMPARE(cloudScreenshotTaskQuery(cloudApiMutex(), {"1"}, message), -1);
    QVERIFY(!message.isEmpty());
}

QTEST_GUILESS_MAIN(TestCloudActions)
#include "tst_cloudactions.moc"
