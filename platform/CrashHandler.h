#pragma once
// Crash dumps. When the process dies of a fatal signal, a dump of our own
// format (signal, faulting address, backtrace, memory map) is written into the
// dump folder under the local time of the crash, "yyyyMMddhhmmss.dmp", and the
// crash reporter is started, detached, with the prepared arguments followed by
// the dump's path (also when the dump could not be written).
//
// The setters run on the GUI thread. Each one publishes a fresh, fully
// prepared copy of everything the handler needs with one atomic pointer swap.
// The handler runs on the crashing thread and does only async-signal-safe work
// on that copy: no allocation, no locks, no Qt.
//
// Local time in the handler: localtime_r is not async-signal-safe, so the
// offset from UTC is taken whenever the copy is prepared (at start-up and at
// every change of the arguments, which the session's token refresh brings
// every minute) and the handler adds it to time(). A crash within that minute
// after a daylight-saving change is named with the old offset.
#include <QString>
#include <QStringList>

#include <ctime>

namespace platform {

class CrashHandler {
public:
    // Installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT.
    static void install(const QString& dumpFolder, const QString& reporterProgram,
                        const QStringList& reporterArguments);
    // The reporter's arguments before the dump path.
    static void setReporterArguments(const QStringList& arguments);
    // The file that the handler's own lines go to, in the client's log entry
    // layout; empty: standard error.
    static void setLogFile(const QString& path);

    // Writes "yyyyMMddhhmmss" and a NUL (15 bytes) for the moment when, shifted
    // by utcOffsetSeconds. Async-signal-safe.
    static void formatTimeStamp(std::time_t when, long utcOffsetSeconds, char* out);
};

} // namespace platform
