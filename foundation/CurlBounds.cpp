#include "foundation/CurlBounds.h"

#include "foundation/CloudApi.h"

void applyTransferBounds(CURL* curl)
{
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, lowSpeedSeconds);
    // A declared length above the cap fails at once; a body without one is
    // cut by curlWriteToString.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxReplyBytes));
    // Time-outs must not raise signals in a program with many threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
}

bool replyWasTooLarge(CURLcode result)
{
    return result == CURLE_FILESIZE_EXCEEDED || result == CURLE_WRITE_ERROR;
}
