#include "platform/ChildProcess.h"

#include <QCoreApplication>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace platform {

ChildProcess::ChildProcess(QObject* parent) : QProcess(parent), parentPid(QCoreApplication::applicationPid())
{
}

void ChildProcess::setupChildProcess()
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have gone before the request above took effect.
    if (getppid() != pid_t(parentPid))
        _exit(1);
}

} // namespace platform
