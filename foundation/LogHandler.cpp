#include "foundation/LogHandler.h"

#include "foundation/SessionGlobals.h"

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

} // namespace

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
    const QString token = sessionToken.get();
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
    QMutexLocker lock(&logFileMutex);
    QFile file(logFileName);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    stream << entry;
}

void resetLogFile()
{
    QFile::remove(logFileName);
}
