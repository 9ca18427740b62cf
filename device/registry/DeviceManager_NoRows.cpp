// Stand-in for the registry's side of the device list while the list rows
// are not in the tree: devices have no rows, none is checked or selected.
#include "device/registry/DeviceManager.h"

namespace Device {

QSharedPointer<PListItem> DeviceManager::addRow(const QSharedPointer<DevicePhone>&)
{
    return {};
}

void DeviceManager::removeRow(const QString&) {}

bool DeviceManager::rowSelected(const QSharedPointer<PListItem>&)
{
    return false;
}

bool DeviceManager::rowSelectedAndVisible(const QSharedPointer<PListItem>&)
{
    return false;
}

bool DeviceManager::rowChecked(const QSharedPointer<PListItem>&)
{
    return false;
}

void DeviceManager::selectRow(const QSharedPointer<PListItem>&) {}

void DeviceManager::connectRowAndTile(const QSharedPointer<PListItem>&, const std::shared_ptr<Phone>&,
                                      const QSharedPointer<DevicePhone>&)
{
}

} // namespace Device
