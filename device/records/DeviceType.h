#pragma once
// The kind of a device: a plain integer in every signal, slot and record.
#include <QMetaType>

enum DeviceType : int {
    // Kept when the service's list lacks it; nothing makes one today.
    DeviceKept = 2,
    // Every record of the service's list and every device the poll makes.
    DeviceCloud = 3,
    // A device made by the constructor that takes only a parent.
    DeviceDefault = 4,
};

Q_DECLARE_METATYPE(DeviceType)
