#include "foundation/CurlBounds.h"

#include "platform/ReplyBounds.h"

void applyTransferBounds(CURL* curl)
{
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, lowSpeedSeconds);
    platform::capReplySize(curl);
    // Time-outs must not raise signals in a program with many threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
}
