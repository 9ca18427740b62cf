#pragma once
// The client's log: the Qt message handler that appends each message to
// "log_cloud.txt" in the working folder. Entered from every thread that logs;
// one lock keeps each entry whole.
#include "foundation/SettingsFileNames.h"

#include <QString>
#include <QtGlobal>

// The level name an entry carries; empty for warnings, which are not written.
QString logLevelName(QtMsgType type);

// Appends "yyyy-MM-dd hh:mm:ss.zzz [Level] text" (no line break of its own;
// each line break of the text is written as CR LF). Session tokens in the
// text are masked.
void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text);

// The text as it goes into the log: any "token=" value and every session
// token the process has held are masked.
QString maskSecrets(const QString& text);

// Deletes the log file of an earlier run; a missing file is no error.
void resetLogFile();
