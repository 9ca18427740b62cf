#pragma once
// Runs one owner's tasks on a shared thread pool one after another, in the
// order they were posted: a tile's texts, positions and stream levels must
// reach its phone in the order they were sent, and a pool of several
// threads would otherwise run two of them side by side. At most one pool
// thread works for a queue at a time; other owners' queues run beside it.
// Any thread may post. Held by shared pointer: a running drain keeps its
// queue alive after the owner has gone; what it runs decides for itself
// whether the owner is still there. mutex_ guards queue_ and running_.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QThreadPool;

class SerialTasks : public std::enable_shared_from_this<SerialTasks> {
public:
    explicit SerialTasks(QThreadPool* pool);
    SerialTasks(const SerialTasks&) = delete;
    SerialTasks& operator=(const SerialTasks&) = delete;

    void post(std::function<void()> task);

private:
    void drain();

    QThreadPool* const pool_;
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    bool running_ = false;
};
