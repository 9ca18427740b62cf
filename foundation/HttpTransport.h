#pragma once
// The two small HTTP functions of the sign-in and group code, beside the
// web-API request function. Neither takes the web-API mutex. Both return the
// body of a 2xx reply and "" for anything else (an HTTP error status, a
// time-out, a body above maxReplyBytes), logging why.
#include <QString>

// GET through libcurl with the transfer bounds of CurlBounds.h; blocks for
// at most timeoutMs. Any thread; on the GUI thread its events keep being
// handled meanwhile. answered (when given) tells whether any HTTP reply came
// (an error status counts), as against no connection or a time-out.
QString httpGetCurl(const QString& url, int timeoutMs, bool* answered = nullptr);

// Form POST (application/x-www-form-urlencoded) through a network access
// manager of its own, without proxy. Runs a local event loop while it waits,
// so the calling thread's events are handled meanwhile. Any thread (the GUI
// thread, or a pool thread that needs the answer before it goes on).
QString httpPostForm(const QString& url, const QString& body, int timeoutMs);
