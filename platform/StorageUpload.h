#pragma once
// The object storage's form upload, spoken over libcurl: one multipart POST
// of the fields "token" and "key" and the part "file", whose bytes stream
// from the local file (it is never read into memory whole). Any thread; each
// call uses its own handle. TLS peer and host name are always verified.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

namespace platform {

struct StorageUploadOptions {
    QString url; // the upload address (scheme, host, path)
    // Set by another thread to end the transfer at once; may be null.
    const std::atomic<bool>* abort = nullptr;
    // No total time-out (a large file may take long): a connection that is
    // not made in time, or that moves too few bytes for too long, ends it.
    long connectTimeoutMs = 10000;
    long lowSpeedBytesPerSecond = 1024;
    long lowSpeedSeconds = 30;
    // Bytes of the request body sent so far and in all; called on the
    // uploading thread.
    std::function<void(std::int64_t sent, std::int64_t total)> progress;
};

struct StorageUploadReply {
    long status = 0; // HTTP status; 0 when no whole answer came
    QByteArray body; // the storage's answer, at most maxReplyBytes (ReplyBounds)
    QString error;   // transport, file or size error; empty when an answer came whole
};

StorageUploadReply postStorageForm(const QString& token, const QString& key, const QString& localPath,
                                   const StorageUploadOptions& options);

} // namespace platform
