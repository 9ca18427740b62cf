#pragma once
// Registers the meta-types of these records under their exact names, for
// queued connections. Safe to call more than once, from any thread.
// "DevicePhone", "QSharedPointer<DevicePhone>", "quint8*" and "AVFrame*" are
// registered by the device side, whose types they are.
void registerDeviceRecordTypes();
