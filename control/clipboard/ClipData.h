#pragma once
// One entry of the clipboard history: the copied text and whether the user
// locked it against being pushed out. A plain value, copied freely between
// threads; registered with the meta-type system for queued signals.
#include <QList>
#include <QMetaType>
#include <QString>

class QDataStream;

struct ClipData {
    QString text;
    bool locked = false;

    bool operator==(const ClipData& other) const { return text == other.text && locked == other.locked; }
};

// The text, then the flag, as a data stream lays them out.
QDataStream& operator<<(QDataStream& out, const ClipData& data);
QDataStream& operator>>(QDataStream& in, ClipData& data);

Q_DECLARE_METATYPE(ClipData)
Q_DECLARE_METATYPE(QList<ClipData>)

// "ClipData" and "QList<ClipData>"; any thread, repeatable.
void registerClipDataTypes();
