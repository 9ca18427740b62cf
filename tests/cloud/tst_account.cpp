// The account requests and the group synchronisation against simcloud: the
// records read from the replies, the requests' shapes, and what each sync step
// does to "set_cloud.ini".
#include "cloud/AccountInfo.h"
#include "cloud/GroupSync.h"
#include "foundation/CloudApi.h"
#include "foundation/HttpTransport.h"
#include "foundation/SessionGlobals.h"
#include "simcloud/client/SimCloud.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <thread>

namespace {

const QString fixtureToken = QStringLiteral("tok-demo-fixture");

// A null name or key means that the entry is not written at all, which differs from an entry with
// empty text.
struct Group {
    int id;
    QString name;
    QString key;
};

void writeGroups(QSettings& settings, const QList<Group>& groups)
{
    // Passing the size writes it even when the list is empty, so the file then holds an array of 0
    // entries and not a missing one.
    settings.beginWriteArray(QStringLiteral("groups"), groups.size());
    for (int i = 0; i < groups.size(); ++i) {
        // The index counts from 0 here but from 1 in the file: the first group's id is stored as
        // "1\id" in the section "groups". The hand-written files further down use that form.
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("id"), groups[i].id);
        if (!groups[i].name.isNull())
            settings.setValue(QStringLiteral("name"), groups[i].name);
        if (!groups[i].key.isNull())
            settings.setValue(QStringLiteral("key"), groups[i].key);
    }
    settings.endArray();
}

// "id:name:key" per element; an absent name or key stays empty.
QStringList readGroups(QSettings& settings)
{
    // Trusts the stored size and loops over it, so it also shows whether the code under test left
    // a correct size behind.
    QStringList out;
    const int size = settings.beginReadArray(QStringLiteral("groups"));
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        // The three values are filled in by one arg() call, so a "%1" inside a name would not be
        // replaced a second time.
        out << QStringLiteral("%1:%2:%3")
                   .arg(settings.value("id").toString(), settings.value("name").toString(),
                        settings.value("key").toString());
    }
    settings.endArray();
    return out;
}

// Has to be a global because a Qt message handler is a plain function that cannot carry state. It
// is cleared before each capture.
QStringList criticals;

// While this handler is installed, messages below critical are dropped without being printed.
void captureCriticals(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtCriticalMsg)
        criticals << text;
}

// Counts the turns of a 0 ms timer while a call blocks: the GUI thread's
// events keep flowing only if the call lets them.
struct ZeroTimer {
    QTimer timer;
    int fired = 0;
    // The timer belongs to the thread that creates this object and turns only while that thread
    // runs an event loop. The callback holds a pointer to this object, so the object must stay
    // where it is; the QTimer member already rules out copies.
    ZeroTimer()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { ++fired; });
        timer.start(0);
    }
};

using Request = std::function<bool(QString& message)>;

// This and the next two functions give different requests the same form, so that one test body can
// run them from a data table: true for success, and whatever text the request yields in the
// message. The record itself is dropped.
bool askUserInfo(QString& message)
{
    UserInfo record;
    return fetchUserInfo(cloudApiMutex(), record, message);
}

// httpGetCurl() reports failure by an empty text and has no separate message, so the reply body is
// handed out as the message. A test can thus see whether content of a refused reply got through.
bool refreshRequest(const SimCloud& sim, QString& message)
{
    message = httpGetCurl(sim.baseUrl() + "/api/refreshToken?token=" + fixtureToken, 10000);
    return !message.isEmpty();
}

// fetchGroupList() yields no message, so the parameter stays untouched and a caller cannot check a
// text for this request.
bool askGroupList(QString&)
{
    QStringList ids, names;
    return fetchGroupList(ids, names);
}

} // namespace

// Lets addColumn() and QFETCH carry these types in a QVariant. The macro specialises a Qt template
// and therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Group>)
Q_DECLARE_METATYPE(Request)

