#pragma once
// One text key of "set.ini" and its current value. Written on the GUI thread;
// the value is guarded so any thread may read it.
#include <QMutex>
#include <QObject>

class StringOption : public QObject {
    Q_OBJECT
public:
    StringOption(const QString& key, const QString& defaultValue);

    const QString key;

    QString get() const;
    void set(const QString& newValue);
    void reload();

signals:
    void valueChanged(QString value);

private:
    mutable QMutex mutex; // guards value
    QString value;
};
