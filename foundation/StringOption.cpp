/*
 * Keeps one text option in memory and in the options file, locking only around value.
 */
#include "foundation/StringOption.h"

#include "foundation/OptionsFile.h"

StringOption::StringOption(const QString& key, const QString& defaultValue) : key(key), value(defaultValue)
{
    reload();
}

QString StringOption::get() const
{
    QMutexLocker lock(&mutex);
    return value;
}

void StringOption::reload()
{
    const QVariant stored = OptionsFile::read(key);
    // An invalid variant cannot convert, so value keeps its default or last text.
    if (!stored.canConvert<QString>())
        return;
    QMutexLocker lock(&mutex);
    value = stored.toString();
}

void StringOption::set(const QString& newValue)
{
    {
        QMutexLocker lock(&mutex);
        if (newValue == value)
            return;
        value = newValue;
    }
    // Done after unlocking: QMutex is not recursive, so a directly connected slot calling get()
    // would deadlock.
    OptionsFile::write(key, newValue);
    emit valueChanged(newValue);
}
