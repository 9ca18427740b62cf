#pragma once
// The client's log: the Qt message handler that appends each message to
// "log_cloud.txt" in the working folder. Entered from every thread that logs;
// one lock keeps each entry whole.
#include "foundation/SettingsFileNames.h"

#include <QString>
#include <QtGlobal>

// The level name an entry carries; empty for warnings, which are not written.
QString logLevelName(QtMsgType type);

// Appends "yyyy-MM-dd hh:mm:ss.zzz [Level] text" as one entry ending with
// exactly one CR LF, whatever line breaks the text ends with (asLogLines).
// Session tokens in the text are masked.
void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text);

// The entry as written: trailing line breaks dropped, each line break
// inside (LF or CR LF) made CR LF, and one CR LF at the end.
QString asLogLines(const QString& entry);

// The text as it goes into the log: any "token=" value and every session
// token the process has held are masked.
QString maskSecrets(const QString& text);

// Deletes the log file of an earlier run; a missing file is no error.
void resetLogFile();