class TestAccount : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void userRecord_data();
    void userRecord();
    void userInfoRequest();
    void userInfoFailureLeavesRecord();
    void softwareRequestIsPlainGet();
    void groupListRequest();
    void mergeGroupList_data();
    void mergeGroupList();
    void mergeGroupKeys_data();
    void mergeGroupKeys();
    void groupKeysValue_data();
    void groupKeysValue();
    void groupKeysRoundTrip();
    void postFormGivesUpAfterTimeout();
    void oversizedReplies_data();
    void oversizedReplies();
    void longReplyTextIsCut();
    void errorStatusIsAFailure_data();
    void errorStatusIsAFailure();
    void silentAndTricklingServicesFailWhileEventsFlow();
    void hugeArraySizeInSettings();
    void damagedSettingsFile_data();
    void damagedSettingsFile();

private:
    // One service for the whole run; init() takes back the canned replies and logged requests that
    // a test leaves in it.
    SimCloud sim;
    QTemporaryDir workDir;
};

void TestAccount::initTestCase()
{
    QVERIFY(workDir.isValid());
    // The settings file is then created and removed in the temporary folder when it is opened by a
    // relative name, and the folder goes away with the test object.
    QVERIFY(QDir::setCurrent(workDir.path()));
    QVERIFY(sim.start());
}

// Runs before each data row as well. Without the removal of the file, groups written by one row
// would be merged into the next, and without the token being set again, the unknown one from
// groupKeysRoundTrip() would stay in force.
void TestAccount::init()
{
    sim.clearRequests();
    sim.clearCanned();
    sessionToken.set(fixtureToken);
    QFile::remove(cloudSettingsFileName);
}

void TestAccount::userRecord_data()
{
    QTest::addColumn<QByteArray>("data");
    // The expected values stand in the order in which userRecord() lists the members, beginning
    // with Money, ClaimFreeProduct and UID, not in the order of the JSON. A new member has to be
    // added at the same place in both.
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("whole record") << QByteArray(R"({"UID":7,"UUID":"u-7","Name":"n","Name2":"n2",
            "Balance":{"Money":12.5,"ClaimFreeProduct":true},
            "InviterInfo":{"PCKivName":"a","PCKivUrl":"b","PCCloudName":"c","PCCloudUrl":"d",
                           "PCKivQQGroup":"e","PCCloudQQGroup":"f","PCKivVX":"g","PCCloudVX":"h"},
            "Announcement":{"Title":"t","Content":"x"}})")
                                  << QStringList{"12.5", "true", "7", "u-7", "n", "n2", "a", "b",
                                                 "c",    "d",    "e", "f",   "g", "h",  "t", "x"};
    // Missing objects are no error: without "Balance" the money is 0 and the flag false, and
    // without "InviterInfo" its eight texts are empty, while the announcement is still read.
    QTest::newRow("no inviter") << QByteArray(
                                       R"({"UID":7,"UUID":"u-7","Announcement":{"Title":"t","Content":"x"}})")
                                << QStringList{"0", "false", "7", "u-7", "", "", "",  "",
                                               "",  "",      "",  "",    "", "", "t", "x"};
    // Values of another JSON type are not converted. The text "7" gives UID 0, the number 5 gives
    // an empty UUID, the text "3" gives 0 money and the number 1 gives false.
    QTest::newRow("UID as text and odd types")
        << QByteArray(R"({"UID":"7","UUID":5,"Balance":{"Money":"3","ClaimFreeProduct":1}})")
        << QStringList{"0", "false", "0", "", "", "", "", "", "", "", "", "", "", "", "", ""};
    // A number that is not whole is not rounded to 7 or 8 but counts as unreadable and gives 0.
    QTest::newRow("fractional UID") << QByteArray(R"({"UID":7.5})")
                                    << QStringList{"0", "false", "0", "", "", "", "", "",
                                                   "",  "",      "",  "", "", "", "", ""};
}

