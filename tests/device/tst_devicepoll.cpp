// The device-list poll and the registry against simcloud: the exact list
// request, the records it yields, the cadence of the loop, the status counts
// and group names, the fall-back when the service fails, and the devices the
// registry gains, updates and drops; plus the connect-information reply.
#include "device/ConnectInfo.h"
#include "device/DevicePhone.h"
#include "device/poll/MakeDevPhone.h"
#include "device/poll/ScanThread.h"
#include "device/registry/DeviceManager.h"
#include "foundation/SessionGlobals.h"
#include "phoneview/grid/PhonePanel.h"
#include "simcloud/client/SimCloud.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <httplib.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

// Filled while connectInfo has captureMessages installed and cleared there before each parse, so a
// count covers one reply.
QStringList logLines;

void captureMessages(QtMsgType, const QMessageLogContext&, const QString& text)
{
    logLines << text;
}

const QString listPath = QStringLiteral("/api/user/GetDevicesList");

// Unpacks the first argument of each spied call, in the order the signals came. The conversion
// relies on UpdateDevInfo being a registered metatype.
QList<UpdateDevInfo> recordsOf(const QSignalSpy& spy)
{
    QList<UpdateDevInfo> records;
    for (const QList<QVariant>& call : spy)
        records.append(call.at(0).value<UpdateDevInfo>());
    return records;
}

// Matches the id exactly, case included, and the first match wins. An absent id gives a default
// record rather than an error, so the caller checks the number of records first.
UpdateDevInfo recordFor(const QList<UpdateDevInfo>& records, const QString& id)
{
    for (const UpdateDevInfo& r : records)
        if (r.id == id)
            return r;
    return UpdateDevInfo();
}

// Keeps the order of the list, so comparing the result also checks how the registry sorts its
// devices.
QStringList idsOf(const QList<QSharedPointer<DevicePhone>>& devices)
{
    QStringList ids;
    for (const auto& d : devices)
        ids << d->getId();
    return ids;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and this order matters. ScanThread
// remembers the last valid list across tests, and the registry made in registryFollowsTheList is
// used by later tests. Moving noListBeforeAnyValidReply down, or a registry test up, breaks them.
class TestDevicePoll : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void noListBeforeAnyValidReply_data();
    void noListBeforeAnyValidReply();
    void listRequestAndRecords();
    void recordsHandedOn_data();
    void recordsHandedOn();
    void lastListWhenServiceFails();
    void retriesStopAtFirstValidReply();
    void cadence();
    void finishedOnceAfterScan();
    void registryFollowsTheList();
    void badReplyKeepsDevices_data();
    void badReplyKeepsDevices();
    void idListedTwiceMakesOneDevice();
    void connectInfo_data();
    void connectInfo();
    void stepsThatChangeNothingCostNothing();
    void connectInfoWithoutTileIsNoStart();
    void allStartingScanDoesNothing();

private:
    bool changeDevice(const QJsonObject& change) const;
    void restoreDevices() const;

    // Becomes the working directory, so files written under relative names land here and vanish
    // with it. It is declared before sim and therefore destroyed after it.
    QTemporaryDir dir;
    SimCloud sim;
    // The device list as simcloud first served it, as compact JSON, taken before a test can change
    // it.
    QByteArray fixtureDevices;
    // The registry is handed the raw pointer, so the panel is held by the test object and not by
    // the one test that creates it.
    std::unique_ptr<PhonePanel> panel;
};

// Posts a partial record: the id picks the device and the other keys replace its fields. An id
// that simcloud does not hold adds a device, which is how registryFollowsTheList gets "cp1001". A
// reply without "ok" counts as failure.
bool TestDevicePoll::changeDevice(const QJsonObject& change) const
{
    return sim.post(QStringLiteral("/sim/devices"), QJsonDocument(change)).object().value("ok").toBool();
}

// Puts the whole snapshot back in one request, so deleted devices return, added ones go and
// changed fields are undone.
void TestDevicePoll::restoreDevices() const
{
    httplib::Client client("127.0.0.1", sim.httpPort());
    client.Put("/sim/devices", fixtureDevices.toStdString(), "application/json");
}

