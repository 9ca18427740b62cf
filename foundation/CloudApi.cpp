#include "foundation/CloudApi.h"

#include "foundation/CurlBounds.h"
#include "foundation/ResponsiveWait.h"
#include "foundation/SessionGlobals.h"
#include "foundation/SharedConstants.h"

#include <QDebug>
#include <QJsonObject>
#include <QUrl>

namespace {

std::mutex cloudApiMutexGuard;

// An empty message counts as success, and so does one with "成功" in it; "不成功" contains that word
// too and is therefore ruled out separately.
bool isSuccessMessage(const QString& message)
{
    if (message.isEmpty())
        return true;
    // "成功" inside a negation is still a failure.
    return message.contains(QStringLiteral("成功")) && !message.contains(QStringLiteral("不成功")) &&
           !message.contains(QStringLiteral("未成功"));
}

// A path fit for the log: the query (which may carry tokens) is cut off.
QString loggablePath(const QString& path)
{
    const int query = path.indexOf(QLatin1Char('?'));
    return query < 0 ? path : path.left(query);
}

} // namespace

// Created on first use and never deleted, so the pointer stays valid until the process ends.
std::mutex* cloudApiMutex()
{
    static std::mutex* mutex = nullptr;
    std::lock_guard<std::mutex> lock(cloudApiMutexGuard);
    if (!mutex)
        mutex = new std::mutex;
    return mutex;
}

QByteArray buildFormBody(const QMap<QString, QString>& form)
{
    QByteArray body = "token=" + QUrl::toPercentEncoding(sessionToken.get());
    for (auto it = form.cbegin(); it != form.cend(); ++it) {
        QString name = it.key();
        // A map holds each key once, so list entries carry an index that is cut off here: "ids[0]"
        // with "a b" becomes "&ids[]=a%20b". Entries go out in text order of their keys, "ids[10]"
        // before "ids[2]".
        const int bracket = name.indexOf(QLatin1Char('['));
        if (bracket >= 0)
            name = name.left(bracket) + QStringLiteral("[]");
        body += '&' + name.toUtf8() + '=' + QUrl::toPercentEncoding(it.value());
    }
    return body;
}

bool requestCloudApi(std::mutex* mutex, const QString& path, QMap<QString, QString>* form,
                     QJsonDocument* reply, QString* methodOrMessage)
{
    const QByteArray body = buildFormBody(form ? *form : QMap<QString, QString>());
    // methodOrMessage is input and output: "get" on entry selects GET and is cleared, so that it
    // is not taken for a message later.
    const bool isGet = *methodOrMessage == QLatin1String("get");
    if (isGet)
        methodOrMessage->clear();
    const QByteArray url = (cloudApiBaseUrl() + path).toUtf8();

    ensureCurlInitialised();
    QByteArray replyBytes;
    long httpStatus = 0;
    // Stays in place if curl_easy_init fails, so that case is treated as unanswered.
    CURLcode transport = CURLE_FAILED_INIT;
    // The lambda works on locals by reference and they are read right after, so it has to be
    // finished when this call returns.
    runWhileEventsFlow([&] {
        std::lock_guard<std::mutex> lock(*mutex);
        if (CURL* curl = curl_easy_init()) {
            curl_easy_setopt(curl, CURLOPT_URL, url.constData());
            if (!isGet) {
                curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
                // libcurl does not copy these bytes; `body` has to live until the transfer is
                // over.
                curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
            }
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, curlWriteToString);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &replyBytes);
            curl_easy_setopt(curl, CURLOPT_TIMEOUT, 1000L);
            // The 1000 s above stays; a silent or crawling service fails far sooner.
            applyTransferBounds(curl);
            transport = curl_easy_perform(curl);
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &httpStatus);
            curl_easy_cleanup(curl);
        }
    });
    if (transport != CURLE_OK)
        qCritical() << "requestCloudApi" << loggablePath(path) << "failed:"
                    << (replyWasTooLarge(transport) ? replyTooLargeMessage()
                                                    : QString::fromUtf8(curl_easy_strerror(transport)))
                    << "\n";
    // Checked before judging, as the truncated bytes would otherwise be reported as broken JSON.
    if (replyWasTooLarge(transport)) {
        *reply = QJsonDocument();
        *methodOrMessage = replyTooLargeMessage();
        return false;
    }

    return judgeCloudReply(transport == CURLE_OK, httpStatus, replyBytes, reply, methodOrMessage);
}

// Success needs a JSON object with an acceptable message. An unanswered request skips the status
// test, and its empty reply then fails as unparsable.
bool judgeCloudReply(bool answered, long httpStatus, const QByteArray& replyBytes, QJsonDocument* reply,
                     QString* methodOrMessage)
{
    const QString text = QString::fromUtf8(replyBytes);
    *reply = QJsonDocument::fromJson(text.toUtf8());

    if (answered && (httpStatus < 200 || httpStatus > 299)) {
        QString message = QStringLiteral("服务器错误：HTTP %1").arg(httpStatus);
        // An error status keeps the service's own words if there are any: 500 with the message "x"
        // gives "服务器错误：HTTP 500，x".
        if (reply->isObject()) {
            const QString serviceMessage = reply->object().value(QStringLiteral("message")).toString();
            if (!serviceMessage.isEmpty())
                message += QStringLiteral("，") + clipReplyText(serviceMessage);
        }
        *methodOrMessage = message;
        return false;
    }
    if (reply->isNull()) {
        // Only the head of a reply that is no JSON: it may be megabytes long.
        *methodOrMessage = QStringLiteral("解析 JSON 失败：") + clipReplyText(text);
        return false;
    }
    if (!reply->isObject()) {
        if (methodOrMessage->isEmpty())
            *methodOrMessage = QStringLiteral("Unknown error");
        return false;
    }
    *methodOrMessage = reply->object().value(QStringLiteral("message")).toString();
    // An object without a message yields an empty string, which counts as success.
    return isSuccessMessage(*methodOrMessage);
}
