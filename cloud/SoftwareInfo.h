#pragma once
// The service's record of the current client software versions; a value
// record, filled from the members of the same names of the software reply.
#include <QString>

struct SoftwareInfo {
    QString PCKivVersion;
    QString PCKivUpdateURL;
    QString PCKivUpdateNote;
    QString PCCloudVersion;
    QString PCCloudUpdateURL;
    QString PCCloudUpdateNote;
    QString PCCloud64Version;
    QString PCCloud64UpdateURL;
    QString PCCloud64UpdateNote;
    QString MobileVersion;
    QString MobileUpdateURL;
    QString HelpURL;
    QString AndroidUpdateNote;
};
