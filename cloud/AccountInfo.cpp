/*
 * Fetches two account records from the web API and turns the JSON replies into plain structs. Each
 * fetch function posts an empty extra form through requestCloudApi, takes the reply's "data"
 * object and hands it to the matching converter. The converters do no I/O and report no errors: a
 * missing or mistyped value becomes 0, false or an empty string. The caller's record is assigned
 * only after the request has succeeded, so a failed call leaves it as it was.
 */
#include "cloud/AccountInfo.h"

#include "foundation/CloudApi.h"

#include <QJsonDocument>

namespace {

QString text(const QJsonObject& object, const char* name)
{
    return object.value(QLatin1String(name)).toString();
}

} // namespace

UserInfo userInfoFromData(const QJsonObject& data)
{
    // An absent nested object becomes an empty one, so the reads below yield defaults and need no
    // check of their own.
    const QJsonObject balance = data.value(QLatin1String("Balance")).toObject();
    const QJsonObject inviter = data.value(QLatin1String("InviterInfo")).toObject();
    const QJsonObject announcement = data.value(QLatin1String("Announcement")).toObject();
    UserInfo info;
    info.Money = balance.value(QLatin1String("Money")).toDouble(0);
    info.ClaimFreeProduct = balance.value(QLatin1String("ClaimFreeProduct")).toBool(false);
    // A number that is not whole or does not fit an int also gives 0.
    info.UID = data.value(QLatin1String("UID")).toInt(0);
    info.UUID = text(data, "UUID");
    info.Name = text(data, "Name");
    info.Name2 = text(data, "Name2");
    info.PCKivName = text(inviter, "PCKivName");
    info.PCKivUrl = text(inviter, "PCKivUrl");
    info.PCCloudName = text(inviter, "PCCloudName");
    info.PCCloudUrl = text(inviter, "PCCloudUrl");
    info.PCKivQQGroup = text(inviter, "PCKivQQGroup");
    info.PCCloudQQGroup = text(inviter, "PCCloudQQGroup");
    info.PCKivVX = text(inviter, "PCKivVX");
    info.PCCloudVX = text(inviter, "PCCloudVX");
    info.Title = text(announcement, "Title");
    info.Content = text(announcement, "Content");
    return info;
}

SoftwareInfo softwareInfoFromData(const QJsonObject& data)
{
    SoftwareInfo info;
    info.PCKivVersion = text(data, "PCKivVersion");
    info.PCKivUpdateURL = text(data, "PCKivUpdateURL");
    info.PCKivUpdateNote = text(data, "PCKivUpdateNote");
    info.PCCloudVersion = text(data, "PCCloudVersion");
    info.PCCloudUpdateURL = text(data, "PCCloudUpdateURL");
    info.PCCloudUpdateNote = text(data, "PCCloudUpdateNote");
    info.PCCloud64Version = text(data, "PCCloud64Version");
    info.PCCloud64UpdateURL = text(data, "PCCloud64UpdateURL");
    info.PCCloud64UpdateNote = text(data, "PCCloud64UpdateNote");
    info.MobileVersion = text(data, "MobileVersion");
    info.MobileUpdateURL = text(data, "MobileUpdateURL");
    info.HelpURL = text(data, "HelpURL");
    info.AndroidUpdateNote = text(data, "AndroidUpdateNote");
    return info;
}

bool fetchUserInfo(std::mutex* mutex, UserInfo& out, QString& message)
{
    QMap<QString, QString> form;
    QJsonDocument reply;
    if (!requestCloudApi(mutex, QStringLiteral("/api/user/GetInfo"), &form, &reply, &message))
        return false;
    // Success depends on the request alone: a reply without a "data" object still returns true,
    // with these fields at their defaults.
    out = userInfoFromData(reply.object().value(QLatin1String("data")).toObject());
    return true;
}

bool fetchSoftwareInfo(std::mutex* mutex, SoftwareInfo& out, QString& message)
{
    // Set before the call because requestCloudApi receives this very string, which carries "get"
    // in and any message out.
    message = QStringLiteral("get");
    QMap<QString, QString> form;
    QJsonDocument reply;
    if (!requestCloudApi(mutex, QStringLiteral("/api/SoftwareInfo"), &form, &reply, &message))
        return false;
    out = softwareInfoFromData(reply.object().value(QLatin1String("data")).toObject());
    return true;
}
