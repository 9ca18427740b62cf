#include "foundation/OptionsFile.h"

#include <QDebug>
#include <QSettings>

namespace OptionsFile {

QVariant read(const QString& key)
{
    const QSettings ini(fileName, QSettings::IniFormat);
    return ini.value(key);
}

void write(const QString& key, const QVariant& value)
{
    QSettings ini(fileName, QSettings::IniFormat);
    ini.setValue(key, value);
    ini.sync();
    if (ini.status() != QSettings::NoError)
        qCritical() << "cannot write" << key << "to" << fileName << "\n";
}

} // namespace OptionsFile
