#pragma once
// The session's process-wide values. The sign-in code writes them on the GUI
// thread; pool threads, the poll thread and the device thread read them, so
// each is published whole through a lock.
#include "foundation/Published.h"

#include <QString>

// The signed-in user's record; field names are the keys of the service's
// user-information reply.
struct UserInfo {
    double Money = 0;
    bool ClaimFreeProduct = false;
    int UID = 0;
    QString UUID;
    QString Name;
    QString Name2;
    QString PCKivName;
    QString PCKivUrl;
    QString PCCloudName;
    QString PCCloudUrl;
    QString PCKivQQGroup;
    QString PCCloudQQGroup;
    QString PCKivVX;
    QString PCCloudVX;
    QString Title;
    QString Content;
};

// The login token; never logged. Written only through setSessionToken
// (foundation/SessionToken.h), which keeps the crash reporter and the log
// mask in step.
extern Published<QString> sessionToken;
extern Published<UserInfo> userInfo;
// The running program's file name, and the sibling screen-casting program's
// (empty when there is none).
extern Published<QString> ownExeName;
extern Published<QString> oppositeExeName;
