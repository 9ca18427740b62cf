#pragma once
// The service's actions on rented phones: reboot, factory reset, new device
// model, screenshot tasks, app operations, exchange, and a phone's new name
// and order number. Free functions without state, callable from any thread;
// each blocks its caller until the reply is in. All but
// cloudChangeDevicesName go through requestCloudApi and hold the given
// web-API mutex (cloudApiMutex()) for the exchange.
//
// message is in and out: pass an empty text (never "get"); on return it
// holds the service's or the request's text as described per function.
#include <QString>
#include <QStringList>

#include <mutex>

// "/api/assets/AppOps": true when the reply's "message" is empty and its
// "data" is "操作成功"; message is that "message", else "data", else the
// request's error text. type is the operation number (3 uninstalls).
bool cloudAppOps(std::mutex* mutex, const QStringList& deviceIds, const QString& type, const QString& pkgName,
                 QString& message);
// "/api/pulvane/DeviceNew", "DeviceRest" (factory reset), "DeviceRestart"
// (reboot): true when "data" -> "msg" is "OK"; on failure message is that
// "msg" when there is one, else what the request left.
bool cloudDeviceNew(std::mutex* mutex, const QStringList& deviceIds, QString& message);
bool cloudDeviceRest(std::mutex* mutex, const QStringList& deviceIds, QString& message);
bool cloudDeviceRestart(std::mutex* mutex, const QStringList& deviceIds, QString& message);
// "/api/pulvane/DeviceScreenshot": true with out = the first task's id in
// decimal; false with out = "data" -> "msg" or the request's error text, or
// a text saying the reply named no task.
bool cloudDeviceScreenshot(std::mutex* mutex, const QStringList& deviceIds, QString& out);
// "/api/pulvane/DeviceScreenshotTaskQuery": the first task's "taskStatus"
// (7 done, 6 running, 0 when absent), or -1 with message on failure.
int cloudScreenshotTaskQuery(std::mutex* mutex, const QStringList& taskIds, QString& message);
// "/api/user/TransferCloudPhone": one phone exchanged; true when "data" is
// "转移成功", else message is a non-empty "data" or what the request left.
bool cloudTransferCloudPhone(std::mutex* mutex, const QString& deviceId, QString& message);
// "/api/user/changeDevicesName" through httpPostForm, 1000 ms, no lock; true
// when the reply's "message" is "修改成功" (message is that text, empty when
// no JSON came back).
bool cloudChangeDevicesName(const QString& deviceId, const QString& name, int order, QString& message);