void TestAccount::userRecord()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, fields);
    const UserInfo u = userInfoFromData(QJsonDocument::fromJson(data).object());
    // Turning the record into one list of texts lets a single comparison cover it and name the
    // first index that differs.
    const QStringList actual{QString::number(u.Money),
                             u.ClaimFreeProduct ? "true" : "false",
                             QString::number(u.UID),
                             u.UUID,
                             u.Name,
                             u.Name2,
                             u.PCKivName,
                             u.PCKivUrl,
                             u.PCCloudName,
                             u.PCCloudUrl,
                             u.PCKivQQGroup,
                             u.PCCloudQQGroup,
                             u.PCKivVX,
                             u.PCCloudVX,
                             u.Title,
                             u.Content};
    QCOMPARE(actual, fields);
}

void TestAccount::userInfoRequest()
{
    UserInfo record;
    QString message;
    QVERIFY(fetchUserInfo(cloudApiMutex(), record, message));
    QCOMPARE(record.UID, 10086);
    QCOMPARE(record.PCCloudName, QStringLiteral("云手机"));
    QCOMPARE(record.Money, 128.5);

    const QJsonArray logged = sim.requests(QStringLiteral("/api/user/GetInfo"));
    // Exactly one request may have been made, so a silent repeat would be noticed. The token
    // travels in the form body of a POST.
    QCOMPARE(logged.size(), 1);
    QCOMPARE(logged[0].toObject().value("method").toString(), QStringLiteral("POST"));
    QCOMPARE(logged[0].toObject().value("body").toString(), "token=" + fixtureToken);
}

void TestAccount::userInfoFailureLeavesRecord()
{
    UserInfo record;
    // A value the service does not send, so any write to the record by the failed request would
    // show.
    record.UID = 42;
    QString message;
    // The HTTP status is 200 here; the request fails on the content alone, and the service's own
    // text has to reach the caller unchanged.
    sim.setCanned(QStringLiteral("/api/user/GetInfo"), 200, R"({"message":"登录已失效"})");
    QVERIFY(!fetchUserInfo(cloudApiMutex(), record, message));
    QCOMPARE(message, QStringLiteral("登录已失效"));
    QCOMPARE(record.UID, 42);
}

void TestAccount::softwareRequestIsPlainGet()
{
    SoftwareInfo record;
    QString message;
    QVERIFY(fetchSoftwareInfo(cloudApiMutex(), record, message));
    QCOMPARE(record.PCCloudVersion, QStringLiteral("30228"));
    QCOMPARE(record.PCCloudUpdateURL, QStringLiteral("http://127.0.0.1/download/cloud"));
    QCOMPARE(record.AndroidUpdateNote, QStringLiteral("安卓端更新说明"));

    const QJsonObject logged = sim.requests(QStringLiteral("/api/SoftwareInfo")).first().toObject();
    QCOMPARE(logged.value("method").toString(), QStringLiteral("GET"));
    // Neither the query nor the body holds anything, so the session token set by init() is not
    // sent with this request.
    QCOMPARE(logged.value("query").toString(), QString());
    QCOMPARE(logged.value("body").toString(), QString());

    sim.setCanned(QStringLiteral("/api/SoftwareInfo"), 500, "");
    // Starts as a copy of the good record, so a failing request that cleared its output would be
    // caught by the comparison below.
    SoftwareInfo untouched = record;
    QVERIFY(!fetchSoftwareInfo(cloudApiMutex(), untouched, message));
    QCOMPARE(untouched.PCCloudVersion, record.PCCloudVersion);
}

void TestAccount::groupListRequest()
{
    // The old entries prove that a successful call replaces the lists instead of appending to
    // them.
    QStringList ids{"stale"};
    QStringList names{"stale"};
    QVERIFY(fetchGroupList(ids, names));
    QCOMPARE(ids, (QStringList{"101", "102"}));
    QCOMPARE(names, (QStringList{"工作室A", "测试组"}));
    const QJsonObject logged = sim.requests(QStringLiteral("/api/user/GetGroupList")).first().toObject();
    QCOMPARE(logged.value("body").toString(), "token=" + fixtureToken);
    QCOMPARE(logged.value("headers").toObject().value("Content-Type").toString(),
             QStringLiteral("application/x-www-form-urlencoded"));

    sim.setCanned(QStringLiteral("/api/user/GetGroupList"), 200, "not json");
    QVERIFY(!fetchGroupList(ids, names));
    // Unlike the user record, which keeps its old content on failure, the two lists are emptied. A
    // caller cannot go on using the previous groups after a failed call.
    QVERIFY(ids.isEmpty() && names.isEmpty());
}

