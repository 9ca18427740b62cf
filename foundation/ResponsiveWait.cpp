/*
 * Runs the work in place or, on the application's thread, on a worker while a local event loop
 * turns until the worker's queued quit arrives.
 */
#include "foundation/ResponsiveWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <thread>

void runWhileEventsFlow(const std::function<void()>& work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
        // Queued: delivered inside exec() even when posted before it starts.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (!done)
        loop.exec();
    // The worker still uses loop after setting done, so it must have ended before loop goes out of
    // scope.
    worker.join();
}
