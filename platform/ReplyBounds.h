#pragma once
// What a peer's reply may cost: a body held in memory is capped at
// maxReplyBytes (a larger one fails the transfer), and at most
// maxLoggedReplyChars of its text go into a message or the log. One helper
// for every libcurl exchange, the web API's and the object storage's alike.
// Any thread.
#include <QString>

#include <curl/curl.h>

#include <cstddef>

namespace platform {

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
// A declared length above maxReplyBytes fails at once; a body without one
// is cut by curlWriteToString.
void capReplySize(CURL* curl);
// True when a transfer failed because the reply passed maxReplyBytes.
bool replyWasTooLarge(CURLcode result);

// Prepares libcurl for use from several threads; called by every user of
// libcurl before its first easy handle.
void ensureCurlInitialised();

} // namespace platform
