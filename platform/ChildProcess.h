#pragma once
// A QProcess whose program ends when the thread that started it ends: the
// kernel sends the child SIGTERM when its parent goes, however the parent
// goes (a normal end, SIGTERM, SIGINT, a crash or SIGKILL). For helper
// programs that a tool or test starts for itself, such as simcloud. Start it
// from a thread that lives as long as the child should (the main thread).
#include <QProcess>

namespace platform {

class ChildProcess : public QProcess {
public:
    explicit ChildProcess(QObject* parent = nullptr);

protected:
    // Runs in the child, between fork and exec.
    void setupChildProcess() override;

private:
    qint64 parentPid;
};

} // namespace platform
