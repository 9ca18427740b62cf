// The device records: state from the service's status bits, the order text,
// record equality, a row record through item data, the device filters, and
// the meta-types a queued call needs by name.
#include "device/records/DeviceFilter.h"
#include "device/records/DeviceState.h"
#include "device/records/DeviceType.h"
#include "device/records/PItemData.h"
#include "device/records/RecordMetaTypes.h"
#include "device/records/UpdateDevInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>

// Takes the records by value on its own thread, as the registry does from the poll.
class RecordSink : public QObject {
    Q_OBJECT

public slots:
    void take(UpdateDevInfo info, PItemData row, DeviceState state, DeviceType type)
    {
        lastInfo = info;
        lastRow = row;
        lastState = state;
        lastType = type;
        thread = QThread::currentThread();
    }

public:
    UpdateDevInfo lastInfo;
    PItemData lastRow;
    int lastState = -1;
    int lastType = -1;
    QThread* thread = nullptr;
};

using Mutation = std::function<void(UpdateDevInfo&)>;
Q_DECLARE_METATYPE(Mutation)

class TestDeviceRecords : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void stateFromStatus_data();
    void stateFromStatus();
    void orderText_data();
    void orderText();
    void emptyRecords();
    void equality_data();
    void equality();
    void rowRecordThroughItemData();
    void filters_data();
    void filters();
    void groupKey_data();
    void groupKey();
    void queuedByName();

private:
    QTemporaryDir workDir;
};

void TestDeviceRecords::initTestCase()
{
    QVERIFY(workDir.isValid());
    QVERIFY(QDir::setCurrent(workDir.path()));
}

void TestDeviceRecords::stateFromStatus_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("usable");
    QTest::newRow("0x11 expiring wins") << 0x11 << 2 << true;
    QTest::newRow("0x10 maintenance") << 0x10 << 1 << false;
    QTest::newRow("0x01 expiring") << 0x01 << 2 << true;
    QTest::newRow("0x00 online") << 0x00 << 0 << true;
    QTest::newRow("0x20 other bit online") << 0x20 << 0 << true;
    QTest::newRow("0x30 maintenance with other bit") << 0x30 << 1 << false;
}

void TestDeviceRecords::stateFromStatus()
{
    QFETCH(int, bits);
    QFETCH(int, state);
    QFETCH(bool, usable);
    QCOMPARE(int(deviceStateFromStatus(bits)), state);
    QCOMPARE(isUsableState(state), usable);
}

void TestDeviceRecords::orderText_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "000";
    QTest::newRow("7") << 7 << "007";
    QTest::newRow("42") << 42 << "042";
    QTest::newRow("123") << 123 << "123";
    QTest::newRow("1234 not cut") << 1234 << "1234";
}

void TestDeviceRecords::orderText()
{
    QFETCH(int, order);
    QFETCH(QString, text);
    QCOMPARE(PItemData::formatOrder(order), text);
}

void TestDeviceRecords::emptyRecords()
{
    const UpdateDevInfo info;
    QVERIFY(info.id.isEmpty() && info.name.isEmpty() && info.group.isEmpty() && info.serverToken.isEmpty());
    QCOMPARE(info.type + info.order + info.status + info.vipType, 0);
    QCOMPARE(info.expireTime, qint64(0));
    QCOMPARE(isUsableState(DeviceAbsent), false);

    const PItemData row;
    QVERIFY(row.id.isEmpty() && row.orderText.isEmpty() && row.name.isEmpty() && row.group.isEmpty());
    QCOMPARE(row.usable + row.statusMark + row.vipType, 0);
    QCOMPARE(row.expireTime, qint64(0));
    QVERIFY(!row.selected && !row.checked);
    QCOMPARE(PItemDataRole, int(Qt::UserRole) + 1);
    QCOMPARE(PItemDataRole, 257);
}

