/*
 * Splits each string of a JSON array at its first and last separator to get package, name and
 * icon.
 */
#include "control/panels/AppListData.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Bounds what one reply can make the panel allocate.
constexpr int maxApps = 5000;

} // namespace

QList<AppEntry> parseAppList(const QString& data, bool* ok)
{
    QList<AppEntry> apps;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data.toUtf8(), &error);
    if (ok)
        *ok = error.error == QJsonParseError::NoError && doc.isArray();
    // For text that is not an array this is empty, so the result is an empty list.
    for (const QJsonValue& v : doc.array()) {
        if (apps.size() >= maxApps)
            break;
        const QString element = v.toString();
        const int first = element.indexOf(QLatin1Char('|'));
        const int last = element.lastIndexOf(QLatin1Char('|'));
        if (first < 0 || last == first)
            continue;
        // In "com.a|My|App|x" the separators used are at 5 and 12, so the name is the six
        // characters from 6, "My|App".
        apps.append({element.left(first), element.mid(first + 1, last - first - 1), element.mid(last + 1)});
    }
    return apps;
}
