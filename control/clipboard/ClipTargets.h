#pragma once
// Which devices a paste goes to, asked of the device registry when the paste
// runs. GUI thread (it reads the list rows).
#include <QList>
#include <QSharedPointer>
#include <QString>

namespace Device {
class DevicePhone;
}

// With the key sync option on: the selected, visible list rows that are checked and
// online, in order number; otherwise the device of controlId, online or not,
// when the registry holds it. Empty without a registry.
QList<QSharedPointer<Device::DevicePhone>> clipPasteTargets(const QString& controlId);
