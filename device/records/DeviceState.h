#pragma once
// The state of a rented device as the device side shares it: a plain integer
// in every signal, slot and record. Values only; any thread.
#include <QMetaType>

enum DeviceState : int {
    DeviceOnline = 0,
    DeviceMaintenance = 1,
    // Expiring soon but still usable.
    DeviceExpiring = 2,
    // Never from the service: a device the poll has just made, or one dropped from the list.
    DeviceAbsent = 3,
};

// The state that the service's "Status" bit set stands for: 0x01 wins over 0x10.
DeviceState deviceStateFromStatus(int statusBits);

// Online or expiring: the device can be switched on.
bool isUsableState(int state);

Q_DECLARE_METATYPE(DeviceState)
