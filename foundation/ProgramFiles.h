#pragma once
// The start-up check of the program's own file name and the lookup of the
// sibling screen-casting program in the application folder. GUI thread, before
// anything else of the client runs.
#include <QString>
#include <QStringList>

struct ProgramFilesCheck {
    enum Verdict { Ok, RenamedProgram, SeveralSiblings };
    Verdict verdict = Ok;
    QString ownName;     // the program's file name
    QString siblingName; // the one sibling's file name, empty for none
};

// The verdict for a program path and the entries of its folder (in the
// folder's listing order). The program must be named "…rir" plus the
// platform's executable suffix; a sibling is any entry named "…投屏" plus it.
ProgramFilesCheck examineProgramFiles(const QString& applicationFilePath, const QStringList& folderEntries);

// The message the user sees for a failed verdict; empty for Ok.
QString programFilesMessage(ProgramFilesCheck::Verdict verdict);

// Checks the running program and its folder, sets ownExeName and
// oppositeExeName, and shows the message box of a failed check. False means
// the process must end.
bool checkProgramFiles();
