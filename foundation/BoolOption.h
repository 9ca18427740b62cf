#pragma once
// One boolean key of "set.ini" and its current value. Written on the GUI
// thread; the value may be read from any thread.
#include <QObject>

#include <atomic>

class BoolOption : public QObject {
    Q_OBJECT
public:
    BoolOption(const QString& key, bool defaultValue);

    const QString key;

signals:
    void valueChanged(bool value);

public slots:
    // With reload, the key is read from the file first.
    bool get(bool reload);
    bool get() const { return value; }
    void set(bool newValue);

private:
    void load();

    std::atomic<bool> value;
};

// The boolean stored under key at this moment; false when absent.
bool readBoolOption(const QString& key);
// The same for a key of SettingKeys, so that no caller spells a key itself.
inline bool readBoolOption(const char* key)
{
    return readBoolOption(QString::fromLatin1(key));
}
