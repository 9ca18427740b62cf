/*
 * Compares two records field by field; `!=` negates `==`, so a new field has to be added to the
 * comparison in one place only.
 */
#include "device/records/UpdateDevInfo.h"

bool operator==(const UpdateDevInfo& a, const UpdateDevInfo& b)
{
    return a.id == b.id && a.type == b.type && a.name == b.name && a.group == b.group && a.order == b.order &&
           a.status == b.status && a.serverToken == b.serverToken && a.expireTime == b.expireTime &&
           a.vipType == b.vipType;
}

bool operator!=(const UpdateDevInfo& a, const UpdateDevInfo& b)
{
    return !(a == b);
}
