/*
 * Registers the record types by name, so queued signals and slots can carry them between threads;
 * repeated calls do no harm.
 */
#include "device/records/RecordMetaTypes.h"

#include "device/records/DeviceState.h"
#include "device/records/DeviceType.h"
#include "device/records/PItemData.h"
#include "device/records/UpdateDevInfo.h"

void registerDeviceRecordTypes()
{
    qRegisterMetaType<DeviceState>("DeviceState");
    qRegisterMetaType<DeviceType>("DeviceType");
    qRegisterMetaType<UpdateDevInfo>("UpdateDevInfo");
    qRegisterMetaType<PItemData>("PItemData");
}
