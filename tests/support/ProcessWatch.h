#pragma once
// What tests look up about other processes of this machine, from /proc.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace processwatch {

// A process that has ended (a zombie counts as ended: it runs no more).
inline bool gone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

// The children of a process, over all its threads.
inline QList<qint64> children(qint64 pid)
{
    QList<qint64> found;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(tid + QStringLiteral("/children")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& child : file.readAll().split(' '))
            if (child.trimmed().toLongLong() > 0)
                found << child.trimmed().toLongLong();
    }
    return found;
}

// The names of a process's threads, as the system shows them.
inline QStringList threadNames(qint64 pid)
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(tid + QStringLiteral("/comm")));
        if (file.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(file.readAll().trimmed());
    }
    return names;
}

// Sends a signal by name ("TERM", "INT", "KILL") to a process.
inline bool signal(qint64 pid, const QString& name)
{
    return QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-") + name, QString::number(pid)}) == 0;
}

} // namespace processwatch
