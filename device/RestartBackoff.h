#pragma once
// How a device paces the restarts of a stream that keeps failing, and which
// of them are worth a log line. The first restart after a working stream was
// lost waits only the usual short time; each further one, after a stream that
// never came up (a phone refusing every login), waits twice as long as the
// one before, up to a cap; a stream that came up, or a fresh start through
// the start steps, begins the count anew. Only a change of the wait is
// logged, so a phone that refuses for hours leaves a few lines, not one per
// try. A plain value: its owner guards it.
class RestartBackoff {
public:
    static constexpr int firstDelayMs = 2000;
    static constexpr int maxDelayMs = 60000;

    // A lost stream; live: it had come up. Returns the extra wait before the
    // restart that follows.
    int onLoss(bool live);
    void reset();

    // Lost streams in a row that never came up.
    int failures() const { return failures_; }
    int delayMs() const { return delayMs_; }
    // The last loss changed the wait (or was a working stream's): log it.
    bool stepChanged() const { return stepChanged_; }

    // For a failure repeated n times in a row (n from 1): log it the 1st,
    // 2nd, 4th, 8th ... time only.
    static bool worthLogging(int n);

private:
    int failures_ = 0;
    int delayMs_ = 0;
    bool stepChanged_ = true;
};
