#pragma once
// The app list's web-API request and the pool job that runs it for the app
// list panel. cloudGetAppList may run on any thread (it takes the given
// web-API mutex for the exchange); appListLoadJob runs on Qt's global pool
// and hands each row to the panel on the GUI thread, where it is dropped
// when the panel is gone or has started a newer load.
#include "control/panels/AppListData.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <mutex>

class AppList;

// "/api/assets/GetAppList" with "device" and "type". True only when the
// reply's "message" is "获取成功"; then text holds "data" (empty when it is
// not a string), else the message or the request's error text.
bool cloudGetAppList(std::mutex* mutex, const QString& id, const QString& type, QString& text);

struct appListLoadJob {
    QPointer<AppList> panel;
    QString id;
    QString type;
    int generation = 0; // the panel's load this job belongs to

    void operator()() const;
};
