#pragma once
// One device of the service's device list, as the poll hands it to the
// registry and each device keeps its last one. A plain value; any thread.
#include <QMetaType>
#include <QString>

struct UpdateDevInfo {
    QString id;
    int type = 0;
    QString name;
    // As fetched, the decimal "GroupID"; as handed on by the poll, the group's name or empty.
    QString group;
    int order = 0;
    // As fetched, the "Status" bits; as handed on by the poll, the DeviceState they stand for.
    int status = 0;
    QString serverToken;
    qint64 expireTime = 0;
    int vipType = 0;
};

// All nine fields, texts exactly.
bool operator==(const UpdateDevInfo& a, const UpdateDevInfo& b);
bool operator!=(const UpdateDevInfo& a, const UpdateDevInfo& b);

Q_DECLARE_METATYPE(UpdateDevInfo)
