/*
 * Formats order numbers and moves row records through QVariant; a variant of another type yields a
 * default record, not a conversion.
 */
#include "device/records/PItemData.h"

QString PItemData::formatOrder(int order)
{
    return QStringLiteral("%1").arg(order, 3, 10, QLatin1Char('0'));
}

PItemData PItemData::fromVariant(const QVariant& value)
{
    if (value.userType() != qMetaTypeId<PItemData>())
        return PItemData();
    return value.value<PItemData>();
}

QVariant PItemData::toVariant() const
{
    return QVariant::fromValue(*this);
}
