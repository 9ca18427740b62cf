#include "platform/SingleInstance.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

QString lockFolder()
{
    // The per-user runtime folder is private to the user; the temporary
    // folder is shared, so the file name there carries the user id.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(QString::fromLocal8Bit(runtime)).isDir())
        return QString::fromLocal8Bit(runtime);
    return QDir::tempPath();
}

} // namespace

SingleInstance::SingleInstance(const QString& key) : key_(key) {}

SingleInstance::~SingleInstance()
{
    if (fd_ >= 0)
        ::close(fd_);
}

QString SingleInstance::lockFilePath() const
{
    return QDir(lockFolder()).filePath(QStringLiteral("%1-%2.lock").arg(key_).arg(::getuid()));
}

bool SingleInstance::create()
{
    if (fd_ >= 0)
        return true;
    const QByteArray path = QFile::encodeName(lockFilePath());
    // The lock belongs to this open file: close-on-exec keeps programs that
    // the client starts (crash reporter, sibling) from holding it after the
    // client has gone.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "single instance: cannot open %s: %s\n", path.constData(), std::strerror(errno));
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return false;
        std::fprintf(stderr, "single instance: cannot lock %s: %s\n", path.constData(), std::strerror(error));
        return true;
    }
    fd_ = fd;
    // The owner's pid, for whoever looks at the file.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd_, pid.data(), pid.size());
    }
    return true;
}

} // namespace platform
