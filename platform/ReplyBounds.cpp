#include "platform/ReplyBounds.h"

#include <QByteArray>

#include <mutex>

namespace platform {

QString clipReplyText(const QString& text)
{
    if (text.size() <= maxLoggedReplyChars)
        return text;
    return text.left(maxLoggedReplyChars) + QStringLiteral("…（共 %1 字节）").arg(text.toUtf8().size());
}

QString replyTooLargeMessage()
{
    return QStringLiteral("服务器回复过大（超过 %1 MB），请求失败").arg(maxReplyBytes / (1024 * 1024));
}

std::size_t curlWriteToString(char* data, std::size_t size, std::size_t count, void* userData)
{
    const std::size_t bytes = size * count;
    auto* buffer = static_cast<QByteArray*>(userData);
    if (bytes > std::size_t(maxReplyBytes) ||
        std::size_t(buffer->size()) + bytes > std::size_t(maxReplyBytes))
        return 0;
    buffer->append(data, static_cast<int>(bytes));
    return bytes;
}

void capReplySize(CURL* curl)
{
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxReplyBytes));
}

bool replyWasTooLarge(CURLcode result)
{
    return result == CURLE_FILESIZE_EXCEEDED || result == CURLE_WRITE_ERROR;
}

void ensureCurlInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace platform
