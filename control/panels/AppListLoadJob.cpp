/*
 * Fetches a phone's app list from the web API on a pool thread, parses it and queues the rows to
 * the GUI thread. A failed request or an unusable list is logged, and the panel stays as it is.
 */
#include "control/panels/AppListLoadJob.h"

#include "control/panels/AppList.h"
#include "foundation/CloudApi.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

bool cloudGetAppList(std::mutex* mutex, const QString& id, const QString& type, QString& text)
{
    QMap<QString, QString> form;
    form.insert(QStringLiteral("device"), id);
    form.insert(QStringLiteral("type"), type);
    QJsonDocument reply;
    QString message;
    const bool ok = requestCloudApi(mutex, QStringLiteral("/api/assets/GetAppList"), &form, &reply, &message);
    if (!ok || message != QStringLiteral("获取成功")) {
        text = message;
        return false;
    }
    // The list is itself JSON text inside a string, so the caller parses it a second time.
    text = reply.object().value(QStringLiteral("data")).toString();
    return true;
}

void appListLoadJob::operator()() const
{
    QString text;
    if (!cloudGetAppList(cloudApiMutex(), id, type, text)) {
        qDebug() << QStringLiteral("获取应用列表失败：") << text;
        return;
    }
    bool ok = false;
    const QList<AppEntry> apps = parseAppList(text, &ok);
    if (!ok) {
        qDebug() << "获取应用列表失败："
                 << "应用列表不是 JSON 数组";
        return;
    }
    // The panel is only touched on the GUI thread, where the guard is checked.
    const QPointer<AppList> target = panel;
    const int load = generation;
    // The application object is the receiver because the panel may be gone by then.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [target, load, apps] {
            // Rows of load 3 are dropped once the panel has moved on to load 4.
            if (!target || target->loadGeneration() != load)
                return;
            for (const AppEntry& app : apps)
                target->addNewRow(app.name, app.icon, app.pkg);
        },
        Qt::QueuedConnection);
}