void TestDevicePoll::initTestCase()
{
    // Queued connections store a copy of the argument and need the type known at run time, as does
    // the spy that recordsOf reads.
    qRegisterMetaType<UpdateDevInfo>("UpdateDevInfo");
    QVERIFY(dir.isValid());
    // Must come before the settings below, because their file is named by a relative path.
    QDir::setCurrent(dir.path());
    QVERIFY(sim.start());
    sessionToken.set(QStringLiteral("tok-demo-fixture"));
    fixtureDevices = sim.get(QStringLiteral("/sim/devices")).toJson(QJsonDocument::Compact);

    // Names for groups 101 and 102, which recordsHandedOn expects in place of the ids. Ids 999 and
    // 0 have no entry here, and rows there depend on that.
    QSettings groups(QStringLiteral("set_cloud.ini"), QSettings::IniFormat);
    groups.beginWriteArray(QStringLiteral("groups"));
    groups.setArrayIndex(0);
    groups.setValue(QStringLiteral("id"), 101);
    groups.setValue(QStringLiteral("name"), QStringLiteral("工作室A"));
    groups.setArrayIndex(1);
    groups.setValue(QStringLiteral("id"), 102);
    groups.setValue(QStringLiteral("name"), QStringLiteral("测试组"));
    groups.endArray();
    groups.sync();
}

// Runs before each test function and again before each data row. It resets simcloud alone: the
// list ScanThread remembers and the devices in the registry carry over, so tests that need a known
// registry scan first.
void TestDevicePoll::init()
{
    sim.clearCanned();
    sim.clearRequests();
    restoreDevices();
}

// A QThread must not be destroyed while it runs, so the loop is told to stop and then waited for.
// If it has already ended, wait returns at once.
void TestDevicePoll::cleanupTestCase()
{
    ScanThread::instance()->stop();
    ScanThread::instance()->wait();
}

// Runs first: no valid list has been seen yet, so there is nothing to fall back on.
void TestDevicePoll::noListBeforeAnyValidReply_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // The body alone would pass as an empty list, so it is the status that makes this reply
    // invalid.
    QTest::newRow("server error") << 500 << QByteArray(R"({"message":"","data":[]})");
    QTest::newRow("not JSON") << 200 << QByteArray("<html>busy</html>");
    QTest::newRow("no data") << 200 << QByteArray(R"({"message":"登录已失效，请重新登录"})");
    QTest::newRow("data not an array") << 200 << QByteArray(R"({"message":"","data":{"DevicesID":"x"}})");
    // A well-formed empty list, but past the reply cap.
    QTest::newRow("past the reply cap")
        << 200
        << QByteArray(R"({"message":"","data":[)") + QByteArray(17 * 1024 * 1024, ' ') + QByteArray("]}");
}

void TestDevicePoll::noListBeforeAnyValidReply()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    // Without the trailing count that other tests pass, the canned reply answers all the tries.
    sim.setCanned(listPath, status, body);
    // Starts with a dummy record to show that a failed fetch empties the caller's list instead of
    // leaving old entries in it.
    QList<UpdateDevInfo> records{UpdateDevInfo()};
    QVERIFY(!ScanThread::instance()->fetchCloudDevices(records));
    QVERIFY(records.isEmpty());
    // An invalid reply is tried again, up to three requests in total.
    QCOMPARE(sim.requests(listPath).size(), 3);

    QSignalSpy counts(ScanThread::instance(), &ScanThread::refreshCloudPhoneNumSig);
    QSignalSpy old(ScanThread::instance(), &ScanThread::findOldDevice);
    // Called directly, the scan runs on the test's thread, and the spies hold its signals when it
    // returns.
    ScanThread::instance()->scanCloudDevice();
    QCOMPARE(counts.size(), 1);
    // Even without a list the counts are announced, as zeros. No device is reported as gone, since
    // a failed fetch says nothing about which devices exist.
    QCOMPARE(counts.at(0), (QList<QVariant>{false, 0, 0, 0}));
    QCOMPARE(old.size(), 0);
}

void TestDevicePoll::listRequestAndRecords()
{
    QList<UpdateDevInfo> records;
    QVERIFY(ScanThread::instance()->fetchCloudDevices(records));

    const QJsonArray requests = sim.requests(listPath);
    // A valid first reply ends the tries, so one request is seen where a failing service gets
    // three.
    QCOMPARE(requests.size(), 1);
    const QJsonObject request = requests.at(0).toObject();
    QCOMPARE(request.value("method").toString(), QStringLiteral("POST"));
    QCOMPARE(request.value("body").toString(), QStringLiteral("token=tok-demo-fixture"));
    QCOMPARE(request.value("headers").toObject().value("Content-Type").toString(),
             QStringLiteral("application/x-www-form-urlencoded"));

    QCOMPARE(records.size(), 8);
    const UpdateDevInfo first = records.at(0);
    QCOMPARE(first.id, QStringLiteral("CP1001"));
    QCOMPARE(first.type, int(DeviceCloud));
    QCOMPARE(first.name, QStringLiteral("云手机01"));
    QCOMPARE(first.group, QStringLiteral("101"));
    QCOMPARE(first.order, 1);
    QCOMPARE(first.status, 0);
    QCOMPARE(first.serverToken, QStringLiteral("srv-1001-aaaaaa"));
    // Seconds since the epoch, not milliseconds.
    QCOMPARE(first.expireTime, qint64(1893542400));
    QCOMPARE(first.vipType, 1);
    // As fetched, a device in no group carries "0" and the raw status bits.
    QCOMPARE(records.at(6).group, QStringLiteral("0"));
    // The scan later turns these bits into a state, here 1 for 0x10; recordsHandedOn checks that
    // step.
    QCOMPARE(records.at(6).status, 0x10);
}

