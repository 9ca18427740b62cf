#pragma once
// The two small HTTP functions of the sign-in and group code, beside the
// web-API request function. Neither takes the web-API mutex nor looks at the
// HTTP status; both return whatever body arrived ("" when nothing did).
#include <QString>

// GET through libcurl; blocks the calling thread for at most timeoutMs.
// Any thread.
QString httpGetCurl(const QString& url, int timeoutMs);

// Form POST (application/x-www-form-urlencoded) through a network access
// manager of its own, without proxy. Runs a local event loop while it waits,
// so the calling thread's events are handled meanwhile. GUI thread.
QString httpPostForm(const QString& url, const QString& body, int timeoutMs);
