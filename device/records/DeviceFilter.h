#pragma once
// Which devices a registry query returns: the filter kinds and the test of one
// device against them. The caller gathers what the test needs of the device
// (its row, its stream) under its own locks; this class holds no state.
#include <QString>

enum FilterType : int {
    FilterAll = 0,
    FilterUsable = 1,
    FilterMaintenance = 2,
    FilterSelectedVisible = 3,
    FilterGroup = 4,
    FilterRunning = 5,
};

class DeviceFilter {
public:
    // What the filters look at of one device.
    struct Facts {
        int state = 0;
        QString group;
        bool rowSelectedAndVisible = false;
        bool streamRunning = false;
    };

    // The group name that stands for "in no group" in filter texts.
    static QString noGroupName() { return QStringLiteral("noGroup"); }
    // "noGroup" for an empty group or the "----" of a row without one, else the group itself.
    static QString groupKey(const QString& group);

    // An absent device (state 3) never matches; unknown filters match nothing.
    // Groups compare exactly, case-sensitive.
    static bool matches(int filter, const QString& argument, const Facts& facts);
};
