#pragma once
// Opens an address in the user's browser. The address is handed over as one
// argument, never through a shell, so nothing in it can change what runs.
// Any thread; returns at once (the browser is not waited for).
#include <QString>

namespace platform {

// false when the opener could not be started.
bool openUrl(const QString& url);

} // namespace platform
