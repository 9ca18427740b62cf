/*
 * Keeps device rows in SQLite and translates between the ids devices carry at run time and the ids
 * they are stored under. Writes mostly go through exec and list reads through readList; the
 * remaining queries take the mutex themselves. Ids pass through mapStoredId on the way into a
 * statement, and readList turns them back with unmapStoredId, so a mapping has to be set before
 * the rows it concerns are read or written. SQL failures come back as false, an empty result or a
 * default value, not as exceptions.
 */
#include "device/DeviceDatabase.h"

#include "device/DevicePhone.h"

#include <QDebug>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace Device {

namespace {

// Not recursive: a method that holds it must not call exec, readList or another locking method, or
// it blocks on itself. Where both mutexes are needed this one is taken first and deviceIdMapMutex
// second; the map functions never take this one, which rules out a deadlock between the two.
QMutex deviceDatabaseMutex;
DeviceDatabase* singleInstance = nullptr;

// Live id -> stored id. Guarded although today's only callers share one thread,
// since reads of the devices may come from any thread that holds a device.
QMutex deviceIdMapMutex;
QMap<QString, QString> deviceIdMap;

} // namespace

// Only ids with a colon and exactly three dots are looked up. a.b.c.d:port splits at the dots into
// a, b, c and d:port, four parts, so it qualifies; other ids, and live ids without a mapping, come
// back unchanged.
QString mapStoredId(const QString& id)
{
    if (!id.contains(QLatin1Char(':')) || id.split(QLatin1Char('.')).size() != 4)
        return id;
    QMutexLocker lock(&deviceIdMapMutex);
    return deviceIdMap.value(id, id);
}

// The map is keyed by live id, so the way back is a linear search. If two live ids share a stored
// id, the one that sorts first is returned.
QString unmapStoredId(const QString& storedId)
{
    QMutexLocker lock(&deviceIdMapMutex);
    for (auto it = deviceIdMap.cbegin(); it != deviceIdMap.cend(); ++it)
        if (it.value() == storedId)
            return it.key();
    return storedId;
}

void setDeviceIdMapping(const QString& liveId, const QString& storedId)
{
    QMutexLocker lock(&deviceIdMapMutex);
    // insert replaces an earlier mapping of the same live id.
    deviceIdMap.insert(liveId, storedId);
}

DeviceDatabase::DeviceDatabase(QObject* parent, const QString& fileName, const QString& connectionName)
    : QObject(parent), connection(connectionName)
{
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(fileName);
    // A failed open leaves the object in place without a table; later calls then fail one by one
    // and report it through their own return values.
    if (!db.open()) {
        qWarning().noquote() << "Failed to open database:" << db.lastError().text();
        return;
    }
    QSqlQuery query(db);
    if (!query.exec(
            QStringLiteral("CREATE TABLE IF NOT EXISTS devices (id TEXT PRIMARY KEY, type INTEGER, "
                           "dev_order INTEGER, name TEXT, device_group TEXT, param1 TEXT, param2 TEXT, "
                           "param3 TEXT)")))
        qWarning().noquote() << "Failed to create devices table:" << query.lastError().text();
}

DeviceDatabase::~DeviceDatabase()
{
    db.close();
    // The member handle must be let go before removeDatabase, as Qt warns that a connection is
    // still in use while a QSqlDatabase copy refers to it.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection);
}

// The constructor runs with deviceDatabaseMutex held, so two first callers cannot both create a
// store, and the constructor itself must not lock that mutex.
DeviceDatabase* DeviceDatabase::instance()
{
    QMutexLocker lock(&deviceDatabaseMutex);
    if (!singleInstance)
        singleInstance = new DeviceDatabase(nullptr);
    return singleInstance;
}

// Binds values to the ? marks by position, so their order must match the statement. True means
// that the statement ran, not that a row changed: an UPDATE or DELETE for an unknown id also gives
// true. failure is the prefix of the logged warning.
bool DeviceDatabase::exec(const QString& statement, const QVariantList& values, const char* failure)
{
    QMutexLocker lock(&deviceDatabaseMutex);
    QSqlQuery query(db);
    if (!query.prepare(statement)) {
        qWarning().noquote() << failure << query.lastError().text();
        return false;
    }
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        qWarning().noquote() << failure << query.lastError().text();
        return false;
    }
    return true;
}

