// Whom one action goes to. The only place that asks the device registry.
#include "control/ControlWindowQOpenGL.h"

#include "device/DevicePhone.h"
#include "device/registry/DeviceManager.h"
#include "foundation/BoolOption.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/tile/Phone.h"

// Clears out first, so an empty result means that no phone is under control; wheelEvent relies on
// this.
void ControlWindowQOpenGL::targetPhones(int kind, std::vector<std::shared_ptr<Phone>>& out)
{
    out.clear();
    if (!controlPhone)
        return;
    out.push_back(controlPhone);
    // Every kind other than MouseTargets is ruled by the key option.
    const bool sync = kind == MouseTargets ? readBoolOption(QStringLiteral("same_mouse"))
                                           : readBoolOption(QStringLiteral("same_key"));
    if (!sync)
        return;
    // Without a registry the action still reaches the controlled phone.
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (!registry)
        return;
    const QString controlledId = controlPhone->getId();
    const QList<QSharedPointer<Device::DevicePhone>> devices = registry->getDeviceList(3, QString());
    for (const QSharedPointer<Device::DevicePhone>& device : devices) {
        const QSharedPointer<PListItem> row = device->getListItem();
        if (!row || !row->isChecked())
            continue;
        // The controlled phone is already at the front; adding it again would send it each action
        // twice.
        if (device->getId() == controlledId || device->isOffline())
            continue;
        // A device for which the registry returns no phone is left out.
        if (std::shared_ptr<Phone> phone = registry->getPhone(device->getId()))
            out.push_back(std::move(phone));
    }
}
