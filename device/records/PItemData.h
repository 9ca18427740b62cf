#pragma once
// The record each device-list row keeps under PItemDataRole: what the row
// paints and what the list sorts and filters by. A plain value, read and
// written on the GUI thread through the row's item data.
#include <QMetaType>
#include <QString>
#include <QVariant>

// Item-data key of a row's record (the first user role plus 1).
constexpr int PItemDataRole = 0x0100 + 1;

struct PItemData {
    QString id;
    // The order zero-padded to at least three digits.
    QString orderText;
    QString name;
    // "----" for none.
    QString group;
    // 1 when the device's state is 0 or 2.
    int usable = 0;
    bool selected = false;
    // Shown as a tile and switched on.
    bool checked = false;
    qint64 expireTime = 0;
    // 1 maintenance, 2 expiring soon, else 0.
    int statusMark = 0;
    int vipType = 0;

    // 7 gives "007", 1234 gives "1234".
    static QString formatOrder(int order);
    // The record inside item data, or one made without values when it holds none.
    static PItemData fromVariant(const QVariant& value);
    QVariant toVariant() const;
};

Q_DECLARE_METATYPE(PItemData)
