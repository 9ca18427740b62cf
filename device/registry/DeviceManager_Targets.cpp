// Who receives the input of a control window: the one rule behind every
// window's target list, with the differences between them named.
#include "device/registry/DeviceManager.h"

#include "device/DevicePhone.h"
#include "foundation/BoolOption.h"
#include "foundation/SettingKeys.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/tile/Phone.h"

#include <algorithm>

namespace Device {

bool DeviceManager::syncOn(InputKind kind)
{
    return readBoolOption(kind == InputKind::Pointer ? SettingKeys::same_mouse : SettingKeys::same_key);
}

QList<QSharedPointer<DevicePhone>> DeviceManager::syncTargets(SyncRows rows)
{
    QList<QSharedPointer<DevicePhone>> list = getDeviceList(FilterSelectedVisible);
    if (rows == SyncRows::AllSelected)
        return list;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const QSharedPointer<DevicePhone>& device) {
                                  const QSharedPointer<PListItem> row = device->getListItem();
                                  return !row || !row->isChecked() || device->isOffline();
                              }),
               list.end());
    return list;
}

QList<QSharedPointer<DevicePhone>> DeviceManager::inputTargets(const QString& controlledId, InputKind kind,
                                                               Controlled place)
{
    const bool sync = syncOn(kind);
    if (sync && place == Controlled::AsListed)
        return syncTargets(SyncRows::CheckedOnline);
    QList<QSharedPointer<DevicePhone>> list;
    QSharedPointer<DevicePhone> controlled;
    if (place != Controlled::LeftOut && getDeviceById(controlledId, controlled))
        list.append(controlled);
    if (!sync)
        return list;
    // The controlled device leads even when its own row would not be chosen.
    for (const QSharedPointer<DevicePhone>& device : syncTargets(SyncRows::CheckedOnline))
        if (device->getId() != controlledId)
            list.append(device);
    return list;
}

QList<QSharedPointer<DevicePhone>> DeviceManager::switchOrder()
{
    QList<QSharedPointer<DevicePhone>> list = getDeviceList(FilterUsable);
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const QSharedPointer<DevicePhone>& device) {
                                  const QSharedPointer<PListItem> row = device->getListItem();
                                  const std::shared_ptr<Phone> tile = device->getPhone();
                                  return !row || !row->isChecked() || device->isOffline() ||
                                         (tile && !tile->isVisible());
                              }),
               list.end());
    return list;
}

std::vector<std::shared_ptr<Phone>> DeviceManager::tilesOf(const QList<QSharedPointer<DevicePhone>>& devices)
{
    std::vector<std::shared_ptr<Phone>> tiles;
    for (const QSharedPointer<DevicePhone>& device : devices)
        if (std::shared_ptr<Phone> tile = getPhone(device->getId()))
            tiles.push_back(std::move(tile));
    return tiles;
}

} // namespace Device
