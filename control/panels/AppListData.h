#pragma once
// The app list's "data" text as the service sends it, parsed into entries.
// Pure functions of their input; safe from any thread.
#include <QList>
#include <QString>

// One app of the list: package, name and icon (Base64 text).
struct AppEntry {
    QString pkg;
    QString name;
    QString icon;
};
// "data" is a JSON array of "package|name|icon" strings: the package is the
// first field and the icon the last, so a name keeps any "|" or ",".
// Elements with fewer than three fields are skipped; ok is false when the
// text is not such an array.
QList<AppEntry> parseAppList(const QString& data, bool* ok = nullptr);
