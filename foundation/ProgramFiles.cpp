/*
 * Judges the program's own file name and its neighbours in the folder, then publishes both names
 * for the rest of the client. checkProgramFiles gathers the path and the listing,
 * examineProgramFiles decides from these alone, and programFilesMessage words a failure. The
 * published names are replaced only when the verdict is Ok.
 */
#include "foundation/ProgramFiles.h"

#include "foundation/SessionGlobals.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QMessageBox>

ProgramFilesCheck examineProgramFiles(const QString& applicationFilePath, const QStringList& folderEntries)
{
    const QString suffix = platform::executableSuffix();
    ProgramFilesCheck check;
    const QString fileName = applicationFilePath.split(QLatin1Char('/')).last();
    // Only the ending counts, and its case matters: with the suffix ".exe", "cloudrir.exe" passes
    // and "cloudRIR.exe" does not. A failure returns with both names still empty.
    if (!fileName.endsWith(QStringLiteral("rir") + suffix, Qt::CaseSensitive)) {
        check.verdict = ProgramFilesCheck::RenamedProgram;
        return check;
    }
    check.ownName = fileName;

    const QString siblingEnding = QStringLiteral("投屏") + suffix;
    int siblings = 0;
    for (const QString& entry : folderEntries) {
        if (entry.endsWith(siblingEnding, Qt::CaseSensitive)) {
            ++siblings;
            // With several matches the last one listed stays here, but the verdict then keeps
            // checkProgramFiles from publishing it.
            check.siblingName = entry;
        }
    }
    if (siblings > 1)
        check.verdict = ProgramFilesCheck::SeveralSiblings;
    return check;
}

QString programFilesMessage(ProgramFilesCheck::Verdict verdict)
{
    switch (verdict) {
    case ProgramFilesCheck::RenamedProgram:
        return QStringLiteral("请勿修改程序文件名！");
    case ProgramFilesCheck::SeveralSiblings:
        return QStringLiteral("请勿修改程序文件！");
    case ProgramFilesCheck::Ok:
        break;
    }
    return QString();
}

bool checkProgramFiles()
{
    const QString filePath = QCoreApplication::applicationFilePath();
    const QString dir = QCoreApplication::applicationDirPath();
    qDebug().noquote().nospace() << "fileName:" << filePath.split(QLatin1Char('/')).last() << ",dir:" << dir
                                 << '\n';
    const ProgramFilesCheck check = examineProgramFiles(filePath, QDir(dir).entryList());
    if (check.verdict != ProgramFilesCheck::Ok) {
        QMessageBox::information(nullptr, QStringLiteral("提示"), programFilesMessage(check.verdict),
                                 QMessageBox::Ok);
        return false;
    }
    ownExeName.set(check.ownName);
    // Without a sibling this stores an empty string, replacing the default name the variable
    // starts with.
    oppositeExeName.set(check.siblingName);
    return true;
}
