/*
 * Opens a QSettings array for reading and limits its claimed size to the numbered groups found
 * under it.
 */
#include "foundation/SettingsArrays.h"

#include <QDebug>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

int beginBoundedReadArray(QSettings& settings, const QString& prefix)
{
    // Only the file name goes into the log, not its folder.
    const QString file = QFileInfo(settings.fileName()).fileName();
    if (settings.status() == QSettings::FormatError)
        qCritical().noquote().nospace() << file << " is damaged; reading what can be read" << '\n';
    const int claimed = settings.beginReadArray(prefix);
    // Entries are stored as "<index>/<key>" with indexes from 1.
    int highest = 0;
    // This must follow beginReadArray, which makes prefix the current group; earlier, the groups
    // listed would be the caller's.
    const QStringList children = settings.childGroups();
    for (const QString& child : children) {
        bool number = false;
        const int index = child.toInt(&number);
        // Indexes 1, 2 and 50000 leave highest at 2.
        if (number && index > highest && index <= maxSettingsArraySize)
            highest = index;
    }
    // A claim of 5000000 with highest 3 gives 3, and a negative claim gives 0.
    const int size = std::max(0, std::min({claimed, highest, maxSettingsArraySize}));
    if (claimed != size)
        qCritical().noquote().nospace() << file << ": array \"" << prefix << "\" claims " << claimed
                                        << " entries, " << size << " are read" << '\n';
    return size;
}
