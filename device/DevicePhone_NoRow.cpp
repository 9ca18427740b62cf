// Stand-in for the row coupling while the list rows are not in the tree: a
// device without rows keeps nothing in step and reads every row as absent.
#include "device/DevicePhone.h"

#include "device/records/PItemData.h"

namespace Device {

void DevicePhone::rowSetGroup(const QSharedPointer<PListItem>&, const QString&) {}
void DevicePhone::rowSetName(const QSharedPointer<PListItem>&, const QString&) {}
void DevicePhone::rowSetOrder(const QSharedPointer<PListItem>&, int) {}
void DevicePhone::rowEditRecord(const QSharedPointer<PListItem>&, std::function<void(PItemData&)>) {}
bool DevicePhone::rowChecked(const QSharedPointer<PListItem>&)
{
    return false;
}
bool DevicePhone::rowSelected(const QSharedPointer<PListItem>&)
{
    return false;
}
void DevicePhone::removeUnlessChecked(const QSharedPointer<PListItem>&)
{
    emit rmPhone(id);
}

} // namespace Device
