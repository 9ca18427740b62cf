#include "cloud/DeviceActions.h"

#include "foundation/CloudApi.h"
#include "foundation/HttpTransport.h"
#include "foundation/SessionGlobals.h"
#include "foundation/SharedConstants.h"
#include "foundation/WireRange.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QUrl>

namespace {

// One field per element, keyed by the name, "[" and the index; the request
// sends each key as the name and "[]", in the keys' text order, so the
// elements go out as 0, 1, 10, 11, ..., 2, ... (a closing bracket in the key
// would sort 10 before 1).
void addList(QMap<QString, QString>& form, const QString& name, const QStringList& values)
{
    for (int i = 0; i < values.size(); ++i)
        form.insert(name + QLatin1Char('[') + QString::number(i), values[i]);
}

QJsonValue dataOf(const QJsonDocument& reply)
{
    return reply.object().value(QLatin1String("data"));
}

// "data" -> "msg"; empty when "data" is no object.
QString dataMsg(const QJsonDocument& reply)
{
    return dataOf(reply).toObject().value(QLatin1String("msg")).toString();
}

// Shared by the three commands that differ only in their path. On failure message holds the
// reply's "msg" if there is one, otherwise whatever requestCloudApi left in it.
bool deviceAction(std::mutex* mutex, const QString& path, const QStringList& deviceIds, QString& message)
{
    QMap<QString, QString> form;
    addList(form, QStringLiteral("devicesID"), deviceIds);
    QJsonDocument reply;
    // The outcome rests on "data" -> "msg" alone, not on the request's result.
    requestCloudApi(mutex, path, &form, &reply, &message);
    const QString msg = dataMsg(reply);
    if (msg == QLatin1String("OK"))
        return true;
    if (!msg.isEmpty())
        message = msg;
    return false;
}

} // namespace

bool cloudAppOps(std::mutex* mutex, const QStringList& deviceIds, const QString& type, const QString& pkgName,
                 QString& message)
{
    QMap<QString, QString> form;
    addList(form, QStringLiteral("device"), deviceIds);
    form.insert(QStringLiteral("pkg_name"), pkgName);
    form.insert(QStringLiteral("type"), type);
    QJsonDocument reply;
    if (!requestCloudApi(mutex, QStringLiteral("/api/assets/AppOps"), &form, &reply, &message))
        return false;
    // A non-empty top-level "message" means refusal here, even though the request itself
    // succeeded.
    message = reply.object().value(QLatin1String("message")).toString();
    if (!message.isEmpty())
        return false;
    // On success message therefore holds the success text. If "data" is not a string, message ends
    // up empty and the result is false.
    message = dataOf(reply).toString();
    return message == QStringLiteral("操作成功");
}

bool cloudDeviceNew(std::mutex* mutex, const QStringList& deviceIds, QString& message)
{
    return deviceAction(mutex, QStringLiteral("/api/pulvane/DeviceNew"), deviceIds, message);
}

bool cloudDeviceRest(std::mutex* mutex, const QStringList& deviceIds, QString& message)
{
    return deviceAction(mutex, QStringLiteral("/api/pulvane/DeviceRest"), deviceIds, message);
}

bool cloudDeviceRestart(std::mutex* mutex, const QStringList& deviceIds, QString& message)
{
    return deviceAction(mutex, QStringLiteral("/api/pulvane/DeviceRestart"), deviceIds, message);
}

bool cloudDeviceScreenshot(std::mutex* mutex, const QStringList& deviceIds, QString& out)
{
    QMap<QString, QString> form;
    addList(form, QStringLiteral("devicesID"), deviceIds);
    QJsonDocument reply;
    if (!requestCloudApi(mutex, QStringLiteral("/api/pulvane/DeviceScreenshot"), &form, &reply, &out))
        return false;
    const QString msg = dataMsg(reply);
    if (!msg.isEmpty()) {
        out = msg;
        return false;
    }
    // A reply without a task would otherwise send the caller polling task 0.
    const QJsonValue taskId = dataOf(reply).toArray().at(0).toObject().value(QLatin1String("taskId"));
    // A whole number a double holds exactly, checked before it becomes one.
    const std::optional<qint64> number =
        taskId.isDouble() ? wire::wholeNumber(taskId, 0, qint64(1) << 53) : std::nullopt;
    if (!number) {
        if (taskId.isDouble())
            qDebug().noquote().nospace() << "ScreenshotTask: refused a taskId out of range: "
                                         << QString::number(taskId.toDouble(), 'g', 17) << '\n';
        out = QStringLiteral("截图任务创建失败：回复中没有任务编号");
        return false;
    }
    out = QString::number(*number);
    return true;
}

// Returns -1 when the request fails or the reply carries a "msg", otherwise the status of the
// first task in the reply, however many ids were sent. A missing or non-integer status reads as 0.
int cloudScreenshotTaskQuery(std::mutex* mutex, const QStringList& taskIds, QString& message)
{
    QMap<QString, QString> form;
    form.insert(QStringLiteral("save"), QStringLiteral("1"));
    addList(form, QStringLiteral("taskID"), taskIds);
    QJsonDocument reply;
    if (!requestCloudApi(mutex, QStringLiteral("/api/pulvane/DeviceScreenshotTaskQuery"), &form, &reply,
                         &message))
        return -1;
    const QString msg = dataMsg(reply);
    if (!msg.isEmpty()) {
        message = msg;
        return -1;
    }
    return dataOf(reply).toArray().at(0).toObject().value(QLatin1String("taskStatus")).toInt();
}

bool cloudTransferCloudPhone(std::mutex* mutex, const QString& deviceId, QString& message)
{
    QMap<QString, QString> form;
    form.insert(QStringLiteral("devices"), deviceId);
    QJsonDocument reply;
    // The request's own result does not decide; "data" does.
    requestCloudApi(mutex, QStringLiteral("/api/user/TransferCloudPhone"), &form, &reply, &message);
    // The outcome is the string in "data": the exact success text gives true, any other non-empty
    // text replaces message, and an empty one keeps what requestCloudApi wrote.
    const QString data = dataOf(reply).toString();
    if (data == QStringLiteral("转移成功"))
        return true;
    if (!data.isEmpty())
        message = data;
    return false;
}

bool cloudChangeDevicesName(const QString& deviceId, const QString& name, int order, QString& message)
{
    // The token is added by hand because this call does not pass through requestCloudApi.
    // Percent-encoding keeps a value from splitting the form: the name "A&B" goes out as "A%26B".
    // It also leaves the body pure ASCII, so the conversion to QString below loses nothing.
    const QByteArray body = "token=" + QUrl::toPercentEncoding(sessionToken.get()) +
                            "&devicesID=" + QUrl::toPercentEncoding(deviceId) +
                            "&name=" + QUrl::toPercentEncoding(name) +
                            "&ordinalNumber=" + QByteArray::number(order);
    const QString reply = httpPostForm(cloudApiBaseUrl() + QStringLiteral("/api/user/changeDevicesName"),
                                       QString::fromUtf8(body), 1000);
    // A reply that is not a JSON object gives an empty message and so false; otherwise message
    // carries the service's own text, on success too.
    message = QJsonDocument::fromJson(reply.toUtf8()).object().value(QLatin1String("message")).toString();
    return message == QStringLiteral("修改成功");
}
