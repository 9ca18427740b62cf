#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A fixed folder, never one the environment names: every start of one user
// must meet the same lock, whatever XDG_RUNTIME_DIR or TMPDIR say. The folder
// is shared by all users, so the file name carries the user id.
const char* const lockFolder = "/tmp";

} // namespace

SingleInstance::SingleInstance(const QString& key) : key_(key) {}

SingleInstance::~SingleInstance()
{
    if (fd_ >= 0)
        ::close(fd_);
}

QString SingleInstance::lockFilePath() const
{
    return QDir(QString::fromLatin1(lockFolder))
        .filePath(QStringLiteral("%1-%2.lock").arg(key_).arg(::getuid()));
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
    // In a folder every user may write to, a file of another user is no marker of ours.
    struct stat info;
    if (::fstat(fd, &info) != 0 || info.st_uid != ::getuid()) {
        std::fprintf(stderr, "single instance: %s belongs to another user\n", path.constData());
        ::close(fd);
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
