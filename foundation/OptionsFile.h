#pragma once
// Reading and writing one key of "set.ini" in the working folder. Each call
// opens the file afresh, so another process's change is seen on the next read.
#include "foundation/SettingsFileNames.h"

#include <QString>
#include <QVariant>

namespace OptionsFile {

inline constexpr const char* fileName = optionsFileName;

// The stored value, or an invalid variant when the key is absent.
QVariant read(const QString& key);
// Writes the key at once; a failure is logged, not thrown.
void write(const QString& key, const QVariant& value);

} // namespace OptionsFile
