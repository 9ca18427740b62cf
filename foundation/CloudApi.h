#pragma once
// The one call through which the program speaks to the service's web API.
// Safe from any thread; the exchange itself runs under the process-wide
// web-API mutex, so requests go out one at a time. On the GUI thread the
// exchange runs on a helper thread while the GUI thread's events keep being
// handled (runWhileEventsFlow).
#include <QByteArray>
#include <QJsonDocument>
#include <QMap>
#include <QString>

#include <cstddef>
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

// No reply of the service comes near this; a larger body is a failed request.
constexpr int maxReplyBytes = 16 * 1024 * 1024;
// How much of a reply text goes into a message or the log.
constexpr int maxLoggedReplyChars = 2000;

// The text cut to maxLoggedReplyChars, its whole size noted after the cut.
QString clipReplyText(const QString& text);
// The failure text of a reply above maxReplyBytes.
QString replyTooLargeMessage();

// libcurl write callback: appends to the QByteArray passed as user data; a
// body that would pass maxReplyBytes ends the transfer (CURLE_WRITE_ERROR).
std::size_t curlWriteToString(char* data, std::size_t size, std::size_t count, void* userData);

// Prepares libcurl for use from several threads; called by every user of
// libcurl before its first easy handle.
void ensureCurlInitialised();