// Each row changes one field of CP1001 and states what the scan must hand on for it.
void TestDevicePoll::recordsHandedOn_data()
{
    QTest::addColumn<QJsonObject>("change");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("state");
    QTest::addColumn<qint64>("expiry");
    // Numbers of devices in state 0, 1 and 2, in that order. The fixture has one device with 0x10,
    // giving 7, 1, 0 of eight. Moving CP1001 to state 1 gives 6, 2, 0, and moving it to state 2
    // gives 6, 1, 1.
    QTest::addColumn<QList<int>>("counts");

    const qint64 fixtureExpiry = 1893542400;
    QTest::newRow("fixture") << QJsonObject() << "工作室A" << 0 << fixtureExpiry << QList<int>{7, 1, 0};
    // Both bits are set, 0x10 and 0x01, and 0x01 wins: the device counts as expiring and not also
    // as maintenance.
    QTest::newRow("0x11 is expiring")
        << QJsonObject{{"statusBits", 0x11}} << "工作室A" << 2 << fixtureExpiry << QList<int>{6, 1, 1};
    QTest::newRow("0x10 is maintenance")
        << QJsonObject{{"statusBits", 0x10}} << "工作室A" << 1 << fixtureExpiry << QList<int>{6, 2, 0};
    QTest::newRow("0x01 is expiring")
        << QJsonObject{{"statusBits", 0x01}} << "工作室A" << 2 << fixtureExpiry << QList<int>{6, 1, 1};
    // Neither 0x10 nor 0x01 is set, so the other bit leaves the device in state 0.
    QTest::newRow("0x20 is online") << QJsonObject{{"statusBits", 0x20}} << "工作室A" << 0 << fixtureExpiry
                                    << QList<int>{7, 1, 0};
    QTest::newRow("other group") << QJsonObject{{"groupId", 102}} << "测试组" << 0 << fixtureExpiry
                                 << QList<int>{7, 1, 0};
    // An id without a name gives an empty group, the same as id 0, and not the number as text.
    QTest::newRow("group not in the table")
        << QJsonObject{{"groupId", 999}} << "" << 0 << fixtureExpiry << QList<int>{7, 1, 0};
    QTest::newRow("no group") << QJsonObject{{"groupId", 0}} << "" << 0 << fixtureExpiry
                              << QList<int>{7, 1, 0};
    // Eight in the morning at +08:00 is midnight UTC, hence 1893456000. Ignoring the offset would
    // give a value 28800 seconds higher if read as UTC.
    QTest::newRow("expiry with an offset") << QJsonObject{{"expirationText", "2030-01-01T08:00:00+08:00"}}
                                           << "工作室A" << 0 << qint64(1893456000) << QList<int>{7, 1, 0};
    // A date without a zone means local midnight, so the expected value is worked out on the
    // machine at hand and the row holds in any time zone.
    QTest::newRow("expiry as a local date")
        << QJsonObject{{"expirationText", "2030-01-01"}} << "工作室A" << 0
        << QDateTime(QDate(2030, 1, 1), QTime(0, 0)).toSecsSinceEpoch() << QList<int>{7, 1, 0};
    // Text that is no date gives 0, and the device is still handed on and counted.
    QTest::newRow("expiry not a date")
        << QJsonObject{{"expirationText", "soon"}} << "工作室A" << 0 << qint64(0) << QList<int>{7, 1, 0};
}

