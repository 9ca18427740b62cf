/*
 * Finds the running program by resolving the /proc/self/exe link, and takes its folder from the
 * resolved path.
 */
#include "platform/Platform.h"

#include <QFileInfo>

namespace platform {

QString executableFilePath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString executableDir()
{
    return QFileInfo(executableFilePath()).absolutePath();
}

QString executableSuffix()
{
    return QString();
}

} // namespace platform
