/*
 * Builds the path of a program beside the running executable and launches it from there without
 * waiting for it.
 */
#include "platform/CompanionProgram.h"

#include "platform/Platform.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace platform {

QString companionProgramPath(const QString& baseName)
{
    return QDir(executableDir()).filePath(baseName + executableSuffix());
}

bool startCompanionProgram(const QString& baseName, const QStringList& arguments)
{
    const QString path = companionProgramPath(baseName);
    // A folder of that name counts as missing too.
    if (!QFileInfo(path).isFile())
        return false;
    return QProcess::startDetached(path, arguments);
}

} // namespace platform
