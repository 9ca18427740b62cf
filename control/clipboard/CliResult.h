#pragma once
// The outcome of one paste on one phone, as the result popup lists it.
#include <QString>

struct CliResult {
    enum State { Success = 0, Failure = 1, NoContent = 2 };
    QString id;
    QString name;
    int state = Success;
};
