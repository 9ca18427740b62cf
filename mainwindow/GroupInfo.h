#pragma once
// One device group of the main window's group box: the service's id, its
// name, its hot-key text and the hot-key object made for it. The main window
// owns the objects (they are its children); a record only refers to one, so
// a deleted object leaves the reference null.
#include <QPointer>
#include <QString>

class QxtGlobalShortcut;

struct GroupInfo {
    int id = 0;
    QString name;
    // Portable key-sequence text (for example Ctrl+Shift+G); empty for none.
    QString key;
    QPointer<QxtGlobalShortcut> hotKey;
};
