#include "control/clipboard/ClipData.h"

#include <QDataStream>

QDataStream& operator<<(QDataStream& out, const ClipData& data)
{
    out << data.text << data.locked;
    return out;
}

QDataStream& operator>>(QDataStream& in, ClipData& data)
{
    in >> data.text >> data.locked;
    return in;
}

void registerClipDataTypes()
{
    // The list's sequential-container conversion comes with its registration in Qt 5.
    qRegisterMetaType<ClipData>("ClipData");
    qRegisterMetaType<QList<ClipData>>("QList<ClipData>");
}
