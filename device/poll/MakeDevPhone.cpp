#include "device/poll/MakeDevPhone.h"

#include "device/DevicePhone.h"

MakeDevPhone* MakeDevPhone::instance()
{
    // Made once, thread-safely, and never deleted: it outlives every thread it is moved to.
    static MakeDevPhone* maker = [] {
        registerDevicePhoneTypes();
        return new MakeDevPhone;
    }();
    return maker;
}

void MakeDevPhone::foundLocalDevice(QString id, DeviceType type, QString name, QString group, int order)
{
    QSharedPointer<DevicePhone> device(new DevicePhone(id, type, name, nullptr), &QObject::deleteLater);
    if (!group.isEmpty())
        device->setGroup(group);
    device->setOrder(order);
    device->moveToThread(thread());
    emit findANewDeviceShared(device);
}
