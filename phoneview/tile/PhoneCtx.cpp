/*
 * Decides when a tile counts as ready and lets callers wait, by polling, until it no longer does.
 */
#include "phoneview/tile/PhoneCtx.h"

#include <QThread>

#include <chrono>

PhoneCtx::PhoneCtx() : state(std::make_unique<PhoneCtxState>()) {}

PhoneCtx::~PhoneCtx()
{
    // This body runs before the members are destroyed, so the callback can still read the state
    // record.
    if (destroyCallback && state)
        destroyCallback(this);
}

quint64 PhoneCtx::tickCount()
{
    using namespace std::chrono;
    return quint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool PhoneCtx::isOffline() const
{
    return state->offline || tickCount() - onlineSince < readyAfterMs;
}

void PhoneCtx::setOffline(bool offline)
{
    // The stamp is written before the flag is cleared; otherwise another thread could see the tile
    // online with an old stamp and count it as ready at once.
    if (!offline)
        onlineSince = tickCount();
    state->offline = offline;
}

bool PhoneCtx::waitOffline(int ms) const
{
    // 3000 ms gives 300 rounds; below 5 ms there are none and just the final check runs.
    for (int i = qRound(ms / 10.0); i > 0; --i) {
        if (isOffline())
            return true;
        QThread::msleep(10);
    }
    return isOffline();
}

void PhoneCtx::stopLocalConnection()
{
    if (!localStarted)
        return;
    localStarted = false;
    waitOffline(3000);
}
