#pragma once
// Where the transfer dialog asks the device registry for its targets; the
// one place of the dialog that knows the registry. GUI thread.
#include <QList>
#include <QSharedPointer>
#include <QString>

namespace Device {
class DevicePhone;
}

// id empty: the selected and visible rows' devices; otherwise that one
// device. False (and out emptied) when the id is unknown or no registry exists.
bool transferTargets(const QString& id, QList<QSharedPointer<Device::DevicePhone>>* out);