void TestDevicePoll::recordsHandedOn()
{
    QFETCH(QJsonObject, change);
    QFETCH(QString, group);
    QFETCH(int, state);
    QFETCH(qint64, expiry);
    QFETCH(QList<int>, counts);
    // The rows leave out the id, so it is added here. For the "fixture" row the id is all that is
    // posted, which changes nothing.
    change.insert("id", "CP1001");
    QVERIFY(changeDevice(change));

    QSignalSpy records(ScanThread::instance(), &ScanThread::updateDeviceInfo);
    QSignalSpy numbers(ScanThread::instance(), &ScanThread::refreshCloudPhoneNumSig);
    ScanThread::instance()->scanCloudDevice();
    // One record for each of the eight devices, whatever was changed. This check also makes the
    // lookups by id below meaningful.
    QCOMPARE(records.size(), 8);
    const UpdateDevInfo record = recordFor(recordsOf(records), QStringLiteral("CP1001"));
    QCOMPARE(record.group, group);
    QCOMPARE(record.status, state);
    QCOMPARE(record.expireTime, expiry);
    // CP1008 is in no group. The "0" it carries as fetched must have become an empty name by now.
    QCOMPARE(recordFor(recordsOf(records), QStringLiteral("CP1008")).group, QString());
    QCOMPARE(numbers.size(), 1);
    QCOMPARE(numbers.at(0), (QList<QVariant>{false, counts[0], counts[1], counts[2]}));
}

void TestDevicePoll::lastListWhenServiceFails()
{
    QList<UpdateDevInfo> records;
    // This good fetch gives ScanThread a list to remember; the failure below needs it.
    QVERIFY(ScanThread::instance()->fetchCloudDevices(records));
    QCOMPARE(records.size(), 8);
    sim.clearRequests();
    sim.setCanned(listPath, 503, "down");
    // Still true, unlike in noListBeforeAnyValidReply: after three failed tries the remembered
    // list stands in for the reply.
    QVERIFY(ScanThread::instance()->fetchCloudDevices(records));
    QCOMPARE(records.size(), 8);
    QCOMPARE(sim.requests(listPath).size(), 3);
}

void TestDevicePoll::retriesStopAtFirstValidReply()
{
    // The last argument limits the canned reply to one use. The empty body fails the first try,
    // the second reaches the real list, and the third is never made.
    sim.setCanned(listPath, 200, "", 0, 1);
    QList<UpdateDevInfo> records;
    QVERIFY(ScanThread::instance()->fetchCloudDevices(records));
    QCOMPARE(records.size(), 8);
    QCOMPARE(sim.requests(listPath).size(), 2);
}

// The loop's waits go through a recording sleep function, so ticks are counted, not timed.
void TestDevicePoll::cadence()
{
    ScanThread* poll = ScanThread::instance();
    std::mutex eventsMutex;
    QList<int> scanTicks;
    int ticks = 0;
    QList<int> waits;
    const SimCloud& simRef = sim;
    poll->setSleepFunction([&](int ms) {
        // The sleep function runs on the poll's thread. Its posts are made inside the replaced
        // sleep, so a change is in place before the loop goes on to the scan of that tick.
        std::lock_guard<std::mutex> lock(eventsMutex);
        waits.append(ms);
        // The waits before the first scans have another length and are recorded but not counted as
        // ticks.
        if (ms != ScanThread::tickMs)
            return;
        ++ticks;
        // Before the scan of tick 10 a device loses its server token; it gets it back before tick 21.
        if (ticks == 10)
            simRef.post(QStringLiteral("/sim/devices"),
                        QJsonDocument(QJsonObject{{"id", "CP1003"}, {"serverToken", ""}}));
        if (ticks == 19)
            simRef.post(QStringLiteral("/sim/devices"),
                        QJsonDocument(QJsonObject{{"id", "CP1003"}, {"serverToken", "srv-1003-cccccc"}}));
        if (ticks == 32)
            ScanThread::instance()->stop();
    });
    // The connection must be direct. The slot then runs on the poll's thread during the scan and
    // reads the current tick; a queued call would wait for this thread's event loop, which is
    // blocked in wait() below.
    const QMetaObject::Connection watch = connect(
        poll, &ScanThread::refreshCloudPhoneNumSig, poll,
        [&] {
            std::lock_guard<std::mutex> lock(eventsMutex);
            scanTicks.append(ticks);
        },
        Qt::DirectConnection);

    poll->startOnce();
    QVERIFY(poll->isRunning());
    // The waits checked below would show another start.
    poll->startOnce(); // already running: no second wait
    QVERIFY(poll->wait(30000));
    // Both lambdas refer to locals of this function, and later tests scan again, so both are
    // removed before it returns.
    disconnect(watch);
    poll->setSleepFunction({});

    std::lock_guard<std::mutex> lock(eventsMutex);
    // The run opens with two waits of firstScanDelayMs. Then the scan at tick 10 finds the token
    // missing, and scans follow at the multiples of three: 12, 15, 18, 21. Tick 20 has none, as
    // the short rhythm replaces the long one. The token is back from tick 19, the scan at 21 sees
    // it, and the next scan is at 30. The loop stops at 32.
    QCOMPARE(waits.mid(0, 2), (QList<int>{ScanThread::firstScanDelayMs, ScanThread::firstScanDelayMs}));
    // The first scan, at once again at tick 0, then every 10 ticks, every 3 while a token is missing.
    QCOMPARE(scanTicks, (QList<int>{0, 0, 10, 12, 15, 18, 21, 30}));
    // The scan at tick 21 found all tokens present and cleared the flag.
    QVERIFY(!poll->hasNoToken());
}

