#include "cloud/transfer/TransferTargets.h"

#include "device/DevicePhone.h"
#include "device/registry/DeviceManager.h"

bool transferTargets(const QString& id, QList<QSharedPointer<Device::DevicePhone>>* out)
{
    out->clear();
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (!registry)
        return false;
    if (id.isEmpty()) {
        *out = registry->getDeviceList(FilterSelectedVisible);
        return true;
    }
    QSharedPointer<Device::DevicePhone> device;
    if (!registry->getDeviceById(id, device))
        return false;
    out->append(device);
    return true;
}
