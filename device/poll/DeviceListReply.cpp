/*
 * Turns the service's JSON reply into device records in two stages: the envelope is checked first,
 * then each array element is mapped field by field. Only a bad envelope makes the parse fail;
 * missing or mistyped fields fall back to empty text or 0.
 */
#include "device/poll/DeviceListReply.h"

#include "device/records/DeviceType.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The "data" array of a list reply; false when the reply is no list at all.
bool listOf(const QString& reply, QJsonArray& list)
{
    if (reply.isEmpty())
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8());
    if (!document.isObject())
        return false;
    const QJsonValue data = document.object().value(QStringLiteral("data"));
    if (!data.isArray())
        return false;
    list = data.toArray();
    return true;
}

UpdateDevInfo recordOf(const QJsonObject& device)
{
    UpdateDevInfo record;
    record.id = device.value(QStringLiteral("DevicesID")).toString();
    record.type = DeviceCloud;
    record.name = device.value(QStringLiteral("Name")).toString();
    // The number becomes text, so a missing group gives "0", which the scan treats as no group.
    record.group = QString::number(device.value(QStringLiteral("GroupID")).toInt());
    record.order = device.value(QStringLiteral("OrdinalNumber")).toInt();
    record.status = device.value(QStringLiteral("Status")).toInt();
    record.serverToken = device.value(QStringLiteral("ServerToken")).toString();
    // A missing or unreadable expiry counts as 0, i.e. already expired.
    const QDateTime expiry =
        QDateTime::fromString(device.value(QStringLiteral("ExpirationTime")).toString(), Qt::ISODate);
    record.expireTime = expiry.isValid() ? expiry.toSecsSinceEpoch() : 0;
    record.vipType = device.value(QStringLiteral("ProductType")).toInt();
    return record;
}

} // namespace

bool parseDeviceList(const QString& reply, QList<UpdateDevInfo>& out)
{
    // Cleared first, so a failed parse never leaves records of an earlier reply behind.
    out.clear();
    QJsonArray list;
    if (!listOf(reply, list))
        return false;
    // An element that is no object still yields a record, with an empty id. An empty array is a
    // valid list and returns true.
    for (const QJsonValue& device : list)
        out.append(recordOf(device.toObject()));
    return true;
}
