#pragma once
// The bounds every libcurl exchange with the service runs under, beside the
// time-out its caller sets: a connect time-out, a low-speed abort (a transfer
// that brings less than a byte a second for lowSpeedSeconds fails) and the
// reply cap of maxReplyBytes. Any thread.
#include "platform/ReplyBounds.h"

#include <curl/curl.h>

constexpr long connectTimeoutMs = 10000;
constexpr long lowSpeedSeconds = 20;

void applyTransferBounds(CURL* curl);

using platform::replyWasTooLarge;
