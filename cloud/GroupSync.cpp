#include "cloud/GroupSync.h"

#include "cloud/HttpTransport.h"
#include "foundation/CloudApi.h"
#include "foundation/SettingsArrays.h"
#include "foundation/SharedConstants.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

const char* const groupsArray = "groups";
const char* const groupAllKeyName = "groupAllKey";

QJsonObject postForm(const QString& path, const QMap<QString, QString>& fields, int timeoutMs,
                     QString* rawReply = nullptr)
{
    const QString reply =
        httpPostForm(cloudApiBaseUrl() + path, QString::fromUtf8(buildFormBody(fields)), timeoutMs);
    if (rawReply)
        *rawReply = reply;
    return QJsonDocument::fromJson(reply.toUtf8()).object();
}

// The elements' ids in file order.
QList<int> groupIds(QSettings& settings)
{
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
    ids.clear();
    names.clear();
    const QJsonValue data =
        postForm(QStringLiteral("/api/user/GetGroupList"), {}, 1000).value(QLatin1String("data"));
    if (!data.isArray())
        return false;
    for (const QJsonValue& group : data.toArray()) {
        const QJsonObject g = group.toObject();
        ids << QString::number(g.value(QLatin1String("ID")).toInt());
        names << g.value(QLatin1String("GroupName")).toString();
    }
    return true;
}

bool fetchUserConfig(const QString& key, QString& value, QString& message)
{
    const QJsonObject reply =
        postForm(QStringLiteral("/api/user/GetConfig"), {{QStringLiteral("key[]"), key}}, 1000);
    // No object at all (an error status, a time-out, no JSON) is a failure,
    // not a success without message.
    if (reply.isEmpty()) {
        message = QStringLiteral("no valid reply");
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
    return message == QStringLiteral("更新成功");
}

void mergeGroupList(QSettings& settings, const QStringList& ids, const QStringList& names)
{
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
    configValue.replace(QLatin1Char(' '), QLatin1Char('+'));
    const QJsonDocument document = QJsonDocument::fromJson(configValue.toUtf8());
    if (!document.isObject())
        return;
    const QJsonObject keys = document.object();
    if (keys.contains(QLatin1String(groupAllKeyName)))
        settings.setValue(QLatin1String(groupAllKeyName),
                          keys.value(QLatin1String(groupAllKeyName)).toString());

    const QList<int> known = groupIds(settings);
    QHash<QString, int> indexOfId;
    for (int i = 0; i < known.size(); ++i)
        indexOfId[QString::number(known[i])] = i;
    settings.beginWriteArray(QLatin1String(groupsArray), known.size());
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
        if (it.key() == QLatin1String(groupAllKeyName))
            continue;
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
