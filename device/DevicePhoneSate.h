#pragma once
// The start/stop state machine of one device: walks it from switched on
// through the shell and scrcpy steps to running, and from switched off
// through the stop step back to idle. It does no work itself; each step is a
// signal the device answers on its own thread, reporting the result back
// through reportStep. Stepped by the registry's timer on the GUI thread
// (isWaiting, then DealEvent); the device writes its flags from the GUI
// thread, the device thread and pool threads. `mutex` guards every field; the
// signals are emitted with it held, so their receivers must be queued.
#include <QDateTime>
#include <QMutex>
#include <QObject>

#include <functional>

namespace Device {

// A step result as a plain number, for the meta-object slot that takes one.
using pSateChrid = int;

class DevicePhoneSate : public QObject {
    Q_OBJECT
public:
    enum State {
        Idle = 0,
        ShellStep = 1,
        ScrcpyStep = 2,
        Running = 3,
        Restart = 4,
        StopStep = 5,
        Stopped = 6
    };
    // Result of the current step.
    enum StepResult : int { NotStarted = 0, InProgress = 1, Failed = 2, Done = 3 };
    enum class Step { Shell, Scrcpy, Stop };
    using Clock = std::function<QDateTime()>;

    explicit DevicePhoneSate(QObject* parent = nullptr);
    ~DevicePhoneSate() override;

    // Tests drive time by hand; the default is the wall clock.
    void setClock(Clock clock);

    // The gate: true means skip this device on this tick.
    bool isWaiting();

    // Hands a step's result back. Taken only while that step is still the
    // one in progress (a start step only while switched on), so a late answer
    // of an abandoned step changes nothing. whileHeld runs, with the mutex
    // held, only when the result is taken; it must not lock anything else.
    bool reportStep(Step which, StepResult result, const std::function<void()>& whileHeld = {});

    // Forces the state; only the device's unused shell-restart path asks for it.
    void setState(int state);

    // A new record for the device (a new server token) gives it a fresh start.
    void resetFailures();

    // The running stream is lost and its own reconnect could not be had (the
    // service did not answer): the device goes through its start steps again
    // (stop, shell, scrcpy), held back like any failing start. False, and no
    // change, unless switched on and running.
    bool restartLostStream();

    void setUsable(bool value);
    void setOnoff(bool value);
    void setExpireTime(qint64 seconds);
    bool isOffline() const;
    qint64 expireTime() const;
    int state() const;
    StepResult step() const;
    int failCount() const;
    bool onoff() const;

    // Back-off: more failures than this hold the device back between tries.
    static constexpr int maxFreeFailures = 10;
    static constexpr qint64 backOffMs = 3000;
    static constexpr qint64 onlineCheckMs = 3000;
    static constexpr qint64 startTimeoutSecs = 300;
    static constexpr qint64 stopTimeoutSecs = 60;

signals:
    void startShellSig();
    void startScrcpySig();
    void stopShellSig();

public slots:
    void DealEvent();
    void setStateChrid(pSateChrid stateChrid);
    void setIsOffline(bool isOffline);

private:
    void stepStartShell(const QDateTime& now);
    void stepStartScrcpy(const QDateTime& now);
    void stepStopShell(const QDateTime& now);
    void runStep(const QDateTime& now, qint64 timeoutSecs, const char* timeoutText,
                 void (DevicePhoneSate::*sig)());
    void countFailure(const QDateTime& now);

    mutable QMutex mutex;
    Clock clock;
    bool usable = false;
    bool onoffFlag = false;
    bool offline = true;
    int stateValue = Idle;
    StepResult stepValue = NotStarted;
    QDateTime stepStart;
    QDateTime runningSince;
    QDateTime lastFailure;
    int failures = 0;
    qint64 expireSecs = 0;
};

} // namespace Device
