#include "platform/ProcessList.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

namespace {

// The program file a process runs, read from its "exe" link; empty when it
// cannot be read (another user's process, a zombie, a kernel thread).
QString programFileName(qint64 pid)
{
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    QByteArray target(4096, '\0');
    const ssize_t n = ::readlink(link.constData(), target.data(), static_cast<size_t>(target.size()));
    if (n <= 0 || n >= target.size())
        return QString();
    target.truncate(static_cast<int>(n));
    // A program file replaced while it runs is still the program the user started under that name.
    const QByteArray deleted = " (deleted)";
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    const int slash = target.lastIndexOf('/');
    return QString::fromLocal8Bit(target.mid(slash + 1));
}

bool ownedByThisUser(qint64 pid)
{
    struct stat info {};
    const QByteArray dir = "/proc/" + QByteArray::number(pid);
    return ::stat(dir.constData(), &info) == 0 && info.st_uid == ::getuid();
}

} // namespace

QList<qint64> processesRunning(const QString& fileName)
{
    QList<qint64> found;
    if (fileName.isEmpty())
        return found;
    const qint64 self = ::getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || pid <= 0 || pid == self)
            continue;
        if (ownedByThisUser(pid) && programFileName(pid) == fileName)
            found.append(pid);
    }
    return found;
}

bool isProgramRunning(const QString& fileName)
{
    return !processesRunning(fileName).isEmpty();
}

bool killProgram(const QString& fileName, int timeoutMs)
{
    const QList<qint64> targets = processesRunning(fileName);
    for (qint64 pid : targets)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // A killed process whose parent has not reaped it yet no longer runs
        // its program: its "exe" link is gone, so it counts as ended.
        bool anyLeft = false;
        for (qint64 pid : targets)
            anyLeft |= programFileName(pid) == fileName;
        if (!anyLeft)
            return true;
        if (timer.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(10);
    }
}

} // namespace platform
