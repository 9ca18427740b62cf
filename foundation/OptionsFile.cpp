/*
 * Reads and writes single keys through a QSettings object that lives for one call, so no settings
 * object stays open in between.
 */
#include "foundation/OptionsFile.h"

#include "foundation/SettingsFileNames.h"

#include <QDebug>
#include <QSettings>

namespace OptionsFile {

namespace {

QString iniFileName()
{
    return QString::fromLatin1(optionsFileName);
}

} // namespace

QVariant read(const QString& key)
{
    const QSettings ini(iniFileName(), QSettings::IniFormat);
    return ini.value(key);
}

void write(const QString& key, const QVariant& value)
{
    QSettings ini(iniFileName(), QSettings::IniFormat);
    ini.setValue(key, value);
    // Forces the write now, so that status() reports its outcome; otherwise it could wait until
    // the destructor, after the check.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        qCritical() << "cannot write" << key << "to" << iniFileName() << "\n";
}

} // namespace OptionsFile
