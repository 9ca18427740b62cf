/*
 * Exchanges device groups and hot-keys with the service by form POSTs and merges the results into
 * the settings array "groups". Requests go through postForm or postFields, which hand back the
 * parsed reply as an object, and the caller judges success by a field of it. The merge functions
 * touch only the QSettings they are given. mergeGroupList has to run before mergeGroupKeys,
 * because a key is stored only for a group id already in the array. groupKeysValue is the way
 * back, from the array to the JSON that mergeGroupKeys reads.
 */
#include "cloud/GroupSync.h"

#include "foundation/CloudApi.h"
#include "foundation/HttpTransport.h"
#include "foundation/SessionGlobals.h"
#include "foundation/SettingsArrays.h"
#include "foundation/SharedConstants.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPair>
#include <QUrl>

#include <algorithm>

namespace {

const char* const groupsArray = "groups";
const char* const groupAllKeyName = "groupAllKey";

// Text that is no JSON object comes back as an empty object, so a lost reply and an unusable one
// look alike in the result; a caller that must tell them apart takes rawReply. A QMap holds each
// key once, so repeated fields need postFields.
QJsonObject postForm(const QString& path, const QMap<QString, QString>& fields, int timeoutMs,
                     QString* rawReply = nullptr)
{
    const QString reply =
        httpPostForm(cloudApiBaseUrl() + path, QString::fromUtf8(buildFormBody(fields)), timeoutMs);
    if (rawReply)
        *rawReply = reply;
    return QJsonDocument::fromJson(reply.toUtf8()).object();
}

// A body built in the caller's field order: "token=" and the session token,
// then "&key=value" per field, the values percent-encoded.
QJsonObject postFields(const QString& path, const QList<QPair<QString, QString>>& fields, int timeoutMs,
                       QString* rawReply = nullptr)
{
    QByteArray body = "token=" + QUrl::toPercentEncoding(sessionToken.get());
    // Only the values are encoded; a key goes out as it stands and must already fit a form body.
    for (const auto& field : fields)
        body += '&' + field.first.toUtf8() + '=' + QUrl::toPercentEncoding(field.second);
    const QString reply = httpPostForm(cloudApiBaseUrl() + path, QString::fromUtf8(body), timeoutMs);
    if (rawReply)
        *rawReply = reply;
    return QJsonDocument::fromJson(reply.toUtf8()).object();
}

// The elements' ids in file order.
QList<int> groupIds(QSettings& settings)
{
    // A position in this list is the element's array index, which both merges rely on. QSettings
    // prefixes keys while an array is open, so call this before opening one.
    QList<int> ids;
    const int size = beginBoundedReadArray(settings, QLatin1String(groupsArray));
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        ids << settings.value(QStringLiteral("id")).toInt();
    }
    settings.endArray();
    return ids;
}

} // namespace

bool fetchGroupList(QStringList& ids, QStringList& names)
{
    // Cleared before the request, so a failed call leaves both lists empty and not with the
    // caller's old entries.
    ids.clear();
    names.clear();
    const QJsonValue data =
        postForm(QStringLiteral("/api/user/GetGroupList"), {}, 1000).value(QLatin1String("data"));
    if (!data.isArray())
        return false;
    // Both lists grow together, so one index means the same group in each. toInt gives 0 for an
    // "ID" that is not a JSON number.
    for (const QJsonValue& group : data.toArray()) {
        const QJsonObject g = group.toObject();
        ids << QString::number(g.value(QLatin1String("ID")).toInt());
        names << g.value(QLatin1String("GroupName")).toString();
    }
    return true;
}

