// The registry's side of the device list: the row of each device and the
// wiring between a row and its tile. GUI thread.
#include "device/registry/DeviceManager.h"

#include "device/DevicePhone.h"
#include "device/records/PItemData.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/list/PListView.h"
#include "phoneview/tile/Phone.h"

namespace Device {

// Builds the list record from the device's present values and adds it to the list. Without a list
// view the row is null, which the helpers below read as neither selected nor checked.
QSharedPointer<PListItem> DeviceManager::addRow(const QSharedPointer<DevicePhone>& device)
{
    if (!listView)
        return {};
    PItemData record;
    record.id = device->getId();
    record.orderText = PItemData::formatOrder(device->getOrder());
    record.name = device->getName();
    record.group = device->getGroup();
    record.usable = isUsableState(device->getStatus()) ? 1 : 0;
    record.expireTime = device->getExpireTime();
    record.statusMark = device->getStatusMark();
    record.vipType = device->getVipType();
    const QSharedPointer<PListItem> row = listView->addItem(record);
    // Queued, because the row may signal while this thread holds `mutex`, and pChanged locks it.
    connect(row.data(), &PListItem::checkedChangedSig, this, &DeviceManager::pChanged, Qt::QueuedConnection);
    connect(row.data(), &PListItem::selectedChangedSig, this, &DeviceManager::selectedChanged,
            Qt::QueuedConnection);
    return row;
}

void DeviceManager::removeRow(const QString& id)
{
    if (listView)
        listView->removeById(id);
}

bool DeviceManager::rowSelected(const QSharedPointer<PListItem>& row)
{
    return row && row->isPSelected();
}

// A selected row that is hidden does not count, so group moves leave it alone.
bool DeviceManager::rowSelectedAndVisible(const QSharedPointer<PListItem>& row)
{
    return row && row->isPSelected() && row->isVisible();
}

// The check mark is read from the record stored in the row's data under PItemDataRole.
bool DeviceManager::rowChecked(const QSharedPointer<PListItem>& row)
{
    return row && PItemData::fromVariant(row->data(PItemDataRole)).checked;
}

void DeviceManager::selectRow(const QSharedPointer<PListItem>& row)
{
    if (row)
        row->pSetSelected(true);
}

// A device without a row gets no wiring; its tile then works without the list.
void DeviceManager::connectRowAndTile(const QSharedPointer<PListItem>& row,
                                      const std::shared_ptr<Phone>& tile,
                                      const QSharedPointer<DevicePhone>& device)
{
    if (!row)
        return;
    PListItem* r = row.data();
    Phone* t = tile.get();
    // Row signals outlast the tile, so these four connections are kept with the device, and
    // createPhone ends them before it connects another tile.
    device->appendConnection(connect(r, &PListItem::selectedChanged, t, &Phone::pSetSelected));
    device->appendConnection(connect(r, &PListItem::nameChanged, t, &Phone::pSetName));
    device->appendConnection(connect(r, &PListItem::orderChanged, t, &Phone::pSetOrder));
    device->appendConnection(connect(r, &PListItem::groupChanged, t, &Phone::pSetGroup));
    // Selection travels both ways, so a setter that signalled an unchanged value would make row
    // and tile call each other again and again.
    connect(t, &Phone::selectedChanged, r, &PListItem::pSetSelected);
    connect(t, &Phone::InControlChanged, r, &PListItem::ControlChanged, Qt::QueuedConnection);
}

} // namespace Device
