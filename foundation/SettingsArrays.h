#pragma once
// Reading arrays of the client's INI files without trusting their "size":
// a damaged or hostile file may claim billions of entries. Any thread, on a
// settings object of the caller's own.
#include <QSettings>
#include <QString>

// No list of the client's is anywhere near this long.
constexpr int maxSettingsArraySize = 10000;

// beginReadArray, but the size returned is bounded by the entries that are
// really there (the highest index present) and by maxSettingsArraySize. A
// size that claims more, or a file Qt cannot parse, is logged once per call
// as damaged; what can be read is still read. Pair it with endArray().
int beginBoundedReadArray(QSettings& settings, const QString& prefix);
