#include "control/clipboard/ClipTargets.h"

#include "device/registry/DeviceManager.h"

QList<QSharedPointer<Device::DevicePhone>> clipPasteTargets(const QString& controlId)
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (!registry)
        return {};
    return registry->inputTargets(controlId, Device::InputKind::Keys, Device::Controlled::AsListed);
}
