#pragma once
// A local store of devices in an SQLite file ("data_cloud.db" in the working
// folder): one row per device with its id, type, order, name, group and three
// free parameters. A lazily made process-wide instance; nothing in the running
// client uses it yet. deviceDatabaseMutex serialises every operation; Qt lets
// a connection be used only on the thread that made it, so call it from the
// thread that first called instance(). Values go in as bound parameters only.
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QSqlDatabase>
#include <QString>

namespace Device {

class DevicePhone;

class DeviceDatabase : public QObject {
    Q_OBJECT
public:
    // fileName and connectionName let tests keep stores of their own beside the instance's.
    explicit DeviceDatabase(QObject* parent = nullptr,
                            const QString& fileName = QStringLiteral("data_cloud.db"),
                            const QString& connectionName = QLatin1String(QSqlDatabase::defaultConnection));
    ~DeviceDatabase() override;

    static DeviceDatabase* instance();

    bool addDevice(const DevicePhone& device);
    bool deleteDevice(const QString& id);
    bool removeDevice(const QString& id);
    bool getDevice(const QString& id, DevicePhone& device);
    QString getParam1(const QString& id);
    QList<QSharedPointer<DevicePhone>> getDevicesByGroup(const QString& group);
    QList<QSharedPointer<DevicePhone>> getDevicesSortedByGroup();
    QList<QSharedPointer<DevicePhone>> getDevicesSortedByName();
    int getMaxOrder();
    // Keeps the stored parameters.
    bool updateDevice(const DevicePhone& device);
    bool updateDeviceGroup(const QString& id, const QString& group);
    bool updateDeviceName(const QString& id, const QString& name);
    bool updateDeviceOrder(const QString& id, int order);
    bool updateDeviceType(const QString& id, int type);
    bool updateParam1(const QString& id, const QString& value);
    bool updateParam2(const QString& id, const QString& value);
    bool updateParam3(const QString& id, const QString& value);
    bool beginTransaction();
    bool commitTransaction();
    bool rollbackTransaction();

private:
    bool exec(const QString& statement, const QVariantList& values, const char* failure);
    QList<QSharedPointer<DevicePhone>> readList(const QString& statement, const QVariantList& values,
                                                const char* failure);

    QString connection;
    QSqlDatabase db;
};

// A live device id of the form a.b.c.d:port may be stored under another id.
QString mapStoredId(const QString& id);
QString unmapStoredId(const QString& storedId);
void setDeviceIdMapping(const QString& liveId, const QString& storedId);

} // namespace Device
