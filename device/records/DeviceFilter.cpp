/*
 * Decides from facts gathered by the caller whether one device passes a filter. Absence is tested
 * before the filter kind, so even FilterAll leaves such devices out. Both "" and "----" count as
 * no group: groupKey maps them to "noGroup", and matches accepts them for that argument.
 */
#include "device/records/DeviceFilter.h"

#include "device/records/DeviceState.h"

QString DeviceFilter::groupKey(const QString& group)
{
    if (group.isEmpty() || group == QLatin1String("----"))
        return noGroupName();
    return group;
}

bool DeviceFilter::matches(int filter, const QString& argument, const Facts& facts)
{
    if (facts.state == DeviceAbsent)
        return false;
    switch (filter) {
    case FilterAll:
        return true;
    case FilterUsable:
        return isUsableState(facts.state);
    case FilterMaintenance:
        return facts.state == DeviceMaintenance;
    case FilterSelectedVisible:
        return facts.rowSelectedAndVisible;
    case FilterGroup:
        // Only the argument "noGroup" is special; "----" as an argument matches that text alone.
        if (argument == noGroupName())
            return facts.group.isEmpty() || facts.group == QLatin1String("----");
        return facts.group == argument;
    case FilterRunning:
        return facts.streamRunning;
    default:
        return false;
    }
}
