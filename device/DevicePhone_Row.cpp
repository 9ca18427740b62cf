// The device's list row: the only code of the device that knows PListItem.
// The row belongs to the GUI thread, so every change is made there.
#include "device/DevicePhone.h"

#include "device/records/PItemData.h"
#include "phoneview/list/PListItem.h"

#include <QPointer>
#include <QThread>

namespace Device {

namespace {

// On the row's own thread the change is made before this returns; from another thread it is
// queued, and the caller goes on before the row has changed.
void onRow(const QSharedPointer<PListItem>& row, std::function<void(PListItem&)> call)
{
    if (!row)
        return;
    if (row->thread() == QThread::currentThread()) {
        call(*row);
        return;
    }
    // The queued call does not keep the row alive: if the last share goes first, the change is
    // dropped.
    QWeakPointer<PListItem> weak = row;
    QMetaObject::invokeMethod(
        row.data(),
        [weak, call = std::move(call)] {
            if (const QSharedPointer<PListItem> r = weak.toStrongRef())
                call(*r);
        },
        Qt::QueuedConnection);
}

PItemData recordOf(const PListItem& row)
{
    return PItemData::fromVariant(row.data(PItemDataRole));
}

} // namespace

void DevicePhone::rowSetGroup(const QSharedPointer<PListItem>& row, const QString& group)
{
    onRow(row, [group](PListItem& r) { r.pSetGroup(group); });
}

void DevicePhone::rowSetName(const QSharedPointer<PListItem>& row, const QString& name)
{
    onRow(row, [name](PListItem& r) { r.pSetName(name); });
}

void DevicePhone::rowSetOrder(const QSharedPointer<PListItem>& row, int order)
{
    onRow(row, [order](PListItem& r) { r.pSetOrder(order); });
}

void DevicePhone::rowEditRecord(const QSharedPointer<PListItem>& row, std::function<void(PItemData&)> edit)
{
    // Reading, editing and writing back happen in one call on the row's thread, so edits queued
    // from several threads follow one another and none overwrites another's fields with an older
    // record.
    onRow(row, [edit = std::move(edit)](PListItem& r) {
        PItemData record = recordOf(r);
        edit(record);
        r.setData(PItemDataRole, record.toVariant());
    });
}

bool DevicePhone::rowChecked(const QSharedPointer<PListItem>& row)
{
    return row && recordOf(*row).checked;
}

bool DevicePhone::rowSelected(const QSharedPointer<PListItem>& row)
{
    return row && row->isPSelected();
}

void DevicePhone::removeUnlessChecked(const QSharedPointer<PListItem>& row)
{
    QPointer<DevicePhone> self(this);
    const QString deviceId = id;
    // The check is read when the call runs, so a row checked while it was queued keeps its device.
    // The guard covers a device destroyed in the meantime.
    onRow(row, [self, deviceId](PListItem& r) {
        if (self && !recordOf(r).checked)
            emit self->rmPhone(deviceId);
    });
}

} // namespace Device