bool fetchUserConfig(const QString& key, QString& value, QString& message)
{
    QString raw;
    const QJsonObject reply =
        postForm(QStringLiteral("/api/user/GetConfig"), {{QStringLiteral("key[]"), key}}, 1000, &raw);
    // Without this check a lost reply would read as an empty "message", i.e.
    // as a success with nothing stored.
    if (raw.isEmpty()) {
        message = QStringLiteral("GetConfig: no reply");
        return false;
    }
    // postForm turns broken text or a JSON array into an empty object, which would also pass as an
    // empty "message"; hence the raw text is parsed once more. value stays untouched on each
    // failing path.
    if (!QJsonDocument::fromJson(raw.toUtf8()).isObject()) {
        message = QStringLiteral("GetConfig: the reply is not a JSON object");
        return false;
    }
    message = reply.value(QLatin1String("message")).toString();
    if (!message.isEmpty())
        return false;
    value = reply.value(QLatin1String("data")).toObject().value(QLatin1String("ConfigValue")).toString();
    return true;
}

bool updateUserConfig(const QString& key, const QString& value, QString& message)
{
    QString raw;
    const QJsonObject reply =
        postForm(QStringLiteral("/api/user/UpdateConfig"),
                 {{QStringLiteral("key"), key}, {QStringLiteral("value"), value}}, 1000, &raw);
    qDebug().noquote().nospace() << "api_UpdateConfig" << clipReplyText(raw) << '\n';
    message = reply.value(QLatin1String("message")).toString();
    // A lost reply leaves message empty, which differs from the expected text and so counts as a
    // failure.
    return message == QStringLiteral("更新成功");
}

bool cloudAddGroup(const QString& name, int& id, QString& message)
{
    const QJsonObject reply =
        postFields(QStringLiteral("/api/user/AddGroup"), {{QStringLiteral("name"), name}}, 5000);
    message = reply.value(QLatin1String("message")).toString();
    // id is written only after this check; on failure the caller's value stands.
    if (message != QStringLiteral("创建成功"))
        return false;
    id = reply.value(QLatin1String("data")).toObject().value(QLatin1String("ID")).toInt();
    return true;
}

bool cloudUpdateGroup(const QString& groupId, const QString& newName, QString& message)
{
    const QJsonObject reply =
        postFields(QStringLiteral("/api/user/UpdateGroup"),
                   {{QStringLiteral("groupID"), groupId}, {QStringLiteral("newName"), newName}}, 1000);
    // The verdict of this request is the text in "data", not in "message" as with AddGroup.
    message = reply.value(QLatin1String("data")).toString();
    return message == QStringLiteral("修改成功");
}

bool cloudDeleteGroup(const QString& groupId, QString& message)
{
    const QJsonObject reply =
        postFields(QStringLiteral("/api/user/DeleteGroup"), {{QStringLiteral("groupID"), groupId}}, 1000);
    message = reply.value(QLatin1String("data")).toString();
    return message == QStringLiteral("删除成功");
}

bool cloudChangeDevicesGroup(const QString& groupId, const QStringList& deviceIds, QString& message)
{
    // The list form lets one key repeat: group "0" with devices 11 and 12 gives
    // "&groupID=0&devicesID[]=11&devicesID[]=12" after the token.
    QList<QPair<QString, QString>> fields{{QStringLiteral("groupID"), groupId}};
    for (const QString& id : deviceIds)
        fields.append({QStringLiteral("devicesID[]"), id});
    QString raw;
    const QJsonObject reply = postFields(QStringLiteral("/api/user/ChangeDevicesGroup"), fields, 1000, &raw);
    qDebug().noquote().nospace() << "ChangeDevicesGroup" << raw << '\n';
    message = reply.value(QLatin1String("data")).toString();
    if (message == QStringLiteral("修改成功"))
        return true;
    message = reply.value(QLatin1String("message")).toString();
    return false;
}

