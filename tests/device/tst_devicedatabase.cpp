// The local device store on temporary files: a round trip of every field,
// the next free order, duplicate ids, updates that keep the parameters, the
// three list reads with the id mapping, transactions, values that look like
// SQL, and a store that is corrupt or cannot be opened.
#include "device/DeviceDatabase.h"
#include "device/DevicePhone.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using Device::DeviceDatabase;
using Device::DevicePhone;

class TstDeviceDatabase : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void roundTrip();
    void absentRow();
    void maxOrder();
    void duplicateId();
    void updateKeepsParameters();
    void writesToAbsentRowsSucceed();
    void listReads();
    void idMappingBothWays();
    void valuesAreNeverSql();
    void transactions();
    void corruptFileIsLeftAlone();
    void unopenableFile();
    void instanceInWorkingFolder();

private:
    QStringList ids(const QList<QSharedPointer<DevicePhone>>& list) const;
    DevicePhone device(const QString& id, int order, const QString& name, const QString& group) const;

    QTemporaryDir dir;
    std::unique_ptr<DeviceDatabase> db;
    int serial = 0;
};

void TstDeviceDatabase::init()
{
    QVERIFY(dir.isValid());
    ++serial;
    db = std::make_unique<DeviceDatabase>(nullptr, dir.filePath(QString("store%1.db").arg(serial)),
                                          QString("test%1").arg(serial));
}

void TstDeviceDatabase::cleanup()
{
    db.reset();
}

QStringList TstDeviceDatabase::ids(const QList<QSharedPointer<DevicePhone>>& list) const
{
    QStringList out;
    for (const auto& d : list)
        out << d->getId();
    return out;
}

DevicePhone TstDeviceDatabase::device(const QString& id, int order, const QString& name,
                                      const QString& group) const
{
    DevicePhone d(id, DeviceCloud, name);
    d.setOrder(order);
    d.setGroup(group);
    return d;
}

void TstDeviceDatabase::roundTrip()
{
    QVERIFY(db->addDevice(device("CP1", 12, "云手机1", "组A")));
    DevicePhone back("CP1", DeviceDefault, QString());
    QVERIFY(db->getDevice("CP1", back));
    QCOMPARE(int(back.getType()), int(DeviceCloud));
    QCOMPARE(back.getName(), QString("云手机1"));
    QCOMPARE(back.getGroup(), QString("组A"));
    QCOMPARE(back.getOrder(), 12);
    QCOMPARE(db->getParam1("CP1"), QString());
    QVERIFY(db->updateParam1("CP1", "p1"));
    QCOMPARE(db->getParam1("CP1"), QString("p1"));

    // An empty group is stored as the no-group mark the device gives it.
    QVERIFY(db->addDevice(device("CP2", 1, "n", QString())));
    DevicePhone second("CP2", DeviceDefault, QString());
    QVERIFY(db->getDevice("CP2", second));
    QCOMPARE(second.getGroup(), QString("----"));

    QVERIFY(db->deleteDevice("CP1"));
    QVERIFY(!db->getDevice("CP1", back));
    QVERIFY(db->removeDevice("CP2"));
    QVERIFY(db->getDevicesSortedByName().isEmpty());
}

void TstDeviceDatabase::absentRow()
{
    DevicePhone d("CPX", DeviceCloud, "keep");
    d.setOrder(5);
    QVERIFY(!db->getDevice("CPX", d));
    QCOMPARE(d.getName(), QString("keep"));
    QCOMPARE(d.getOrder(), 5);
    QCOMPARE(db->getParam1("CPX"), QString());
}

void TstDeviceDatabase::maxOrder()
{
    // The maximum of no rows is null, which is no integer.
    QTest::ignoreMessage(QtWarningMsg, "Failed to convert max device_order to int");
    QCOMPARE(db->getMaxOrder(), 1);
    QVERIFY(db->addDevice(device("A", 3, "a", "g")));
    QVERIFY(db->addDevice(device("B", 7, "b", "g")));
    QCOMPARE(db->getMaxOrder(), 8);
}

