#pragma once
// Starting the client's companion programs (USB tutorial, updater, sibling)
// that ship in the application folder. Any thread; nothing is kept.
#include <QString>
#include <QStringList>

namespace platform {

// The path a companion program has: the application folder, the base name and
// the platform's executable suffix.
QString companionProgramPath(const QString& baseName);

// Starts the companion program detached, with exactly these arguments (no
// shell sees them). False when its file is missing or it cannot be started.
bool startCompanionProgram(const QString& baseName, const QStringList& arguments = QStringList());

} // namespace platform
