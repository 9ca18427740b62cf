#pragma once
// The object that lives on the device thread: every device the poll makes is
// moved to its thread, and the announcement of a new device is emitted from
// it. One process-wide instance; the main window moves it to the device
// thread before the poll starts. No state.
#include "device/records/DeviceType.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace Device {
class DevicePhone;
}
using Device::DevicePhone;

class MakeDevPhone : public QObject {
    Q_OBJECT
public:
    static MakeDevPhone* instance();

signals:
    void findANewDeviceShared(QSharedPointer<DevicePhone> dev);

public slots:
    // Makes a device, gives it the group (when not empty) and the order, and
    // announces it. Nothing invokes it today.
    void foundLocalDevice(QString id, DeviceType type, QString name, QString group, int order);

private:
    MakeDevPhone() = default;
};
