#pragma once
// The app list's web-API request and the pool job that runs it for the app
// list panel. cloudGetAppList may run on any thread (it takes the given
// web-API mutex for the exchange); appListLoadJob runs on Qt's global pool
// and hands each row to the panel on the GUI thread, where it is dropped
// when the panel is gone or has started a newer load.
#include <QPointer>
#include <QString>
#include <QStringList>

#include <mutex>

class AppList;

// "/api/assets/GetAppList" with "device" and "type". True only when the
// reply's "message" is "获取成功"; then text holds "data" (empty when it is
// not a string), else the message or the request's error text.
bool cloudGetAppList(std::mutex* mutex, const QString& id, const QString& type, QString& text);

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

struct appListLoadJob {
    QPointer<AppList> panel;
    QString id;
    QString type;
    int generation = 0; // the panel's load this job belongs to

    void operator()() const;
};
