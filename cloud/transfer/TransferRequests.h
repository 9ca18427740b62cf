#pragma once
// The service requests of a file transfer and the object-storage upload.
// Any thread (the transfer dialog's pool); the three requests go through
// requestCloudApi under the mutex passed in, the upload takes no lock.
#include <QString>

#include <atomic>
#include <mutex>

// "/api/upload/v2/GetUploadToken": true when the reply's "message" is empty;
// then token = "data" and sizeLimit = "size_limit" in megabytes (0 when
// absent). On failure only message changes.
bool requestUploadToken(std::mutex* mutex, const QString& fileName, QString* token, qint64* sizeLimit,
                        QString* message);
// "/api/upload/v2/UploadToMobile": true when "message" is empty and "data"
// holds a task id, which goes into text; otherwise text holds the message or
// the request's error.
bool requestUploadToMobile(std::mutex* mutex, const QString& fileName, const QString& deviceId,
                           QString* text);
// "/api/upload/GetTaskInfo": true when the request succeeded and element 0 of
// "data" holds an integer "taskStatus", which goes into status; otherwise
// status is unchanged and message says why.
bool requestTaskInfo(std::mutex* mutex, const QString& taskId, int* status, QString* message);

// Stores the local file in the object storage (storageUploadUrl) under key.
// True on status 200; then the reply's key and hash go to stdout. abort, when
// given, ends a running upload at once; error receives why it failed.
bool putFileToCloudStorage(const QString& token, const QString& key, const QString& localPath,
                           const std::atomic<bool>* abort, QString* error);
bool putFileToCloudStorage(const QString& token, const QString& key, const QString& localPath);