void TestAccount::mergeGroupList_data()
{
    QTest::addColumn<QList<Group>>("before");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("names");
    // Expected elements in the "id:name:key" form of readGroups(), in file order.
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("maxGroupId");

    QTest::newRow("empty file") << QList<Group>{} << QStringList{"1", "2"} << QStringList{"A", "B"}
                                << QStringList{"1:A:", "2:B:"} << 2;
    // Elements keep their place in the file and their key; only the name changes. The service's
    // order 1, 2 does not reorder the stored 2, 1.
    QTest::newRow("renamed in place")
        << QList<Group>{{2, "old2", "Ctrl+2"}, {1, "old1", QString()}} << QStringList{"1", "2"}
        << QStringList{"A", "B"} << QStringList{"2:B:Ctrl+2", "1:A:"} << 2;
    // Group 5 is not in the service's list, so it loses its name but keeps its place and its key.
    // Group 1 is renamed and the new group 7 is added at the end.
    QTest::newRow("gone from the service keeps id and key")
        << QList<Group>{{5, "five", "Ctrl+5"}, {1, "one", QString()}} << QStringList{"1", "7"}
        << QStringList{"A", "G"} << QStringList{"5::Ctrl+5", "1:A:", "7:G:"} << 7;
    // The highest id is taken from the service's list and not from the file: element 3 is still
    // stored, yet the result is 0.
    QTest::newRow("empty list removes every name") << QList<Group>{{3, "three", "Alt+3"}} << QStringList{}
                                                   << QStringList{} << QStringList{"3::Alt+3"} << 0;
    // Both elements lose their old names, but the new one is given only to the later of the two:
    // "4::" and then "4:D:".
    QTest::newRow("an id twice maps to its last element")
        << QList<Group>{{4, "x", QString()}, {4, "y", QString()}} << QStringList{"4"} << QStringList{"D"}
        << QStringList{"4::", "4:D:"} << 4;
}

// Inside this class the test method hides the function of the same name, so the function under
// test is called with a leading "::". The same holds for the tests of mergeGroupKeys() and
// groupKeysValue().
void TestAccount::mergeGroupList()
{
    QFETCH(QList<Group>, before);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, names);
    QFETCH(QStringList, after);
    QFETCH(int, maxGroupId);
    QSettings settings(cloudSettingsFileName, QSettings::IniFormat);
    writeGroups(settings, before);
    ::mergeGroupList(settings, ids, names);
    QCOMPARE(readGroups(settings), after);
    QCOMPARE(settings.value("maxGroupId").toInt(), maxGroupId);
}

void TestAccount::mergeGroupKeys_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("groupAllKey");

    // In form data a plus sign that is not encoded is read as a space, so a stored "Ctrl 1" has to
    // become "Ctrl+1" again. It also replaces the "Ctrl+5" that group 5 had before.
    QTest::newRow("spaces were plus signs") << R"({"5":"Ctrl 1"})" << QStringList{"1:A:", "5:E:Ctrl+1"} << "";
    // The value names no key for group 5, and a group that is not named keeps the key it has.
    QTest::newRow("all-groups key") << R"({"groupAllKey":"Ctrl+Shift+0","1":"Alt+1"})"
                                    << QStringList{"1:A:Alt+1", "5:E:Ctrl+5"} << "Ctrl+Shift+0";
    // A key for an id that is not in the file adds no element, and the known groups stay as they
    // are.
    QTest::newRow("unknown id ignored") << R"({"9":"Alt+9"})" << QStringList{"1:A:", "5:E:Ctrl+5"} << "";
    QTest::newRow("no object changes nothing") << "" << QStringList{"1:A:", "5:E:Ctrl+5"} << "";
}

