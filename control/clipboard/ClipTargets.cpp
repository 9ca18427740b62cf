/*
 * Picks the devices for a paste by one switch: either the ticked rows of the device list or the
 * single controlled device. The result holds shared pointers, so the devices stay alive while the
 * caller uses it.
 */
#include "control/clipboard/ClipTargets.h"

#include "device/DevicePhone.h"
#include "device/registry/DeviceManager.h"
#include "foundation/BoolOption.h"
#include "phoneview/list/PListItem.h"

QList<QSharedPointer<Device::DevicePhone>> clipPasteTargets(const QString& controlId)
{
    QList<QSharedPointer<Device::DevicePhone>> targets;
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (!registry)
        return targets;
    if (readBoolOption(QStringLiteral("same_key"))) {
        for (const QSharedPointer<Device::DevicePhone>& device :
             registry->getDeviceList(FilterSelectedVisible, QString())) {
            // A device may have no list row; it then counts as not checked.
            const QSharedPointer<PListItem> row = device->getListItem();
            if (row && row->isChecked() && !device->isOffline())
                targets.append(device);
        }
        return targets;
    }
    QSharedPointer<Device::DevicePhone> controlled;
    if (registry->getDeviceById(controlId, controlled))
        targets.append(controlled);
    return targets;
}
