/*
 * Turns the clipboard history into bytes and back, and moves those bytes to and from disk. Writing
 * uses QDataStream's list format, while reading walks the same layout by hand, so a change to how
 * ClipData is streamed must be matched in takeEntry. The read helpers share one position, passed
 * by reference, and the first of them to fail ends the decoding with an empty list.
 */
#include "control/clipboard/ClipHistoryFile.h"

#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

namespace {

constexpr quint32 nullTextLength = 0xFFFFFFFFu;

bool takeU32(const QByteArray& bytes, int& pos, quint32& value)
{
    // Subtracting keeps the comparison free of overflow, as pos never passes the end.
    if (bytes.size() - pos < 4)
        return false;
    value = qFromBigEndian<quint32>(bytes.constData() + pos);
    pos += 4;
    return true;
}

// Reads one entry and moves pos past it. Length 4, the bytes 00 61 00 62 and a final 00 give "ab",
// unlocked, and move pos by 4 + 4 + 1 = 9. On failure pos may already have moved, so the caller
// must stop.
bool takeEntry(const QByteArray& bytes, int& pos, ClipData& entry)
{
    quint32 length = 0;
    if (!takeU32(bytes, pos, length))
        return false;
    if (length == nullTextLength) {
        entry.text = QString();
    } else {
        // Odd lengths cannot be UTF-16; the data stream rejects them too.
        if ((length & 1u) || length > quint32(bytes.size() - pos))
            return false;
        const int units = int(length / 2);
        QString text(units, Qt::Uninitialized);
        const uchar* src = reinterpret_cast<const uchar*>(bytes.constData() + pos);
        for (int i = 0; i < units; ++i)
            text[i] = QChar(qFromBigEndian<quint16>(src + 2 * i));
        entry.text = text;
        pos += int(length);
    }
    if (bytes.size() - pos < 1)
        return false;
    entry.locked = bytes.at(pos) != 0;
    pos += 1;
    return true;
}

} // namespace

QByteArray ClipHistoryFile::encode(const QList<ClipData>& history)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << history;
    return bytes;
}

QList<ClipData> ClipHistoryFile::decode(const QByteArray& bytes, bool* ok)
{
    QList<ClipData> history;
    int pos = 0;
    quint32 count = 0;
    // Empty input fails here, while a count of 0 is a whole, empty history.
    bool whole = takeU32(bytes, pos, count);
    // Every entry takes at least 5 bytes, so a huge count ends the loop early.
    for (quint32 i = 0; whole && i < count; ++i) {
        ClipData entry;
        whole = takeEntry(bytes, pos, entry);
        if (whole)
            history.append(entry);
    }
    if (!whole)
        history.clear();
    if (ok)
        *ok = whole;
    return history;
}

bool ClipHistoryFile::save(const QString& path, const QList<ClipData>& history)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCritical().noquote() << "ClipHistoryFile: cannot write" << path << file.errorString();
        return false;
    }
    // Copied texts are often passwords.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = encode(history);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        qCritical().noquote() << "ClipHistoryFile: cannot write" << path << file.errorString();
        // A short write leaves the temporary file open, so it is given up here before it can
        // replace the old one.
        file.cancelWriting();
        return false;
    }
    return true;
}

bool ClipHistoryFile::load(const QString& path, QList<ClipData>& history)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    history = decode(file.readAll());
    return true;
}