void TstDeviceDatabase::duplicateId()
{
    QVERIFY(db->addDevice(device("A", 1, "a", "g")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to add device: .*UNIQUE"));
    QVERIFY(!db->addDevice(device("A", 2, "other", "g")));
    DevicePhone back("A", DeviceDefault, QString());
    QVERIFY(db->getDevice("A", back));
    QCOMPARE(back.getName(), QString("a"));
}

void TstDeviceDatabase::updateKeepsParameters()
{
    QVERIFY(db->addDevice(device("A", 1, "a", "g")));
    QVERIFY(db->updateParam1("A", "one"));
    QVERIFY(db->updateParam2("A", "two"));
    QVERIFY(db->updateParam3("A", "three"));
    QVERIFY(db->updateDevice(device("A", 9, "renamed", "h")));
    DevicePhone back("A", DeviceDefault, QString());
    QVERIFY(db->getDevice("A", back));
    QCOMPARE(back.getName(), QString("renamed"));
    QCOMPARE(back.getGroup(), QString("h"));
    QCOMPARE(back.getOrder(), 9);
    QCOMPARE(db->getParam1("A"), QString("one"));

    QVERIFY(db->updateDeviceName("A", "n2"));
    QVERIFY(db->updateDeviceGroup("A", "g2"));
    QVERIFY(db->updateDeviceOrder("A", 4));
    QVERIFY(db->updateDeviceType("A", DeviceKept));
    QVERIFY(db->getDevice("A", back));
    QCOMPARE(back.getName(), QString("n2"));
    QCOMPARE(back.getGroup(), QString("g2"));
    QCOMPARE(back.getOrder(), 4);
    QCOMPARE(int(back.getType()), int(DeviceKept));
    QCOMPARE(db->getParam1("A"), QString("one"));
}

void TstDeviceDatabase::writesToAbsentRowsSucceed()
{
    QVERIFY(db->deleteDevice("none"));
    QVERIFY(db->updateDevice(device("none", 1, "a", "g")));
    QVERIFY(db->updateDeviceOrder("none", 3));
    QVERIFY(db->updateParam2("none", "x"));
    QVERIFY(db->getDevicesSortedByName().isEmpty());
}

void TstDeviceDatabase::listReads()
{
    QVERIFY(db->addDevice(device("A", 1, "b-name", "g2")));
    QVERIFY(db->addDevice(device("B", 2, "a-name", "g1")));
    QVERIFY(db->addDevice(device("C", 3, "c-name", "g2")));
    QVERIFY(db->addDevice(device("D", 4, "B-upper", "g0")));
    // SQLite's default text order: upper case before lower case.
    QCOMPARE(ids(db->getDevicesSortedByName()), QStringList({"D", "B", "A", "C"}));
    QCOMPARE(ids(db->getDevicesSortedByGroup()).mid(0, 2), QStringList({"D", "B"}));
    QStringList g2 = ids(db->getDevicesByGroup("g2"));
    g2.sort();
    QCOMPARE(g2, QStringList({"A", "C"}));
    QVERIFY(db->getDevicesByGroup("G2").isEmpty());
    const auto byName = db->getDevicesSortedByName();
    QCOMPARE(byName[0]->getOrder(), 4);
    QCOMPARE(byName[0]->getGroup(), QString("g0"));
    QCOMPARE(byName[0]->getName(), QString("B-upper"));
    QCOMPARE(int(byName[0]->getType()), int(DeviceCloud));
}

void TstDeviceDatabase::idMappingBothWays()
{
    Device::setDeviceIdMapping("10.0.0.2:5555", "dev-1");
    QCOMPARE(Device::mapStoredId("10.0.0.2:5555"), QString("dev-1"));
    // Not of the address shape: never mapped.
    Device::setDeviceIdMapping("CPZ", "dev-9");
    QCOMPARE(Device::mapStoredId("CPZ"), QString("CPZ"));
    QVERIFY(db->addDevice(device("10.0.0.2:5555", 1, "adb", "g")));
    DevicePhone back("x", DeviceDefault, QString());
    QVERIFY(db->getDevice("10.0.0.2:5555", back));
    QCOMPARE(ids(db->getDevicesSortedByName()), QStringList({"10.0.0.2:5555"}));
    QCOMPARE(ids(db->getDevicesSortedByGroup()), QStringList({"10.0.0.2:5555"}));
    QCOMPARE(ids(db->getDevicesByGroup("g")), QStringList({"10.0.0.2:5555"}));
    // What is stored is dev-1: without the mapping it reads back as such.
    QCOMPARE(Device::unmapStoredId("dev-1"), QString("10.0.0.2:5555"));
    QCOMPARE(Device::unmapStoredId("other"), QString("other"));
    Device::setDeviceIdMapping("10.0.0.2:5555", "10.0.0.2:5555");
    QCOMPARE(ids(db->getDevicesSortedByName()), QStringList({"dev-1"}));
}

void TstDeviceDatabase::valuesAreNeverSql()
{
    const QString evil = "x'); DROP TABLE devices; --";
    QVERIFY(db->addDevice(device(evil, 1, evil, "g' OR '1'='1")));
    QVERIFY(db->addDevice(device("plain", 2, "p", "g")));
    QCOMPARE(db->getDevicesByGroup("g' OR '1'='1").size(), 1);
    QVERIFY(db->updateDeviceName(evil, "o'brien"));
    DevicePhone back("x", DeviceDefault, QString());
    QVERIFY(db->getDevice(evil, back));
    QCOMPARE(back.getName(), QString("o'brien"));
    QCOMPARE(db->getDevicesSortedByName().size(), 2);
}

void TstDeviceDatabase::transactions()
{
    QVERIFY(db->beginTransaction());
    QVERIFY(db->addDevice(device("A", 1, "a", "g")));
    QVERIFY(db->rollbackTransaction());
    QVERIFY(db->getDevicesSortedByName().isEmpty());
    QVERIFY(db->beginTransaction());
    QVERIFY(db->addDevice(device("B", 1, "b", "g")));
    QVERIFY(db->commitTransaction());
    QCOMPARE(ids(db->getDevicesSortedByName()), QStringList({"B"}));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to commit transaction:"));
    QVERIFY(!db->commitTransaction());
}

void TstDeviceDatabase::corruptFileIsLeftAlone()
{
    const QString path = dir.filePath("corrupt.db");
    QByteArray junk(4096, '\x5a');
    junk.prepend("this is not a database file at all");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^Failed to (open database|create devices table):"));
    DeviceDatabase bad(nullptr, path, "corrupt");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to add device:"));
    QVERIFY(!bad.addDevice(device("A", 1, "a", "g")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to get max device_order:"));
    QCOMPARE(bad.getMaxOrder(), 1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to sort devices by name:"));
    QVERIFY(bad.getDevicesSortedByName().isEmpty());
    QVERIFY(bad.getDevicesByGroup("g").isEmpty());
    DevicePhone d("A", DeviceCloud, "keep");
    QVERIFY(!bad.getDevice("A", d));
    QCOMPARE(d.getName(), QString("keep"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), junk);
}

void TstDeviceDatabase::unopenableFile()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to open database:"));
    DeviceDatabase bad(nullptr, dir.filePath("no/such/folder/x.db"), "unopenable");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to add device:"));
    QVERIFY(!bad.addDevice(device("A", 1, "a", "g")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to update device:"));
    QVERIFY(!bad.updateDevice(device("A", 1, "a", "g")));
    QCOMPARE(bad.getParam1("A"), QString());
}

void TstDeviceDatabase::instanceInWorkingFolder()
{
    QTemporaryDir work;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    DeviceDatabase* first = DeviceDatabase::instance();
    QCOMPARE(DeviceDatabase::instance(), first);
    QVERIFY(QFile::exists(work.filePath("data_cloud.db")));
    QVERIFY(first->addDevice(device("W", 1, "w", "g")));
    QCOMPARE(ids(first->getDevicesSortedByName()), QStringList({"W"}));
    QDir::setCurrent(before);
}

QTEST_GUILESS_MAIN(TstDeviceDatabase)
#include "tst_devicedatabase.moc"
