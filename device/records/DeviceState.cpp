/*
 * Maps status bits to one state and tests usability; 0x11 gives DeviceExpiring, which is still
 * usable.
 */
#include "device/records/DeviceState.h"

DeviceState deviceStateFromStatus(int statusBits)
{
    if (statusBits & 0x01)
        return DeviceExpiring;
    if (statusBits & 0x10)
        return DeviceMaintenance;
    return DeviceOnline;
}

bool isUsableState(int state)
{
    return state == DeviceOnline || state == DeviceExpiring;
}