void TestDeviceRecords::equality_data()
{
    QTest::addColumn<Mutation>("change");
    QTest::newRow("id") << Mutation([](UpdateDevInfo& r) { r.id = "cp1001"; });
    QTest::newRow("type") << Mutation([](UpdateDevInfo& r) { r.type = 2; });
    QTest::newRow("name") << Mutation([](UpdateDevInfo& r) { r.name += " "; });
    QTest::newRow("group") << Mutation([](UpdateDevInfo& r) { r.group = "工作室a"; });
    QTest::newRow("order") << Mutation([](UpdateDevInfo& r) { r.order = 8; });
    QTest::newRow("status") << Mutation([](UpdateDevInfo& r) { r.status = 2; });
    QTest::newRow("server token only") << Mutation([](UpdateDevInfo& r) { r.serverToken = "srv-2"; });
    QTest::newRow("expiry high bits")
        << Mutation([](UpdateDevInfo& r) { r.expireTime += (qint64(1) << 32); });
    QTest::newRow("tier") << Mutation([](UpdateDevInfo& r) { r.vipType = 3; });
}

void TestDeviceRecords::equality()
{
    QFETCH(Mutation, change);
    UpdateDevInfo a;
    a.id = "CP1001";
    a.type = DeviceCloud;
    a.name = "云手机01";
    a.group = "工作室A";
    a.order = 7;
    a.status = DeviceOnline;
    a.serverToken = "srv-1";
    a.expireTime = 1893542400;
    a.vipType = 1;
    UpdateDevInfo b = a;
    QVERIFY(a == b);
    QVERIFY(!(a != b));
    change(b);
    QVERIFY(a != b);
    QVERIFY(!(a == b));
    b = a;
    QVERIFY(a == b);
}

void TestDeviceRecords::rowRecordThroughItemData()
{
    PItemData row;
    row.id = "CP1002";
    row.orderText = PItemData::formatOrder(2);
    row.name = "云手机02";
    row.group = "----";
    row.usable = 1;
    row.checked = true;
    row.expireTime = qint64(1) << 40;
    row.statusMark = 2;
    row.vipType = 4;
    const QVariant stored = row.toVariant();
    QCOMPARE(QByteArray(stored.typeName()), QByteArray("PItemData"));
    const PItemData back = PItemData::fromVariant(stored);
    QCOMPARE(back.id, row.id);
    QCOMPARE(back.orderText, QString("002"));
    QCOMPARE(back.name, row.name);
    QCOMPARE(back.group, row.group);
    QCOMPARE(back.usable, 1);
    QCOMPARE(back.checked, true);
    QCOMPARE(back.selected, false);
    QCOMPARE(back.expireTime, row.expireTime);
    QCOMPARE(back.statusMark, 2);
    QCOMPARE(back.vipType, 4);

    // A row that holds no record, or something else, reads as an empty record.
    QVERIFY(PItemData::fromVariant(QVariant()).id.isEmpty());
    QVERIFY(PItemData::fromVariant(QVariant(QStringLiteral("CP1002"))).id.isEmpty());
}

