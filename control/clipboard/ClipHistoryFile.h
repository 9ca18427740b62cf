#pragma once
// The history file "clipdata.dat": a data-stream list of entries (big-endian
// count; per entry the UTF-16BE text behind its byte length, 0xFFFFFFFF for
// a null text, and one locked byte), no header. Stateless; any thread.
#include "control/clipboard/ClipData.h"

#include <QByteArray>
#include <QList>
#include <QString>

class ClipHistoryFile {
public:
    // The file's name in the working folder.
    static QString fileName() { return QStringLiteral("clipdata.dat"); }

    static QByteArray encode(const QList<ClipData>& history);
    // The entries in file order; an empty list and false when the bytes do
    // not hold the whole count of entries. Each length is checked against the
    // bytes left before anything is allocated for it.
    static QList<ClipData> decode(const QByteArray& bytes, bool* ok = nullptr);

    // Replaces the file as a whole (temporary file, then rename), readable
    // and writable by its owner only; false, with a log line, when it fails,
    // and the old file stays.
    static bool save(const QString& path, const QList<ClipData>& history);
    // false when the file cannot be opened; `history` is then untouched.
    // Otherwise true, and `history` holds the entries, or nothing when the
    // file does not read whole.
    static bool load(const QString& path, QList<ClipData>& history);
};