void TestAccount::mergeGroupKeys()
{
    QFETCH(QString, value);
    QFETCH(QStringList, after);
    QFETCH(QString, groupAllKey);
    QSettings settings(cloudSettingsFileName, QSettings::IniFormat);
    // The same two groups for each row, one without a key and one with, so a row shows both a key
    // being added and a key being kept or replaced.
    writeGroups(settings, {{1, "A", QString()}, {5, "E", "Ctrl+5"}});
    ::mergeGroupKeys(settings, value);
    QCOMPARE(readGroups(settings), after);
    QCOMPARE(settings.value("groupAllKey").toString(), groupAllKey);
}

void TestAccount::groupKeysValue_data()
{
    QTest::addColumn<QList<Group>>("groups");
    QTest::addColumn<QString>("groupAllKey");
    QTest::addColumn<QString>("value");
    QTest::newRow("no keys at all") << QList<Group>{{1, "A", QString()}} << ""
                                    << "{}";
    // Names are sorted as text, so "12" comes before "3" and "groupAllKey" is last. Group 12
    // occurs twice, and its later key "Alt+9" takes the place of "Alt+2".
    QTest::newRow("in name order, later element wins")
        << QList<Group>{{12, "L", "Alt+2"}, {3, "C", "Alt+3"}, {12, "M", "Alt+9"}} << "Ctrl+0"
        << R"({"12":"Alt+9","3":"Alt+3","groupAllKey":"Ctrl+0"})";
}

void TestAccount::groupKeysValue()
{
    QFETCH(QList<Group>, groups);
    QFETCH(QString, groupAllKey);
    QFETCH(QString, value);
    QSettings settings(cloudSettingsFileName, QSettings::IniFormat);
    writeGroups(settings, groups);
    // With no key in the row the setting is left out altogether, so the row without keys tests a
    // missing entry and not an empty one.
    if (!groupAllKey.isEmpty())
        settings.setValue("groupAllKey", groupAllKey);
    QCOMPARE(::groupKeysValue(settings), value);
}

// Saves a value, reads it back and compares both request bodies literally, so a change in the
// encoding is seen even if the round trip still works.
void TestAccount::groupKeysRoundTrip()
{
    QString message;
    const QString value = R"({"102":"Ctrl+Shift+2"})";
    QVERIFY(updateUserConfig(QStringLiteral("groupKey"), value, message));
    QCOMPARE(message, QStringLiteral("更新成功"));
    const QJsonObject update = sim.requests(QStringLiteral("/api/user/UpdateConfig")).first().toObject();
    // The value is percent-encoded, which sends the plus signs of "Ctrl+Shift+2" as "%2B". Sent
    // plain, they would be read as spaces on the other side.
    QCOMPARE(update.value("body").toString(), "token=" + fixtureToken + "&key=groupKey&value=" +
                                                  QString::fromLatin1(QUrl::toPercentEncoding(value)));

    QString stored;
    QVERIFY(fetchUserConfig(QStringLiteral("groupKey"), stored, message));
    QCOMPARE(stored, value);
    const QJsonObject fetch = sim.requests(QStringLiteral("/api/user/GetConfig")).first().toObject();
    QCOMPARE(fetch.value("body").toString(), "token=" + fixtureToken + "&key[]=groupKey");

    // A token the service does not know must make the same request fail and leave a text that can
    // be shown.
    sessionToken.set(QStringLiteral("tok-unknown"));
    QVERIFY(!fetchUserConfig(QStringLiteral("groupKey"), stored, message));
    QVERIFY(!message.isEmpty());
}

