/*
 * Holds one option in memory and in step with the options file: construction and get(true) load
 * it, set() writes a changed value and then signals it.
 */
#include "foundation/BoolOption.h"

#include "foundation/OptionsFile.h"

BoolOption::BoolOption(const QString& key, bool defaultValue) : key(key), value(defaultValue)
{
    load();
}

void BoolOption::load()
{
    const QVariant stored = OptionsFile::read(key);
    // A stored value that cannot become a bool leaves the current one in place.
    if (stored.canConvert<bool>())
        value = stored.toBool();
}

bool BoolOption::get(bool reload)
{
    if (reload)
        load();
    return value;
}

void BoolOption::set(bool newValue)
{
    if (newValue == value)
        return;
    value = newValue;
    OptionsFile::write(key, newValue);
    emit valueChanged(newValue);
}

bool readBoolOption(const QString& key)
{
    return BoolOption(key, false).get();
}
