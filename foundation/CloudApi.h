#pragma once
// The one call through which the program speaks to the service's web API.
// Safe from any thread; the exchange itself runs under the process-wide
// web-API mutex, so requests go out one at a time. On the GUI thread the
// exchange runs on a helper thread while the GUI thread's events keep being
// handled (runWhileEventsFlow).
#include "platform/ReplyBounds.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QMap>
#include <QString>

#include <mutex>

// POST (or GET when *methodOrMessage is "get") cloudApiBaseUrl() + path.
// On return *methodOrMessage holds the service's "message" or an error text;
// true when the service reported success.
bool requestCloudApi(std::mutex* mutex, const QString& path, QMap<QString, QString>* form,
                     QJsonDocument* reply, QString* methodOrMessage);

// The judging of one reply, as requestCloudApi does it after the exchange:
// answered is false when the transfer failed (then the partial body counts as
// text). Any thread; no I/O.
bool judgeCloudReply(bool answered, long httpStatus, const QByteArray& replyBytes, QJsonDocument* reply,
                     QString* methodOrMessage);

// "token=" + the session token, then "&key=value" per form entry in key order;
// the token and the values are percent-encoded, a key holding "[" goes out as
// its part before "[" followed by "[]".
QByteArray buildFormBody(const QMap<QString, QString>& form);

// The process-wide web-API mutex; created on first use, never destroyed.
std::mutex* cloudApiMutex();

// The reply bounds live beside the object-storage upload, which keeps to them too.
using platform::clipReplyText;
using platform::curlWriteToString;
using platform::ensureCurlInitialised;
using platform::maxLoggedReplyChars;
using platform::maxReplyBytes;
using platform::replyTooLargeMessage;