// The service answers after 3000 ms but the caller waits only 300 ms. The bound of 2500 ms leaves
// room for a slow machine and is still below the delay, so the call must have ended before the
// answer came.
void TestAccount::postFormGivesUpAfterTimeout()
{
    sim.setDelay(QStringLiteral("/api/user/GetGroupList"), 3000);
    QElapsedTimer timer;
    timer.start();
    const QString body = httpPostForm(sim.baseUrl() + "/api/user/GetGroupList", "token=x", 300);
    QVERIFY(body.isEmpty());
    QVERIFY(timer.elapsed() < 2500);
}

void TestAccount::oversizedReplies_data()
{
    QTest::addColumn<QString>("path");
    // With a chunked reply the size is not announced, so an oversized one can be recognised only
    // by counting what arrives. The two forms are tested separately for each request.
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<Request>("request");
    const Request refresh = [this](QString& m) { return refreshRequest(sim, m); };
    QTest::newRow("web API, length given") << "/api/user/GetInfo" << false << Request(askUserInfo);
    QTest::newRow("web API, chunked") << "/api/user/GetInfo" << true << Request(askUserInfo);
    QTest::newRow("token refresh, length given") << "/api/refreshToken" << false << refresh;
    QTest::newRow("token refresh, chunked") << "/api/refreshToken" << true << refresh;
    QTest::newRow("group list, length given") << "/api/user/GetGroupList" << false << Request(askGroupList);
    QTest::newRow("group list, chunked") << "/api/user/GetGroupList" << true << Request(askGroupList);
}

void TestAccount::oversizedReplies()
{
    QFETCH(QString, path);
    QFETCH(bool, chunked);
    QFETCH(Request, request);
    // A JSON object with a token and a group list, padded past the cap.
    const QString head = R"({"message":"","token":"tok-big","data":[{"ID":1,"GroupName":"x"}],"pad":")";
    // The filling alone is 1 MiB more than the cap, so the exact length of the beginning does not
    // matter.
    sim.post("/sim/canned", QJsonDocument(QJsonObject{{"path", path},
                                                      {"body", head},
                                                      {"fillBytes", maxReplyBytes + 1024 * 1024},
                                                      {"chunked", chunked}}));
    QString message;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!request(message));
    // Going over the cap has to end the request soon, well before the 10 s timeout that
    // refreshRequest() passes.
    QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    // Of the three requests only this one has a message of its own for the size. The token refresh
    // hands out an empty body and the group list has no message.
    if (path == "/api/user/GetInfo")
        QCOMPARE(message, replyTooLargeMessage());
}

void TestAccount::longReplyTextIsCut()
{
    // Under the cap but no JSON: the message carries only its head and its size.
    sim.post("/sim/canned", QJsonDocument(QJsonObject{
                                {"path", "/api/user/GetInfo"}, {"body", "<html>"}, {"fillBytes", 3000000}}));
    QString message;
    QVERIFY(!askUserInfo(message));
    QVERIFY2(message.startsWith(QStringLiteral("解析 JSON 失败：<html>")), qPrintable(message.left(80)));
    // The 100 characters on top of the cut leave room for the words before the text and for the
    // size after it.
    QVERIFY2(message.size() < maxLoggedReplyChars + 100, qPrintable(QString::number(message.size())));
    QVERIFY2(message.contains(QStringLiteral("3000000")), qPrintable(message.right(80)));
}

void TestAccount::errorStatusIsAFailure_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Request>("request");
    const Request refresh = [this](QString& m) { return refreshRequest(sim, m); };
    // Drops the value that was read, since the test asks only whether the request failed.
    const Request config = [](QString& m) {
        QString value;
        return fetchUserConfig(QStringLiteral("groupKey"), value, m);
    };
    // By its content this reply would do: refreshRequest() takes any text that is not empty as
    // success. So the status 500 alone must make httpGetCurl() return nothing.
    QTest::newRow("token refresh with a token")
        << "/api/refreshToken" << QByteArray(R"({"token":"tok-from-a-500"})") << refresh;
    QTest::newRow("group list with groups")
        << "/api/user/GetGroupList" << QByteArray(R"({"message":"","data":[{"ID":7,"GroupName":"坏"}]})")
        << Request(askGroupList);
    QTest::newRow("user config with a value")
        << "/api/user/GetConfig" << QByteArray(R"({"message":"","data":{"ConfigValue":"{}"}})") << config;
    QTest::newRow("user config, empty body") << "/api/user/GetConfig" << QByteArray("{}") << config;
    // The text says success and data is present, but the HTTP status has to outweigh both.
    QTest::newRow("web API with a success message")
        << "/api/user/GetInfo" << QByteArray(R"({"message":"成功","data":{"UID":1}})")
        << Request(askUserInfo);
}

