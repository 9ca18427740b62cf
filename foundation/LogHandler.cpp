#include "foundation/LogHandler.h"

#include "foundation/SessionGlobals.h"
#include "foundation/SessionToken.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTextStream>

namespace {

QMutex logFileMutex;

// A token shorter than this is too likely to be an ordinary word of the text.
const int shortestMaskedToken = 8;

// No entry of the program's own is near this; a longer one carries outside
// text (a reply) and is cut, its size noted, ending with a line break.
const int longestEntry = 64 * 1024;

} // namespace

QString asLogLines(const QString& entry)
{
    // Callers end their texts with a line break or not, some with two: the
    // entry ends with exactly one, so the file holds one entry a line.
    int end = entry.size();
    while (end > 0 && (entry.at(end - 1) == QLatin1Char('\n') || entry.at(end - 1) == QLatin1Char('\r')))
        --end;
    QString lines = entry.left(end);
    // Written as a text file of the original platform: every line break,
    // LF or CR LF, goes out as one CR LF.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return lines + QLatin1String("\r\n");
}

QString logLevelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("Debug");
    case QtWarningMsg:
        return QString();
    case QtCriticalMsg:
        return QStringLiteral("Critical");
    case QtFatalMsg:
        return QStringLiteral("Fatal");
    case QtInfoMsg:
        break;
    }
    return QStringLiteral("Info");
}

QString maskSecrets(const QString& text)
{
    static const QRegularExpression tokenParameter(QStringLiteral("(token=)[^&\\s\"']+"));
    QString masked = text;
    if (masked.contains(QLatin1String("token=")))
        masked.replace(tokenParameter, QStringLiteral("\\1***"));
    // Every token ever held: a reply may echo one that a refresh replaced.
    QStringList tokens = heldSessionTokens();
    const QString current = sessionToken.get();
    if (!tokens.contains(current))
        tokens.prepend(current);
    for (const QString& token : qAsConst(tokens))
        if (token.size() >= shortestMaskedToken)
            masked.replace(token, QStringLiteral("***"));
    return masked;
}

void logMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        return;
    const QString entry = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) +
                          QStringLiteral(" [") + logLevelName(type) + QStringLiteral("] ") +
                          maskSecrets(text);
    QString lines =
        entry.size() <= longestEntry
            ? entry
            : entry.left(longestEntry) + QStringLiteral("… (%1 characters in all)").arg(entry.size());
    lines = asLogLines(lines);
    QMutexLocker lock(&logFileMutex);
    QFile file(logFileName);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    stream << lines;
}

void resetLogFile()
{
    QFile::remove(logFileName);
}
