#pragma once
// The one call through which the program speaks to the service's web API.
// Safe from any thread; the exchange itself runs under the process-wide
// web-API mutex, so requests go out one at a time.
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

// "token=" + the session token, then "&key=value" per form entry in key order;
// the token and the values are percent-encoded, a key holding "[" goes out as
// its part before "[" followed by "[]".
QByteArray buildFormBody(const QMap<QString, QString>& form);

// The process-wide web-API mutex; created on first use, never destroyed.
std::mutex* cloudApiMutex();

// libcurl write callback: appends to the QByteArray passed as user data.
std::size_t curlWriteToString(char* data, std::size_t size, std::size_t count, void* userData);

// Prepares libcurl for use from several threads; called by every user of
// libcurl before its first easy handle.
void ensureCurlInitialised();
