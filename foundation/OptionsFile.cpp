#include "foundation/OptionsFile.h"

#include <QDebug>
#include <QSettings>

namespace OptionsFile {

namespace {

// The option objects read the file during static initialisation, possibly
// before this file's copy of the header's name has been constructed.
QString iniFileName()
{
    return QStringLiteral("set.ini");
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
    ini.sync();
    if (ini.status() != QSettings::NoError)
        qCritical() << "cannot write" << key << "to" << iniFileName() << "\n";
}

} // namespace OptionsFile
