#pragma once
// Reading the service's device-list reply: the "data" array and one record
// per device object. Pure functions; any thread.
#include "device/records/UpdateDevInfo.h"

#include <QList>
#include <QString>

// The records of a list reply; false (and out empty) when the reply is no
// list at all: empty, not a JSON object, or without a "data" array.
bool parseDeviceList(const QString& reply, QList<UpdateDevInfo>& out);
