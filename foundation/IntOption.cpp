/*
 * Keeps one integer in step with its key in the options file: read on construction and reload,
 * written through and announced when set changes it.
 */
#include "foundation/IntOption.h"

#include "foundation/OptionsFile.h"

IntOption::IntOption(const QString& key, int defaultValue) : key(key), value(defaultValue)
{
    reload();
}

void IntOption::reload()
{
    const QVariant stored = OptionsFile::read(key);
    // An absent key gives an invalid variant, which cannot convert, so the value held before
    // stays.
    if (stored.canConvert<int>())
        value = stored.toInt();
}

void IntOption::set(int newValue)
{
    if (newValue == value)
        return;
    value = newValue;
    OptionsFile::write(key, newValue);
    emit valueChanged(newValue);
}
