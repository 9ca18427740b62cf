#pragma once
// What the operating system tells about the running program. Safe to call
// before the application object exists (static initialisation included).
#include <QString>

namespace platform {

// Full path of the running program file.
QString executableFilePath();
// Folder that holds the running program file.
QString executableDir();
// Suffix of program files on this platform ("" on Linux, ".exe" elsewhere).
QString executableSuffix();

} // namespace platform
