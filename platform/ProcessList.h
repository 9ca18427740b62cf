#pragma once
// The running processes of this user, by the file name of the program they
// run, and the forced end of them. Stands in for the system's process-list
// and kill commands. Any thread; nothing is kept between calls.
#include <QList>
#include <QString>

namespace platform {

// Ids of this user's processes (this one left out) whose program file is
// named exactly fileName (the last part of its path, case-sensitive).
QList<qint64> processesRunning(const QString& fileName);

// True when processesRunning finds at least one.
bool isProgramRunning(const QString& fileName);

// Sends SIGKILL to every process processesRunning finds, then waits at most
// timeoutMs for all of them to be gone. True when none is left.
bool killProgram(const QString& fileName, int timeoutMs = 30000);

} // namespace platform