// The id is the primary key, so adding a device whose stored id already exists fails and leaves
// the old row as it was.
bool DeviceDatabase::addDevice(const DevicePhone& device)
{
    return exec(
        QStringLiteral("INSERT INTO devices (id, type, dev_order, name, device_group, param1, param2, "
                       "param3) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {mapStoredId(device.getId()), int(device.getType()), device.getOrder(), device.getName(),
         device.getGroup(), QString(""), QString(""), QString("")},
        "Failed to add device:");
}

bool DeviceDatabase::deleteDevice(const QString& id)
{
    return exec(QStringLiteral("DELETE FROM devices WHERE id = ?"), {mapStoredId(id)},
                "Failed to delete device:");
}

bool DeviceDatabase::removeDevice(const QString& id)
{
    return deleteDevice(id);
}

// Fills a device the caller already has, leaving its id alone; without a matching row the device
// is untouched. The values go through the device's setters, so a list row joined to it is updated
// too.
bool DeviceDatabase::getDevice(const QString& id, DevicePhone& device)
{
    QMutexLocker lock(&deviceDatabaseMutex);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT * FROM devices WHERE id = ?"));
    query.addBindValue(mapStoredId(id));
    if (!query.exec() || !query.next())
        return false;
    device.setType(DeviceType(query.value(QStringLiteral("type")).toInt()));
    device.setName(query.value(QStringLiteral("name")).toString());
    device.setGroup(query.value(QStringLiteral("device_group")).toString());
    device.setOrder(query.value(QStringLiteral("dev_order")).toInt());
    return true;
}

// An empty answer can mean no row, a failed query or an empty parameter.
QString DeviceDatabase::getParam1(const QString& id)
{
    QMutexLocker lock(&deviceDatabaseMutex);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT param1 FROM devices WHERE id = ?"));
    query.addBindValue(mapStoredId(id));
    if (!query.exec() || !query.next())
        return QString();
    return query.value(0).toString();
}

// Runs a SELECT that must yield the columns read below and builds a new device for each row. A
// null failure text keeps errors silent; the caller then gets an empty list, just as when nothing
// matches.
QList<QSharedPointer<DevicePhone>> DeviceDatabase::readList(const QString& statement,
                                                            const QVariantList& values, const char* failure)
{
    QMutexLocker lock(&deviceDatabaseMutex);
    QList<QSharedPointer<DevicePhone>> devices;
    QSqlQuery query(db);
    bool ok = query.prepare(statement);
    for (const QVariant& value : values)
        query.addBindValue(value);
    ok = ok && query.exec();
    if (!ok) {
        if (failure)
            qWarning().noquote() << failure << query.lastError().text();
        return devices;
    }
    while (query.next()) {
        const QString id = unmapStoredId(query.value(QStringLiteral("id")).toString());
        const int type = query.value(QStringLiteral("type")).toInt();
        const QString name = query.value(QStringLiteral("name")).toString();
        const int order = query.value(QStringLiteral("dev_order")).toInt();
        const QString group = query.value(QStringLiteral("device_group")).toString();
        auto device = QSharedPointer<DevicePhone>::create(id, DeviceType(type), name);
        // A group stored as empty comes back as "----", because setGroup substitutes that text.
        device->setGroup(group);
        device->setOrder(order);
        devices.append(device);
    }
    return devices;
}

QList<QSharedPointer<DevicePhone>> DeviceDatabase::getDevicesByGroup(const QString& group)
{
    return readList(QStringLiteral("SELECT * FROM devices WHERE device_group = ?"), {group}, nullptr);
}

QList<QSharedPointer<DevicePhone>> DeviceDatabase::getDevicesSortedByGroup()
{
    return readList(QStringLiteral("SELECT * FROM devices ORDER BY device_group"), {},
                    "Failed to sort devices by device_group:");
}

QList<QSharedPointer<DevicePhone>> DeviceDatabase::getDevicesSortedByName()
{
    return readList(QStringLiteral("SELECT * FROM devices ORDER BY name"), {},
                    "Failed to sort devices by name:");
}

