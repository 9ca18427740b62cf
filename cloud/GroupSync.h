#pragma once
// Keeping the account's device groups and their hot-keys in step between the
// service and "set_cloud.ini": the requests (form POSTs through httpPostForm;
// the edits on the GUI thread, the refresh's two fetches on a pool thread) and
// what each sync step does to the file (GUI thread).
#include "foundation/SettingsFileNames.h"

#include <QSettings>
#include <QString>
#include <QStringList>

// Each request fails on an error status, a time-out or a body above
// maxReplyBytes (httpPostForm answers "" then).
// "/api/user/GetGroupList": ids (decimal) and names in reply order; true when
// the reply's "data" is an array.
bool fetchGroupList(QStringList& ids, QStringList& names);
// "/api/user/GetConfig" for one key: true when the reply is an object whose
// "message" is empty, then value is its "ConfigValue".
bool fetchUserConfig(const QString& key, QString& value, QString& message);
// "/api/user/UpdateConfig": true when the service answers "更新成功".
bool updateUserConfig(const QString& key, const QString& value, QString& message);

// The main window's group edits. Each is a form POST of its own; message is
// the service's text (empty when no JSON came back).
// "/api/user/AddGroup", 5000 ms: true on "创建成功", then id is the new group's.
bool cloudAddGroup(const QString& name, int& id, QString& message);
// "/api/user/UpdateGroup", 1000 ms: true when "data" is "修改成功".
bool cloudUpdateGroup(const QString& groupId, const QString& newName, QString& message);
// "/api/user/DeleteGroup", 1000 ms: true when "data" is "删除成功".
bool cloudDeleteGroup(const QString& groupId, QString& message);
// "/api/user/ChangeDevicesGroup", 1000 ms: the devices into a group ("0" takes
// them out of every group), ids sent in list order; true when "data" is
// "修改成功", else message is the reply's "message".
bool cloudChangeDevicesGroup(const QString& groupId, const QStringList& deviceIds, QString& message);

// The service's groups into the array "groups": known ids get the service's
// name, new ones are appended, the others keep their id and key but lose
// their name; "maxGroupId" becomes the largest id.
void mergeGroupList(QSettings& settings, const QStringList& ids, const QStringList& names);
// The service's "groupKey" value into "groupAllKey" and the elements' "key".
void mergeGroupKeys(QSettings& settings, QString configValue);
// The file's hot-keys as the compact JSON of the "groupKey" value.
QString groupKeysValue(QSettings& settings);
