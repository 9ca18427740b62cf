#pragma once
// A value written on one thread and read on others: readers always get a
// whole copy, never a half-written one.
#include <QMutex>
#include <QMutexLocker>

template <typename T> class Published {
public:
    explicit Published(T initial = T()) : value_(std::move(initial)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    T get() const
    {
        QMutexLocker lock(&mutex_);
        return value_;
    }

    void set(T value)
    {
        QMutexLocker lock(&mutex_);
        value_ = std::move(value);
    }

private:
    mutable QMutex mutex_;
    T value_;
};
