#include "device/RestartBackoff.h"

#include <algorithm>

int RestartBackoff::onLoss(bool live)
{
    if (live) {
        failures_ = 0;
        delayMs_ = 0;
        stepChanged_ = true;
        return 0;
    }
    const int before = delayMs_;
    ++failures_;
    // Doubled from the first wait, held at the cap (no shift past it).
    int delay = firstDelayMs;
    for (int n = 1; n < failures_ && delay < maxDelayMs; ++n)
        delay *= 2;
    delayMs_ = std::min(delay, maxDelayMs);
    stepChanged_ = delayMs_ != before;
    return delayMs_;
}

void RestartBackoff::reset()
{
    failures_ = 0;
    delayMs_ = 0;
    stepChanged_ = true;
}

bool RestartBackoff::worthLogging(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}
