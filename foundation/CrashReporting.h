#pragma once
// The client's crash reporting: dumps go to "DumpCrashes" in the application
// folder and the crash reporter of that folder is started with the version,
// the session token and the dump's path. GUI thread only; the handler itself
// is the platform layer's.
#include <QString>

// The folder of the dumps and the reporter program.
QString crashDumpFolder();
QString crashReporterProgram();

// Installs the handler; before the application object exists.
void installCrashDumpFilter();

// Prepares the reporter's arguments again; setSessionToken calls it.
void updateCrashReportToken();

// From now on the handler's own lines go to this log file (they go to
// standard error before).
void setCrashLogFile(const QString& path);