void TestDevicePoll::finishedOnceAfterScan()
{
    ScanThread* poll = ScanThread::instance();
    // The first scan of the run had the flag set; let its announcement pass.
    QTest::qWait(1200);
    QSignalSpy finished(poll, &ScanThread::finshedScan);
    poll->setEmitFinish();
    QElapsedTimer clock;
    clock.start();
    poll->scanCloudDevice();
    const qint64 scanEnd = clock.elapsed();
    // The scan itself uses up the flag, although the signal it asks for comes later.
    QVERIFY(!poll->emitsFinish());
    QVERIFY(finished.wait(3000));
    // The signal follows about a second after the scan; the bound of 950 leaves some slack for
    // timer rounding.
    QVERIFY(clock.elapsed() - scanEnd >= 950);
    // The flag is not set again, so this scan must announce nothing. The wait outlasts the delay,
    // which gives a wrong second signal time to show.
    poll->scanCloudDevice();
    QTest::qWait(1300);
    QCOMPARE(finished.size(), 1);
}

void TestDevicePoll::registryFollowsTheList()
{
    panel = std::make_unique<PhonePanel>();
    // The registry does not create itself on first use; instance() gives null until createInstance
    // has run.
    QVERIFY(!Device::DeviceManager::instance());
    Device::DeviceManager::createInstance(nullptr, panel.get());
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    QVERIFY(registry);
    ScanThread* poll = ScanThread::instance();
    // These three connections stay for the rest of the run, so each later scan also changes the
    // registry.
    connect(MakeDevPhone::instance(), &MakeDevPhone::findANewDeviceShared, registry,
            &Device::DeviceManager::findANewDeviceShared);
    // Queued, so the registry takes the records from the event loop after the scan has returned.
    // That is why the checks after a scan are QTRY ones, which keep the loop turning.
    connect(poll, &ScanThread::updateDeviceInfo, registry, &Device::DeviceManager::updateDeviceInfo,
            Qt::QueuedConnection);
    connect(poll, &ScanThread::findOldDevice, registry, &Device::DeviceManager::findOldDevice,
            Qt::QueuedConnection);

    poll->scanCloudDevice();
    QTRY_COMPARE(registry->getDeviceList().size(), 8);
    QSharedPointer<DevicePhone> first;
    QVERIFY(registry->getDeviceById(QStringLiteral("CP1001"), first));
    // The device can be in the registry before its record has been applied, so its name is waited
    // for separately.
    QTRY_COMPARE(first->getName(), QStringLiteral("云手机01"));
    QCOMPARE(first->getGroup(), QStringLiteral("工作室A"));
    QCOMPARE(first->getExpireTime(), qint64(1893542400));
    QCOMPARE(first->getLastInfo().serverToken, QStringLiteral("srv-1001-aaaaaa"));
    // "noGroup" selects the devices whose group name is empty.
    QCOMPARE(idsOf(registry->getDeviceList(FilterGroup, QStringLiteral("noGroup"))),
             (QStringList{"CP1007", "CP1008"}));
    QCOMPARE(idsOf(registry->getDeviceList(FilterMaintenance)), QStringList{"CP1007"});
    // Eight devices less CP1007, which is in maintenance.
    QCOMPARE(registry->getDeviceList(FilterUsable).size(), 7);

    // A change reaches the device; a vanished device goes; ids differ by case.
    QVERIFY(changeDevice({{"id", "CP1002"}, {"name", "改名"}, {"order", 9}}));
    // Deleted in simcloud, the device is missing from the next valid list, and that absence makes
    // the scan report it as old.
    QVERIFY(sim.del(QStringLiteral("/sim/devices/CP1008")).object().value("ok").toBool());
    QVERIFY(changeDevice({{"id", "cp1001"}, {"name", "小写"}, {"order", 20}, {"serverToken", "srv-lower"}}));
    poll->scanCloudDevice();
    QTRY_VERIFY(!registry->isDeviceExist(QStringLiteral("CP1008")));
    QTRY_VERIFY(registry->isDeviceExist(QStringLiteral("cp1001")));
    QSharedPointer<DevicePhone> second;
    QVERIFY(registry->getDeviceById(QStringLiteral("CP1002"), second));
    QTRY_COMPARE(second->getName(), QStringLiteral("改名"));
    QCOMPARE(second->getOrder(), 9);
    // The list is sorted by order, and 20 is the highest, so the new device comes last.
    QCOMPARE(registry->getDeviceList().last()->getId(), QStringLiteral("cp1001"));
    // Eight, less CP1008, plus "cp1001". A lookup that ignored case would have merged the new
    // device with CP1001 and left seven.
    QCOMPARE(registry->getDeviceList().size(), 8);
}