void TestDeviceRecords::filters_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("selectedVisible");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("matches");

    QTest::newRow("all: online") << 0 << "" << 0 << "A" << false << false << true;
    QTest::newRow("all: maintenance") << 0 << "" << 1 << "A" << false << false << true;
    QTest::newRow("all: absent left out") << 0 << "" << 3 << "A" << true << true << false;
    QTest::newRow("usable: online") << 1 << "" << 0 << "" << false << false << true;
    QTest::newRow("usable: expiring") << 1 << "" << 2 << "" << false << false << true;
    QTest::newRow("usable: maintenance") << 1 << "" << 1 << "" << false << false << false;
    QTest::newRow("maintenance: maintenance") << 2 << "" << 1 << "" << false << false << true;
    QTest::newRow("maintenance: expiring") << 2 << "" << 2 << "" << false << false << false;
    QTest::newRow("selected+visible: yes") << 3 << "" << 0 << "" << true << false << true;
    QTest::newRow("selected+visible: no") << 3 << "" << 0 << "" << false << true << false;
    QTest::newRow("selected+visible: absent") << 3 << "" << 3 << "" << true << false << false;
    QTest::newRow("group exact") << 4 << "工作室A" << 0 << "工作室A" << false << false << true;
    QTest::newRow("group other case") << 4 << "groupa" << 0 << "GroupA" << false << false << false;
    QTest::newRow("group prefix") << 4 << "工作室" << 0 << "工作室A" << false << false << false;
    QTest::newRow("noGroup: ----") << 4 << "noGroup" << 0 << "----" << false << false << true;
    QTest::newRow("noGroup: empty") << 4 << "noGroup" << 1 << "" << false << false << true;
    QTest::newRow("noGroup: named group") << 4 << "noGroup" << 0 << "A" << false << false << false;
    QTest::newRow("---- argument: ----") << 4 << "----" << 0 << "----" << false << false << true;
    QTest::newRow("---- argument: empty") << 4 << "----" << 0 << "" << false << false << false;
    QTest::newRow("group: absent") << 4 << "A" << 3 << "A" << false << false << false;
    QTest::newRow("running: yes") << 5 << "" << 1 << "" << false << true << true;
    QTest::newRow("running: no") << 5 << "" << 0 << "" << true << false << false;
    QTest::newRow("unknown 6") << 6 << "" << 0 << "" << true << true << false;
    QTest::newRow("unknown -1") << -1 << "" << 0 << "" << true << true << false;
}

void TestDeviceRecords::filters()
{
    QFETCH(int, filter);
    QFETCH(QString, argument);
    QFETCH(int, state);
    QFETCH(QString, group);
    QFETCH(bool, selectedVisible);
    QFETCH(bool, running);
    QFETCH(bool, matches);
    DeviceFilter::Facts facts;
    facts.state = state;
    facts.group = group;
    facts.rowSelectedAndVisible = selectedVisible;
    facts.streamRunning = running;
    QCOMPARE(DeviceFilter::matches(filter, argument, facts), matches);
}

void TestDeviceRecords::groupKey_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::newRow("empty") << ""
                           << "noGroup";
    QTest::newRow("----") << "----"
                          << "noGroup";
    QTest::newRow("named") << "测试组"
                           << "测试组";
    QTest::newRow("---") << "---"
                         << "---";
}

void TestDeviceRecords::groupKey()
{
    QFETCH(QString, group);
    QFETCH(QString, key);
    QCOMPARE(DeviceFilter::groupKey(group), key);
}

void TestDeviceRecords::queuedByName()
{
    registerDeviceRecordTypes();
    registerDeviceRecordTypes();
    for (const char* name : {"DeviceState", "DeviceType", "UpdateDevInfo", "PItemData"})
        QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);

    QThread worker;
    RecordSink sink;
    sink.moveToThread(&worker);
    worker.start();
    UpdateDevInfo info;
    info.id = "CP1003";
    info.serverToken = "srv-1003";
    info.expireTime = qint64(1) << 33;
    PItemData row;
    row.id = "CP1003";
    row.orderText = "003";
    QVERIFY(QMetaObject::invokeMethod(&sink, "take", Qt::QueuedConnection, Q_ARG(UpdateDevInfo, info),
                                      Q_ARG(PItemData, row), Q_ARG(DeviceState, DeviceMaintenance),
                                      Q_ARG(DeviceType, DeviceCloud)));
    QTRY_VERIFY(sink.thread == &worker);
    worker.quit();
    QVERIFY(worker.wait(5000));
    QVERIFY(sink.lastInfo == info);
    QCOMPARE(sink.lastRow.orderText, QString("003"));
    QCOMPARE(sink.lastState, 1);
    QCOMPARE(sink.lastType, 3);
}

QTEST_GUILESS_MAIN(TestDeviceRecords)
#include "tst_devicerecords.moc"