void mergeGroupList(QSettings& settings, const QStringList& ids, const QStringList& names)
{
    // Taken from the reply alone: ids "3" and "12" store 12, an empty list stores 0. It is written
    // before the array is opened, or the key would land inside "groups".
    int maxGroupId = 0;
    for (const QString& id : ids)
        maxGroupId = std::max(maxGroupId, id.toInt());
    settings.setValue(QStringLiteral("maxGroupId"), maxGroupId);

    const QList<int> known = groupIds(settings);
    QHash<int, int> indexOfId;
    for (int i = 0; i < known.size(); ++i)
        indexOfId[known[i]] = i; // an id met twice maps to its last element

    // Without a size the array's size follows the highest index touched, so
    // every element read stays and the new ones follow.
    settings.beginWriteArray(QLatin1String(groupsArray));
    // Names are dropped first and set again below for the groups in the reply, which leaves the
    // vanished ones nameless. With ids 3 and 5 in the file and 5 and 9 in the reply, element 0
    // loses its name, element 1 is renamed and 9 is appended at index 2.
    for (int i = 0; i < known.size(); ++i) {
        settings.setArrayIndex(i);
        settings.remove(QStringLiteral("name"));
    }
    int size = known.size();
    for (int g = 0; g < ids.size() && g < names.size(); ++g) {
        const int id = ids[g].toInt();
        const auto it = indexOfId.constFind(id);
        if (it != indexOfId.constEnd()) {
            settings.setArrayIndex(*it);
        } else {
            settings.setArrayIndex(size++);
            settings.setValue(QStringLiteral("id"), id);
        }
        settings.setValue(QStringLiteral("name"), names[g]);
    }
    settings.endArray();
}

void mergeGroupKeys(QSettings& settings, QString configValue)
{
    // Hot-keys are joined by plus signs, so "Ctrl 1" is read as "Ctrl+1". The replacement covers
    // the whole text before parsing and would break JSON with spaces between its tokens; the
    // compact form written by groupKeysValue has none.
    configValue.replace(QLatin1Char(' '), QLatin1Char('+'));
    const QJsonDocument document = QJsonDocument::fromJson(configValue.toUtf8());
    // An empty or unparsable value leaves the file's keys as they are.
    if (!document.isObject())
        return;
    const QJsonObject keys = document.object();
    // A value without this entry keeps the stored one. It is a top-level setting, so it is written
    // before the array opens.
    if (keys.contains(QLatin1String(groupAllKeyName)))
        settings.setValue(QLatin1String(groupAllKeyName),
                          keys.value(QLatin1String(groupAllKeyName)).toString());

    const QList<int> known = groupIds(settings);
    QHash<QString, int> indexOfId;
    for (int i = 0; i < known.size(); ++i)
        indexOfId[QString::number(known[i])] = i;
    // The size is given here because only some elements may be touched; without it endArray would
    // store the highest index touched and cut off the elements behind it.
    settings.beginWriteArray(QLatin1String(groupsArray), known.size());
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
        if (it.key() == QLatin1String(groupAllKeyName))
            continue;
        // Ids are compared as decimal text. A key for a group the file doesn't know is dropped,
        // not appended.
        const auto element = indexOfId.constFind(it.key());
        if (element == indexOfId.constEnd())
            continue;
        settings.setArrayIndex(*element);
        settings.setValue(QStringLiteral("key"), it.value().toString());
    }
    settings.endArray();
}

QString groupKeysValue(QSettings& settings)
{
    // Empty keys are left out, so a file without hot-keys gives "{}". Group 5 on "Ctrl+1" gives
    // {"5":"Ctrl+1"}. If an id occurs twice, the later non-empty key replaces the earlier one.
    QJsonObject keys;
    const QString allKey = settings.value(QLatin1String(groupAllKeyName)).toString();
    if (!allKey.isEmpty())
        keys.insert(QLatin1String(groupAllKeyName), allKey);
    const int size = beginBoundedReadArray(settings, QLatin1String(groupsArray));
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        const QString key = settings.value(QStringLiteral("key")).toString();
        if (!key.isEmpty())
            keys.insert(QString::number(settings.value(QStringLiteral("id")).toInt()), key);
    }
    settings.endArray();
    return QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact));
}