void TestAccount::errorStatusIsAFailure()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(Request, request);
    sim.setCanned(path, 500, body);
    QString message;
    QVERIFY(!request(message));
    // Nothing taken from a refused reply may reach the caller. Only the first row sends this
    // token; for the others the check holds in any case.
    QVERIFY(!message.contains(QLatin1String("tok-from-a-500")));
}

void TestAccount::silentAndTricklingServicesFailWhileEventsFlow()
{
    // A service that accepts and never answers, and one that sends a byte
    // every 1.5 s: both end within the low-speed abort (20 s), not the
    // request's 1000 s, and the GUI thread's events flow meanwhile.
    sim.setCanned(QStringLiteral("/api/user/GetInfo"), 200, R"({"message":""})", 120000);
    // The body has 24 bytes, so at one byte per 1.5 s it would take about 36 s to arrive whole.
    // That is beyond the 30 s allowed below, so a request that simply waited for the end would
    // fail the test.
    sim.post("/sim/canned", QJsonDocument(QJsonObject{{"path", "/api/SoftwareInfo"},
                                                      {"body", R"({"message":"","data":{}})"},
                                                      {"trickleMs", 1500}}));
    // These two are written by the second thread without a lock. They may be read here only after
    // join(), which makes its writes visible.
    bool trickleOk = true;
    qint64 trickleMs = 0;
    // Running both waits side by side keeps the test at about 20 s instead of twice that.
    std::thread trickling([&] {
        std::mutex own; // beside the process-wide mutex, so both wait at once
        QElapsedTimer clock;
        clock.start();
        QJsonDocument reply;
        QString method = QStringLiteral("get");
        trickleOk = requestCloudApi(&own, QStringLiteral("/api/SoftwareInfo"), nullptr, &reply, &method);
        trickleMs = clock.elapsed();
    });
    // Created in the main thread, where askUserInfo() then blocks, so its count tells whether that
    // call keeps handling events. The other thread and the join() add nothing to it.
    ZeroTimer ticks;
    QElapsedTimer clock;
    clock.start();
    QString message;
    QVERIFY(!askUserInfo(message));
    // Taken before join(), so that waiting for the other thread is not counted as part of this
    // request.
    const qint64 silentMs = clock.elapsed();
    trickling.join();
    // The lower bound rules out a request that failed at once for some other reason, such as a
    // refused connection. The upper bound shows that the low-speed rule ended it.
    QVERIFY2(silentMs >= 15000 && silentMs < 30000, qPrintable(QString::number(silentMs)));
    QVERIFY(!trickleOk);
    QVERIFY2(trickleMs >= 15000 && trickleMs < 30000, qPrintable(QString::number(trickleMs)));
    // A 0 ms timer turns thousands of times in 20 s when nothing blocks it.
    QVERIFY2(ticks.fired > 1000, qPrintable(QString::number(ticks.fired)));
}

