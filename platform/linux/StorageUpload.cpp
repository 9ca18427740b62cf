#include "platform/StorageUpload.h"

#include "platform/ReplyBounds.h"

#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>

namespace platform {

namespace {

// Borrows the caller's options and the reply's body, so both must outlive curl_easy_perform.
struct Transfer {
    const StorageUploadOptions* options;
    QByteArray* body;
};

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* user)
{
    return curlWriteToString(data, size, count, static_cast<Transfer*>(user)->body);
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow)
{
    const auto* t = static_cast<Transfer*>(user);
    if (t->options->abort && t->options->abort->load())
        return 1; // ends the transfer with CURLE_ABORTED_BY_CALLBACK
    // libcurl also calls this while the upload size is still unknown, with a total of 0; such
    // calls are not passed on.
    if (t->options->progress && ultotal > 0)
        t->options->progress(ulnow, ultotal);
    return 0;
}

} // namespace

StorageUploadReply postStorageForm(const QString& token, const QString& key, const QString& localPath,
                                   const StorageUploadOptions& options)
{
    ensureCurlInitialised();

    StorageUploadReply reply;
    const QFileInfo info(localPath);
    if (!info.isFile() || !info.isReadable()) {
        reply.error = QStringLiteral("cannot read %1").arg(localPath);
        return reply;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        reply.error = QStringLiteral("libcurl could not start");
        return reply;
    }
    const QByteArray url = options.url.toUtf8();
    const QByteArray tokenBytes = token.toUtf8();
    const QByteArray keyBytes = key.toUtf8();
    const QByteArray fileName = QFile::encodeName(localPath);

    curl_mime* form = curl_mime_init(curl);
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, "token");
    curl_mime_data(part, tokenBytes.constData(), static_cast<std::size_t>(tokenBytes.size()));
    part = curl_mime_addpart(form);
    curl_mime_name(part, "key");
    curl_mime_data(part, keyBytes.constData(), static_cast<std::size_t>(keyBytes.size()));
    part = curl_mime_addpart(form);
    curl_mime_name(part, "file");
    // libcurl reads the file in chunks while it sends.
    CURLcode code = curl_mime_filedata(part, fileName.constData());
    // The part carries the object name, not the local path or its odd characters.
    curl_mime_filename(part, keyBytes.constData());
    curl_mime_type(part, "application/octet-stream");

    Transfer transfer{&options, &reply.body};
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedBytesPerSecond);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options.lowSpeedSeconds);
    // The storage's answer is held in memory: the web API's cap holds here too.
    capReplySize(curl);
    // Time-outs must not raise signals in a program with many threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // No "Expect: 100-continue" round trip before the body.
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    if (code == CURLE_OK)
        code = curl_easy_perform(curl);
    if (code == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    else if (replyWasTooLarge(code))
        reply.error = replyTooLargeMessage();
    else
        reply.error = QString::fromUtf8(curl_easy_strerror(code));
    if (!reply.error.isEmpty())
        reply.body.clear(); // a part of an answer is no answer
    curl_slist_free_all(headers);
    curl_mime_free(form);
    curl_easy_cleanup(curl);
    return reply;
}

} // namespace platform
