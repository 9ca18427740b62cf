#pragma once
// The two account requests of the web API: who the signed-in user is and which
// client versions are current. Any thread; each runs under the web-API mutex
// it is given.
#include "cloud/SoftwareInfo.h"
#include "foundation/SessionGlobals.h"

#include <QJsonObject>
#include <QString>

#include <mutex>

// The records as read from a reply's "data" object.
UserInfo userInfoFromData(const QJsonObject& data);
SoftwareInfo softwareInfoFromData(const QJsonObject& data);

// POST "/api/user/GetInfo" with the token only. On success fills out; message
// gets the service's message or the error text.
bool fetchUserInfo(std::mutex* mutex, UserInfo& out, QString& message);

// GET "/api/SoftwareInfo" without token. On success fills out.
bool fetchSoftwareInfo(std::mutex* mutex, SoftwareInfo& out, QString& message);
