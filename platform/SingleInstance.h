#pragma once
// The marker of the one running client. The first start holds it for the
// life of the process; the system lets go of it when that process ends, also
// after a crash or a kill -9, so a dead owner never blocks a later start.
// GUI thread only.
#include <QString>

namespace platform {

class SingleInstance {
public:
    // key: the same fixed text in every build and every start.
    explicit SingleInstance(const QString& key);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the marker (or the marker cannot be
    // kept at all, so that the client still starts); false while a live
    // process holds it.
    bool create();

    // Where the marker lives; for diagnostics.
    QString lockFilePath() const;

private:
    QString key_;
    int fd_ = -1;
};

} // namespace platform
