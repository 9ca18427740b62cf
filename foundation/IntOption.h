#pragma once
// One integer key of "set.ini" and its current value. Written on the GUI
// thread; the device thread reads the quality options without a lock, so the
// value is atomic.
#include <QObject>

#include <atomic>

class IntOption : public QObject {
    Q_OBJECT
public:
    IntOption(const QString& key, int defaultValue);

    const QString key;

    int get() const { return value; }
    void set(int newValue);
    void reload();

signals:
    void valueChanged(int value);

private:
    std::atomic<int> value;
};