// Unlike in noListBeforeAnyValidReply, a list is remembered by now, so these replies must lead
// back to it.
void TestDevicePoll::badReplyKeepsDevices_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("server error") << 502 << QByteArray("bad gateway");
    QTest::newRow("not JSON") << 200 << QByteArray("{\"message\":");
    QTest::newRow("no data") << 200 << QByteArray(R"({"message":"系统繁忙"})");
}

void TestDevicePoll::badReplyKeepsDevices()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    QVERIFY(registry);
    // Simcloud has its fixture back, but the registry still holds what earlier tests left. This
    // scan brings the two together.
    ScanThread::instance()->scanCloudDevice();
    const QStringList fixtureIds{"CP1001", "CP1002", "CP1003", "CP1004",
                                 "CP1005", "CP1006", "CP1007", "CP1008"};
    QTRY_COMPARE(idsOf(registry->getDeviceList()), fixtureIds);

    sim.setCanned(listPath, status, body);
    // Made after the first scan, which may rightly report leftover devices as gone.
    QSignalSpy old(ScanThread::instance(), &ScanThread::findOldDevice);
    ScanThread::instance()->scanCloudDevice();
    // Lets queued calls reach the registry, so that a wrong removal would show in the list below.
    QTest::qWait(50);
    QCOMPARE(old.size(), 0);
    QCOMPARE(idsOf(registry->getDeviceList()), fixtureIds);
}

void TestDevicePoll::idListedTwiceMakesOneDevice()
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    QVERIFY(registry);
    // The entries share an id but differ in name, token and status; 16 is 0x10, maintenance. The
    // outcome therefore tells which one was used.
    const QByteArray twice = R"({"message":"","data":[
        {"DevicesID":"TWICE","Name":"a","GroupID":0,"OrdinalNumber":30,"Status":0,"ServerToken":"t1","ExpirationTime":"2030-01-01T00:00:00Z","ProductType":1},
        {"DevicesID":"TWICE","Name":"b","GroupID":0,"OrdinalNumber":31,"Status":16,"ServerToken":"t2","ExpirationTime":"2030-01-01T00:00:00Z","ProductType":1}]})";
    sim.setCanned(listPath, 200, twice, 0, 1);
    QSignalSpy records(ScanThread::instance(), &ScanThread::updateDeviceInfo);
    QSignalSpy numbers(ScanThread::instance(), &ScanThread::refreshCloudPhoneNumSig);
    ScanThread::instance()->scanCloudDevice();
    QCOMPARE(records.size(), 1);
    // The first entry wins and the second is not counted: one device in state 0 and none in
    // maintenance.
    QCOMPARE(numbers.at(0), (QList<QVariant>{false, 1, 0, 0}));
    // The reply is valid, so devices it does not list are dropped, and the fixture's devices leave
    // the registry.
    QTRY_COMPARE(idsOf(registry->getDeviceList()), QStringList{"TWICE"});
    QTRY_COMPARE(registry->getDeviceList().at(0)->getName(), QStringLiteral("a"));
}

