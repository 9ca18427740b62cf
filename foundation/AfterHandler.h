#pragma once
// Runs work on a receiver's thread once the handler now running has
// returned, and only if the receiver still lives then. For what a socket's,
// listener's, child process's or timer's signal asks: a modal dialog or any
// local event loop run inside that delivery lets the sender's own events
// (a closed peer, its deleteLater) run under its feet.
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <utility>

template <typename Work> void runAfterHandler(QObject* receiver, Work&& work)
{
    const QPointer<QObject> alive(receiver);
    QMetaObject::invokeMethod(
        receiver,
        [alive, work = std::forward<Work>(work)]() mutable {
            if (alive)
                work();
        },
        Qt::QueuedConnection);
}
