#include "cloud/transfer/TransferRequests.h"

#include "foundation/CloudApi.h"
#include "foundation/SharedConstants.h"
#include "platform/StorageUpload.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>

namespace {

// 1 TiB a file, far past any upload; the byte count of it fits a qint64.
constexpr qint64 maxSizeLimitMegabytes = qint64(1) << 20;

// JSON numbers arrive as doubles, so 3.0 passes while 2.5 and 2147483648 do not. The size bound
// keeps the later toInt from falling back to its default value.
bool isInteger(const QJsonValue& value)
{
    return value.isDouble() && std::floor(value.toDouble()) == value.toDouble() &&
           std::fabs(value.toDouble()) < 2147483648.0;
}

} // namespace

bool requestUploadToken(std::mutex* mutex, const QString& fileName, QString* token, qint64* sizeLimit,
                        QString* message)
{
    QMap<QString, QString> form{{QStringLiteral("fileName"), fileName}};
    QJsonDocument reply;
    message->clear();
    const bool ok =
        requestCloudApi(mutex, QStringLiteral("/api/upload/v2/GetUploadToken"), &form, &reply, message);
    // "成功" alone does not do here: the token comes only with an empty message.
    if (!ok || !message->isEmpty())
        return false;
    const QJsonObject root = reply.object();
    *token = root.value(QStringLiteral("data")).toString();
    const QJsonValue limit = root.value(QStringLiteral("size_limit"));
    *sizeLimit = 0;
    if (limit.isDouble()) {
        // In megabytes: checked before the conversion, and so that the byte count stays an integer.
        const double megabytes = limit.toDouble();
        if (megabytes >= 0 && megabytes <= double(maxSizeLimitMegabytes))
            *sizeLimit = static_cast<qint64>(megabytes);
        else
            qDebug().noquote().nospace() << "GetUploadToken: refused a size_limit out of range: "
                                         << QString::number(megabytes, 'g', 17) << '\n';
    }
    return true;
}

// text has two roles: during the request it collects the message or error, and only on success is
// it overwritten with the task id.
bool requestUploadToMobile(std::mutex* mutex, const QString& fileName, const QString& deviceId, QString* text)
{
    QMap<QString, QString> form{{QStringLiteral("fileName"), fileName},
                                {QStringLiteral("devicesID[]"), deviceId}};
    QJsonDocument reply;
    text->clear();
    const bool ok =
        requestCloudApi(mutex, QStringLiteral("/api/upload/v2/UploadToMobile"), &form, &reply, text);
    if (!ok || !text->isEmpty())
        return false;
    // Going through QVariant accepts an id sent as a number or as a string. An absent or empty
    // array yields an empty string, which is reported as an error below.
    const QString taskId =
        reply.object().value(QStringLiteral("data")).toArray().at(0).toVariant().toString();
    if (taskId.isEmpty()) {
        *text = QStringLiteral("Unknown error");
        return false;
    }
    *text = taskId;
    return true;
}

bool requestTaskInfo(std::mutex* mutex, const QString& taskId, int* status, QString* message)
{
    QMap<QString, QString> form{{QStringLiteral("taskID[]"), taskId}};
    QJsonDocument reply;
    message->clear();
    if (!requestCloudApi(mutex, QStringLiteral("/api/upload/GetTaskInfo"), &form, &reply, message))
        return false;
    // Each missing level yields an empty value instead of failing, so any gap in the reply ends at
    // the integer check.
    const QJsonValue value = reply.object()
                                 .value(QStringLiteral("data"))
                                 .toArray()
                                 .at(0)
                                 .toObject()
                                 .value(QStringLiteral("taskStatus"));
    // A record without a whole-number status tells nothing about the task.
    if (!isInteger(value)) {
        *message = QStringLiteral("taskStatus missing");
        return false;
    }
    *status = value.toInt();
    return true;
}

bool putFileToCloudStorage(const QString& token, const QString& key, const QString& localPath,
                           const std::atomic<bool>* abort, QString* error)
{
    platform::StorageUploadOptions options;
    options.url = storageUploadUrl();
    options.abort = abort;
    const platform::StorageUploadReply reply = platform::postStorageForm(token, key, localPath, options);
    if (reply.status == 200) {
        const QJsonObject answer = QJsonDocument::fromJson(reply.body).object();
        std::printf("upload file %s success.\n\n", key.toUtf8().constData());
        std::printf("key:\t%s\n", answer.value(QStringLiteral("key")).toString().toUtf8().constData());
        std::printf("hash:\t%s\n", answer.value(QStringLiteral("hash")).toString().toUtf8().constData());
        std::fflush(stdout);
        return true;
    }
    QString why = reply.error;
    if (why.isEmpty()) {
        const QString storageError =
            QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("error")).toString();
        why = QStringLiteral("HTTP %1").arg(reply.status) +
              (storageError.isEmpty() ? QString() : QStringLiteral(" ") + clipReplyText(storageError));
    }
    qCritical().noquote().nospace() << "upload file error." << ' ' << key << ' ' << "code=" << reply.status
                                    << ' ' << why << '\n';
    if (error)
        *error = why;
    return false;
}

bool putFileToCloudStorage(const QString& token, const QString& key, const QString& localPath)
{
    return putFileToCloudStorage(token, key, localPath, nullptr, nullptr);
}