// Returns the order for the next device, one above the highest stored: with orders 1, 4 and 7 it
// gives 8. On an empty table MAX still yields one row, holding NULL, and the result is 1, as it is
// after a failed query.
int DeviceDatabase::getMaxOrder()
{
    QMutexLocker lock(&deviceDatabaseMutex);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT MAX(dev_order) AS max_order FROM devices"))) {
        qWarning().noquote() << "Failed to get max device_order:" << query.lastError().text();
        return 1;
    }
    if (!query.next())
        return 1;
    bool ok = false;
    const int max = query.value(QStringLiteral("max_order")).toInt(&ok);
    if (!ok) {
        qWarning() << "Failed to convert max device_order to int";
        return 1;
    }
    return max + 1;
}

// The row is found by the device's id, so a changed id cannot be saved this way.
bool DeviceDatabase::updateDevice(const DevicePhone& device)
{
    return exec(
        QStringLiteral("UPDATE devices SET type = ?, dev_order = ?, name = ?, device_group = ? WHERE id = ?"),
        {int(device.getType()), device.getOrder(), device.getName(), device.getGroup(),
         mapStoredId(device.getId())},
        "Failed to update device:");
}

bool DeviceDatabase::updateDeviceGroup(const QString& id, const QString& group)
{
    return exec(QStringLiteral("UPDATE devices SET device_group = ? WHERE id = ?"), {group, mapStoredId(id)},
                "Failed to update device_group:");
}

bool DeviceDatabase::updateDeviceName(const QString& id, const QString& name)
{
    return exec(QStringLiteral("UPDATE devices SET name = ? WHERE id = ?"), {name, mapStoredId(id)},
                "Failed to update device name:");
}

// Uses named placeholders and does its own locking, so it must not be called with
// deviceDatabaseMutex held.
bool DeviceDatabase::updateDeviceOrder(const QString& id, int order)
{
    QMutexLocker lock(&deviceDatabaseMutex);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("UPDATE devices SET dev_order = :dev_order WHERE id = :id"));
    query.bindValue(QStringLiteral(":dev_order"), order);
    query.bindValue(QStringLiteral(":id"), mapStoredId(id));
    if (!query.exec()) {
        qWarning().noquote() << "Failed to update device order:" << query.lastError().text();
        return false;
    }
    return true;
}

bool DeviceDatabase::updateDeviceType(const QString& id, int type)
{
    QMutexLocker lock(&deviceDatabaseMutex);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("UPDATE devices SET type = :type WHERE id = :id"));
    query.bindValue(QStringLiteral(":type"), type);
    query.bindValue(QStringLiteral(":id"), mapStoredId(id));
    if (!query.exec()) {
        qWarning().noquote() << "Failed to update device type:" << query.lastError().text();
        return false;
    }
    return true;
}

bool DeviceDatabase::updateParam1(const QString& id, const QString& value)
{
    return exec(QStringLiteral("UPDATE devices SET param1 = ? WHERE id = ?"), {value, mapStoredId(id)},
                "Failed to update device param1:");
}

bool DeviceDatabase::updateParam2(const QString& id, const QString& value)
{
    return exec(QStringLiteral("UPDATE devices SET param2 = ? WHERE id = ?"), {value, mapStoredId(id)},
                "Failed to update device param2:");
}

bool DeviceDatabase::updateParam3(const QString& id, const QString& value)
{
    return exec(QStringLiteral("UPDATE devices SET param3 = ? WHERE id = ?"), {value, mapStoredId(id)},
                "Failed to update device param3:");
}

// The mutex covers only the start of the transaction, not the time until commit or rollback.
// Statements issued in between run on the same connection and so belong to the transaction,
// whichever method sends them.
bool DeviceDatabase::beginTransaction()
{
    QMutexLocker lock(&deviceDatabaseMutex);
    if (!db.transaction()) {
        qWarning().noquote() << "Failed to begin transaction:" << db.lastError().text();
        return false;
    }
    return true;
}

bool DeviceDatabase::commitTransaction()
{
    QMutexLocker lock(&deviceDatabaseMutex);
    if (!db.commit()) {
        qWarning().noquote() << "Failed to commit transaction:" << db.lastError().text();
        return false;
    }
    return true;
}

bool DeviceDatabase::rollbackTransaction()
{
    QMutexLocker lock(&deviceDatabaseMutex);
    if (!db.rollback()) {
        qWarning().noquote() << "Failed to rollback transaction:" << db.lastError().text();
        return false;
    }
    return true;
}

} // namespace Device
