#pragma once
// Waits, with the event loop running, until a condition holds or the time is up.
#include <QElapsedTimer>
#include <QTest>

template <typename Pred> bool waitFor(Pred pred, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}
