/*
 * post() queues a task and starts a drain on the pool unless one is already under way; drain()
 * runs the tasks until it finds the queue empty.
 */
#include "phoneview/tile/SerialTasks.h"

#include <QThreadPool>

SerialTasks::SerialTasks(QThreadPool* pool) : pool_(pool) {}

void SerialTasks::post(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(task));
        if (running_)
            return;
        running_ = true;
    }
    const std::shared_ptr<SerialTasks> self = shared_from_this();
    pool_->start([self] { self->drain(); });
}

void SerialTasks::drain()
{
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.empty()) {
                // Cleared under the lock that saw the queue empty, so a later post() starts a new
                // drain.
                running_ = false;
                return;
            }
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
    }
}
