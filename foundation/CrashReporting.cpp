/*
 * Points the platform's crash handler at a dump folder and a reporter beside the executable and
 * hands it the version and the session token as read at that moment, so a later token reaches it
 * only through updateCrashReportToken.
 */
#include "foundation/CrashReporting.h"

#include "foundation/SessionGlobals.h"
#include "foundation/SharedConstants.h"
#include "platform/CrashHandler.h"
#include "platform/Platform.h"

QString crashDumpFolder()
{
    return platform::executableDir() + QStringLiteral("/DumpCrashes");
}

QString crashReporterProgram()
{
    return platform::executableDir() + QStringLiteral("/reporter") + platform::executableSuffix();
}

void installCrashDumpFilter()
{
    platform::CrashHandler::install(crashDumpFolder(), crashReporterProgram(),
                                    {appVersion, sessionToken.get()});
}

void updateCrashReportToken()
{
    platform::CrashHandler::setReporterArguments({appVersion, sessionToken.get()});
}

void setCrashLogFile(const QString& path)
{
    platform::CrashHandler::setLogFile(path);
}