void TestDevicePoll::connectInfo_data()
{
    QTest::addColumn<QByteArray>("reply");
    // The expected text is instance code, address, port and session joined by commas. An empty
    // value means that the reply must be refused.
    QTest::addColumn<QString>("connect");
    QTest::newRow("port last")
        << QByteArray(
               R"({"message":"成功","data":{"sessionId":"s1","instanceCode":"i1","controlIp":"1.2.3.4","controlPort":9000}})")
        << "i1,1.2.3.4,9000,s1";
    QTest::newRow("port first")
        << QByteArray(
               R"({"data":{"controlPort":9000,"controlIp":"1.2.3.4","instanceCode":"i1","sessionId":"s1"}})")
        << "i1,1.2.3.4,9000,s1";
    // The fields may also stand at the top level without "data", the port may be text, and the
    // address may be a host name.
    QTest::newRow("flat object, port as text")
        << QByteArray(
               R"({"sessionId":"s1","instanceCode":"i1","controlIp":"phone.example","controlPort":"9000"})")
        << "i1,phone.example,9000,s1";
    QTest::newRow("no session")
        << QByteArray(R"({"data":{"instanceCode":"i1","controlIp":"1.2.3.4","controlPort":9000}})") << "";
    // Valid ports run from 1 to 65535. This row and the next ones test both ends.
    QTest::newRow("port zero")
        << QByteArray(
               R"({"data":{"sessionId":"s1","instanceCode":"i1","controlIp":"1.2.3.4","controlPort":0}})")
        << "";
    QTest::newRow("port too large")
        << QByteArray(
               R"({"data":{"sessionId":"s1","instanceCode":"i1","controlIp":"1.2.3.4","controlPort":70000}})")
        << "";
    QTest::newRow("port at the top")
        << QByteArray(
               R"({"data":{"sessionId":"s1","instanceCode":"i1","controlIp":"1.2.3.4","controlPort":65535}})")
        << "i1,1.2.3.4,65535,s1";
    // Was cast to int before its range was checked.
    QTest::newRow("port past an int")
        << QByteArray(
               R"({"data":{"sessionId":"s1","instanceCode":"i1","controlIp":"1.2.3.4","controlPort":9545555515}})")
        << "";
    QTest::newRow("port past any integer")
        << QByteArray(
               R"({"data":{"sessionId":"s1","instanceCode":"i1","controlIp":"1.2.3.4","controlPort":1e300}})")
        << "";
    QTest::newRow("port negative")
        << QByteArray(
               R"({"data":{"sessionId":"s1","instanceCode":"i1","controlIp":"1.2.3.4","controlPort":-9000}})")
        << "";
    // Refused rather than cut down to 9000.
    QTest::newRow("port a fraction")
        << QByteArray(
               R"({"data":{"sessionId":"s1","instanceCode":"i1","controlIp":"1.2.3.4","controlPort":9000.5}})")
        << "";
    QTest::newRow("port text too long")
        << QByteArray(
               R"({"data":{"sessionId":"s1","instanceCode":"i1","controlIp":"1.2.3.4","controlPort":"9545555515"}})")
        << "";
    QTest::newRow("port with more")
        << QByteArray(
               R"({"data":{"sessionId":"s1","instanceCode":"i1","controlIp":"1.2.3.4","controlPort":"9000,x"}})")
        << "";
    QTest::newRow("address no host")
        << QByteArray(
               R"({"data":{"sessionId":"s1","instanceCode":"i1","controlIp":"1.2.3.4;rm","controlPort":9000}})")
        << "";
    // The comma separates the parts of the result, so one inside a value would shift the fields
    // for whoever splits it.
    QTest::newRow("comma in session")
        << QByteArray(
               R"({"data":{"sessionId":"s,1","instanceCode":"i1","controlIp":"1.2.3.4","controlPort":9000}})")
        << "";
    QTest::newRow("not JSON") << QByteArray(R"(sessionId":"s1" instanceCode":"i1")") << "";
}

void TestDevicePoll::connectInfo()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, connect);
    // A marker value: a refused reply must leave the caller's text as it was.
    QString text = QStringLiteral("untouched");
    logLines.clear();
    // Installed just around the parse, so messages from the rest of the test are not collected.
    qInstallMessageHandler(captureMessages);
    const bool parsed = Device::parseConnectInfo(reply, text);
    qInstallMessageHandler(nullptr);
    QCOMPARE(parsed, !connect.isEmpty());
    QCOMPARE(text, connect.isEmpty() ? QStringLiteral("untouched") : connect);
    // A port out of range is refused aloud.
    const bool badPort = QByteArray(QTest::currentDataTag()).startsWith("port") && connect.isEmpty();
    // The expected count comes from the row's name: a refused row that starts with "port" must log
    // exactly one such line, and other rows none. Renaming a row can therefore change what is
    // expected of it.
    QCOMPARE(logLines.filter(QStringLiteral("controlPort is no port")).size(), badPort ? 1 : 0);
}

