#pragma once
// Files of the working folder that the side panels read and write.
#include <QString>

inline const QString cloudSettingsFile = QStringLiteral("./set_cloud.ini");
inline const QString gpsRecordFile = QStringLiteral("gpsPosition.txt");