// The file claims two billion elements but holds two. Code that looped over the claimed size would
// run far past the 2 s allowed for reading, merging and writing together.
void TestAccount::hugeArraySizeInSettings()
{
    {
        // The inner block closes the file, and so writes it out, before QSettings reads it.
        QFile file(cloudSettingsFileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\ngroupAllKey=Ctrl+0\n\n[groups]\nsize=2000000000\n1\\id=101\n1\\key=Ctrl+1\n"
                   "2\\id=102\n");
    }
    QElapsedTimer clock;
    clock.start();
    QSettings settings(cloudSettingsFileName, QSettings::IniFormat);
    // Element 2 has an id but no key and is therefore left out of the value.
    QCOMPARE(::groupKeysValue(settings), QStringLiteral(R"({"101":"Ctrl+1","groupAllKey":"Ctrl+0"})"));
    ::mergeGroupList(settings, {"102", "103"}, {"b", "c"});
    // Writes the changes to the file now, so that the measured time includes it.
    settings.sync();
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    // Group 103 has to follow as the third element, not after the claimed two billionth, and the
    // stored size has to be 3 now: readGroups() loops over it and would otherwise not come to an
    // end in reasonable time.
    QCOMPARE(readGroups(settings), (QStringList{"101::Ctrl+1", "102:b:", "103:c:"}));
}

void TestAccount::damagedSettingsFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("logged"); // empty: nothing logged
    // The section name lacks its closing bracket. The keys are still read, but the damage has to
    // be logged.
    QTest::newRow("section not closed")
        << QByteArray("[General]\ngroupAllKey=Ctrl+0\n[groups\n1\\id=101\n1\\key=Ctrl+1\nsize=1\n")
        << R"({"101":"Ctrl+1","groupAllKey":"Ctrl+0"})"
        << "set_cloud.ini is damaged";
    // The unreadable line is skipped without a message and the entries after it still count.
    QTest::newRow("bytes that are no text")
        << QByteArray("[groups]\n\xff\xfe\x01=\x80\nsize=2\n1\\id=101\n1\\key=Ctrl+1\n2\\id=102\n2\\key=F2\n")
        << R"({"101":"Ctrl+1","102":"F2"})"
        << "";
    // The size is cut down to the elements that exist: 3 are claimed, 1 is read, and the
    // difference is logged.
    QTest::newRow("size beyond the entries")
        << QByteArray("[groups]\nsize=3\n1\\id=101\n1\\key=Ctrl+1\n") << R"({"101":"Ctrl+1"})"
        << R"(array "groups" claims 3 entries, 1 are read)";
    // A negative size reads as no elements at all, even though element 1 is present, and it is
    // logged as well.
    QTest::newRow("negative size") << QByteArray("[groups]\nsize=-5\n1\\id=101\n1\\key=Ctrl+1\n") << "{}"
                                   << R"(array "groups" claims -5 entries, 0 are read)";
    // A size that is too small is followed: element 2 is ignored, and since the claimed count
    // could be read in full, nothing is logged.
    QTest::newRow("size below the entries")
        << QByteArray("[groups]\nsize=1\n1\\id=101\n1\\key=Ctrl+1\n2\\id=102\n2\\key=F2\n")
        << R"({"101":"Ctrl+1"})"
        << "";
}

void TestAccount::damagedSettingsFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, keys);
    QFETCH(QString, logged);
    {
        QFile file(cloudSettingsFileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The list is shared by the rows, so messages of the previous row are removed first.
    criticals.clear();
    qInstallMessageHandler(captureCriticals);
    QString value;
    {
        // The settings object lives only in this inner block. Opening, reading and closing the
        // file thus happen while the handler is installed, and whatever they log is caught.
        QSettings settings(cloudSettingsFileName, QSettings::IniFormat);
        value = ::groupKeysValue(settings);
    }
    // Taken out before the checks, because a failing check returns from the function at once and
    // would leave the handler installed.
    qInstallMessageHandler(nullptr);
    QCOMPARE(value, keys);
    if (logged.isEmpty())
        QVERIFY2(criticals.isEmpty(), qPrintable(criticals.join(' ')));
    else
        QVERIFY2(criticals.join(' ').contains(logged), qPrintable(criticals.join(' ')));
}

// No display is needed here. The core application is enough, as it still provides the event loop
// that the 0 ms timer depends on.
QTEST_GUILESS_MAIN(TestAccount)
#include "tst_account.moc"