// Two hundred devices in the middle of a start step whose answer never comes:
// the step timer lets each through on every tick, but a step that changes
// nothing must not use up the tick's budget, so the device behind them
// starts on the next tick, long before the budget could walk round to it.
void TestDevicePoll::stepsThatChangeNothingCostNothing()
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    QVERIFY(registry);
    // A thread that never runs: the devices' step answers stay queued, so their steps stay in progress.
    QThread frozen;
    // Declared after the thread, so the devices held here are released before the thread object
    // they belong to is destroyed.
    QList<QSharedPointer<DevicePhone>> waiting;
    for (int i = 0; i < 200; ++i) {
        QSharedPointer<DevicePhone> device(
            new DevicePhone(QStringLiteral("WAIT%1").arg(i), DeviceCloud, QStringLiteral("wait"), nullptr));
        // Must be called from the thread the device lives in now. Afterwards events posted to the
        // device wait in a queue that nobody empties.
        device->moveToThread(&frozen);
        Device::DevicePhoneSate* sate = device->DevState();
        sate->setUsable(true);
        sate->setOnoff(true);
        // Takes the first step at once, without waiting for the registry's timer.
        sate->DealEvent();
        QCOMPARE(sate->state(), int(Device::DevicePhoneSate::ShellStep));
        // A waiting device would be passed over by the timer, and then it would not test the
        // budget.
        QVERIFY(!sate->isWaiting());
        registry->findANewDeviceShared(device);
        waiting.append(device);
    }
    QSharedPointer<DevicePhone> last(
        new DevicePhone(QStringLiteral("LAST"), DeviceCloud, QStringLiteral("last"), nullptr));
    last->moveToThread(&frozen);
    // Registered after the two hundred, so it stands behind them. DealEvent is not called for it
    // here, so the registry's own tick has to start it.
    registry->findANewDeviceShared(last);
    last->DevState()->setUsable(true);
    last->DevState()->setOnoff(true);
    QTRY_VERIFY_WITH_TIMEOUT(last->DevState()->state() == int(Device::DevicePhoneSate::ShellStep), 40);
    // The two hundred were visited but must not have moved: their step is still the one they
    // began.
    for (const auto& device : waiting)
        QCOMPARE(device->DevState()->step(), Device::DevicePhoneSate::InProgress);
    waiting.append(last);
    for (const auto& device : waiting) {
        // Switched off and taken out of the registry, so that its timer no longer visits devices
        // of a thread that ends with this function.
        device->DevState()->setOnoff(false);
        registry->findOldDevice(device->getId());
    }
}

// The service gives the connect information but the grid holds no tile for
// the device: nothing would show the stream, so the device does not count
// itself as streaming.
void TestDevicePoll::connectInfoWithoutTileIsNoStart()
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    QVERIFY(registry);
    // Brings the fixture's devices back after tests that replaced or removed them.
    ScanThread::instance()->scanCloudDevice();
    QSharedPointer<DevicePhone> device;
    // Waits for the token as well, since the device may be registered before its record arrives.
    QTRY_VERIFY(registry->getDeviceById(QStringLiteral("CP1004"), device) &&
                !device->getLastInfo().serverToken.isEmpty());
    // The precondition of the test: the grid has no tile for this device.
    QVERIFY(!registry->getPhone(QStringLiteral("CP1004")));
    sim.clearRequests();
    device->startScrcpySlot();
    // The request is made before startScrcpySlot returns, so it can be counted without waiting.
    QCOMPARE(sim.requests(QStringLiteral("/api/pulvane/getPhoneConnectInfo")).size(), 1);
    // The hand-over looks for the tile on this (the GUI) thread.
    QTest::qWait(200);
    QVERIFY(!device->isScrcpyRunning());
    // The start was not completed, so no screen cast is reported to the service either.
    QCOMPARE(sim.requests(QStringLiteral("/api/user/DeviceScreenCast")).size(), 0);
}

void TestDevicePoll::allStartingScanDoesNothing()
{
    ScanThread* poll = ScanThread::instance();
    poll->setIsAllStarting(true);
    QSignalSpy counts(poll, &ScanThread::refreshCloudPhoneNumSig);
    // The refresh invokes the scan by name.
    QVERIFY(QMetaObject::invokeMethod(poll, "scanCloudDevice", Qt::QueuedConnection));
    // The queued call runs when this wait turns the event loop. Without the wait the zeros below
    // would prove nothing.
    QTest::qWait(200);
    QCOMPARE(counts.size(), 0);
    QCOMPARE(sim.requests(listPath).size(), 0);
    poll->setIsAllStarting(false);
    // The same call by name now scans, which shows that the flag held it back before and not a
    // failed invocation.
    QVERIFY(QMetaObject::invokeMethod(poll, "scanCloudDevice", Qt::QueuedConnection));
    QTRY_COMPARE(counts.size(), 1);
}

// Supplies the application object that widgets and the event-loop waits above need.
QTEST_MAIN(TestDevicePoll)
#include "tst_devicepoll.moc"
