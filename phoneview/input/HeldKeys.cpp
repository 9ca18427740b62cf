#include "phoneview/input/HeldKeys.h"

#include <QKeyEvent>

#include <algorithm>
#include <vector>

namespace {

// The event again, as the given type (a press kept as its later release).
std::unique_ptr<QKeyEvent> copyOf(const QKeyEvent* event, QEvent::Type type)
{
    auto copy = std::make_unique<QKeyEvent>(type, event->key(), event->modifiers(), event->nativeScanCode(),
                                            event->nativeVirtualKey(), event->nativeModifiers(),
                                            event->text(), event->isAutoRepeat(), ushort(event->count()));
    copy->setTimestamp(event->timestamp());
    return copy;
}

} // namespace

HeldKeys::HeldKeys(Deliver deliverFunction, QObject* parent)
    : QObject(parent), deliver(std::move(deliverFunction))
{
    timer.setSingleShot(true);
    timer.setInterval(releaseDelayMs);
    connect(&timer, &QTimer::timeout, this, &HeldKeys::flush);
    if (parent)
        parent->installEventFilter(this);
}

bool HeldKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == parent())
        reset();
    return QObject::eventFilter(watched, event);
}

HeldKeys::~HeldKeys() = default;

int HeldKeys::keyOf(const QKeyEvent* event)
{
    // Keys without a Qt code (some input-method keys) are told apart by their scan code.
    return event->key() != 0 ? event->key() : -int(event->nativeScanCode()) - 1;
}

void HeldKeys::press(QKeyEvent* event)
{
    const int key = keyOf(event);
    auto kept = pending.find(key);
    if (kept != pending.end()) {
        // X11's repeat: the release and this press carry one (real) timestamp.
        const bool repeat = event->timestamp() != 0 && kept->second.event->timestamp() == event->timestamp();
        if (repeat) {
            pending.erase(kept);
            return;
        }
        sendPending(key);
    }
    // Other keys' releases kept back go first, in the order they happened.
    flush();
    if (held.count(key) != 0 || event->isAutoRepeat())
        return;
    held[key] = copyOf(event, QEvent::KeyRelease);
    deliver(event, true);
}

void HeldKeys::release(QKeyEvent* event)
{
    // A release that Qt flagged is half of a repeat: the phone keeps the key down.
    if (event->isAutoRepeat())
        return;
    const int key = keyOf(event);
    if (held.count(key) == 0) {
        flush();
        deliver(event, false);
        return;
    }
    if (pending.count(key) != 0)
        sendPending(key);
    pending[key] = Pending{copyOf(event, event->type()), nextOrder++};
    timer.start();
}

void HeldKeys::sendPending(int key)
{
    auto kept = pending.find(key);
    if (kept == pending.end())
        return;
    std::unique_ptr<QKeyEvent> event = std::move(kept->second.event);
    pending.erase(kept);
    held.erase(key);
    deliver(event.get(), false);
}

void HeldKeys::flush()
{
    std::vector<std::pair<qint64, int>> order;
    for (const auto& entry : pending)
        order.emplace_back(entry.second.order, entry.first);
    std::sort(order.begin(), order.end());
    for (const auto& entry : order)
        sendPending(entry.second);
    if (pending.empty())
        timer.stop();
}

void HeldKeys::reset()
{
    flush();
    // Moved out first: a delivery may reach this object again.
    std::map<int, std::unique_ptr<QKeyEvent>> still;
    still.swap(held);
    for (auto& entry : still)
        deliver(entry.second.get(), false);
}
