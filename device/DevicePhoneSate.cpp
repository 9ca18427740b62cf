#include "device/DevicePhoneSate.h"

#include <QDebug>
#include <QMutexLocker>

namespace Device {

DevicePhoneSate::DevicePhoneSate(QObject* parent)
    : QObject(parent), clock([] { return QDateTime::currentDateTimeUtc(); })
{
}

DevicePhoneSate::~DevicePhoneSate() = default;

// The clock is called with the mutex held, so it must not call back into this object, and an empty
// function would throw at the next tick.
void DevicePhoneSate::setClock(Clock newClock)
{
    QMutexLocker lock(&mutex);
    clock = std::move(newClock);
}

bool DevicePhoneSate::isWaiting()
{
    QMutexLocker lock(&mutex);
    if (!onoffFlag && stateValue == Idle)
        return true;
    // An online stream needs no step. An offline one gets 3000 ms from runningSince before
    // DealEvent may turn it to Restart; an unusable device passes the gate, but DealEvent then
    // leaves it in Running.
    if (onoffFlag && stateValue == Running) {
        if (!usable)
            return false;
        if (!offline)
            return true;
        const qint64 ms = runningSince.msecsTo(clock());
        return ms <= onlineCheckMs;
    }
    // Ten failures cost no delay. From the eleventh on the gate is shut for 3000 ms: at 2999 ms it
    // still waits, at 3000 ms it opens.
    if (failures <= maxFreeFailures)
        return false;
    // Measured from the last counted failure and not restamped here, so a
    // failing device is tried again every few seconds instead of never.
    const qint64 ms = lastFailure.msecsTo(clock());
    return ms < 0 || ms < backOffMs;
}

void DevicePhoneSate::DealEvent()
{
    QMutexLocker lock(&mutex);
    const QDateTime now = clock();
    if (onoffFlag) {
        switch (stateValue) {
        case Idle:
            stateValue = ShellStep;
            // A failed scrcpy step leaves Failed behind on its way to Idle; without this reset
            // runStep would count that failure again instead of emitting the signal.
            stepValue = NotStarted;
            stepStartShell(now);
            break;
        case ShellStep:
            if (stepValue == Done) {
                stateValue = ScrcpyStep;
                stepValue = NotStarted;
                stepStartScrcpy(now);
            } else {
                stepStartShell(now);
            }
            break;
        case ScrcpyStep:
            if (stepValue == Done) {
                stateValue = Running;
                runningSince = now;
                stepValue = NotStarted;
                failures = 0;
            } else if (stepValue == Failed) {
                // The retry goes through Idle and so repeats the shell step, whereas a failed
                // shell step is retried in place by runStep.
                countFailure(now);
                stateValue = Idle;
            } else {
                stepStartScrcpy(now);
            }
            break;
        case Restart:
            // A restart stops the running stream first: a start step finds
            // nothing to do while the old stream still counts as running.
            if (stepValue == Done) {
                stateValue = ShellStep;
                stepValue = NotStarted;
                stepStartShell(now);
            } else {
                stepStopShell(now);
            }
            break;
        default:
            // Reached from Running, and from StopStep or Stopped when switched on again. stepValue
            // is kept, so a stop already in progress is waited for and not signalled twice.
            stateValue = usable ? Restart : Running;
            break;
        }
        return;
    }
    switch (stateValue) {
    case Running:
        stateValue = StopStep;
        stepValue = NotStarted;
        stepStopShell(now);
        break;
    case StopStep:
        if (stepValue == Done) {
            stateValue = Stopped;
            stepValue = NotStarted;
        } else {
            stepStopShell(now);
        }
        break;
    case Stopped:
        stateValue = Idle;
        stepValue = NotStarted;
        break;
    case ShellStep:
    case ScrcpyStep:
        // Switched off during a start: the stop step runs, and the start's
        // late answer is no longer taken (reportStep).
        stateValue = StopStep;
        stepValue = NotStarted;
        stepStopShell(now);
        break;
    case Restart:
        // The restart's stop step may already be under way; it carries on.
        stateValue = StopStep;
        stepStopShell(now);
        break;
    default:
        break;
    }
}

void DevicePhoneSate::stepStartShell(const QDateTime& now)
{
    runStep(now, startTimeoutSecs, "toSartShell fail timeout", &DevicePhoneSate::startShellSig);
}

void DevicePhoneSate::stepStartScrcpy(const QDateTime& now)
{
    runStep(now, startTimeoutSecs, "toSartScrcpy fail timeout", &DevicePhoneSate::startScrcpySig);
}

void DevicePhoneSate::stepStopShell(const QDateTime& now)
{
    runStep(now, stopTimeoutSecs, "toStopShell fail timeout", &DevicePhoneSate::stopShellSig);
}

void DevicePhoneSate::runStep(const QDateTime& now, qint64 timeoutSecs, const char* timeoutText,
                              void (DevicePhoneSate::*sig)())
{
    switch (stepValue) {
    case NotStarted:
        stepValue = InProgress;
        stepStart = now;
        emit(this->*sig)();
        break;
    case InProgress:
        // secsTo gives whole seconds and the test is strict: with a limit of 300, a step at 300.9
        // s goes on and one at 301 s fails.
        if (stepStart.secsTo(now) > timeoutSecs) {
            qDebug() << timeoutText << "\n";
            stepValue = Failed;
        }
        break;
    case Failed:
        // This tick only counts the failure; the signal goes out again on a later one, once
        // isWaiting lets it through.
        countFailure(now);
        stepValue = NotStarted;
        break;
    default:
        break;
    }
}

void DevicePhoneSate::countFailure(const QDateTime& now)
{
    ++failures;
    lastFailure = now;
}

bool DevicePhoneSate::reportStep(Step which, StepResult result, const std::function<void()>& whileHeld)
{
    QMutexLocker lock(&mutex);
    if (stepValue != InProgress)
        return false;
    bool current = false;
    switch (which) {
    case Step::Shell:
        current = onoffFlag && stateValue == ShellStep;
        break;
    case Step::Scrcpy:
        current = onoffFlag && stateValue == ScrcpyStep;
        break;
    case Step::Stop:
        current = stateValue == StopStep || stateValue == Restart;
        break;
    }
    if (!current)
        return false;
    if (whileHeld)
        whileHeld();
    stepValue = result;
    return true;
}

// stepValue stays as it was: a forced Restart with NotStarted signals a stop first, one with Done
// goes straight on to ShellStep.
void DevicePhoneSate::setState(int newState)
{
    QMutexLocker lock(&mutex);
    qDebug() << "DevicePhoneSate::setState" << newState << "\n";
    stateValue = newState;
}

void DevicePhoneSate::resetFailures()
{
    QMutexLocker lock(&mutex);
    failures = 0;
    lastFailure = QDateTime();
}

bool DevicePhoneSate::restartLostStream()
{
    QMutexLocker lock(&mutex);
    if (!onoffFlag || stateValue != Running)
        return false;
    offline = true;
    stateValue = Restart;
    stepValue = NotStarted;
    return true;
}

void DevicePhoneSate::setStateChrid(pSateChrid stateChrid)
{
    QMutexLocker lock(&mutex);
    stepValue = static_cast<StepResult>(stateChrid);
}

void DevicePhoneSate::setIsOffline(bool isOffline)
{
    QMutexLocker lock(&mutex);
    qDebug() << "DevicePhoneSate::setIsOffline" << isOffline << "\n";
    offline = isOffline;
}

void DevicePhoneSate::setUsable(bool value)
{
    QMutexLocker lock(&mutex);
    usable = value;
}

void DevicePhoneSate::setOnoff(bool value)
{
    QMutexLocker lock(&mutex);
    onoffFlag = value;
}

void DevicePhoneSate::setExpireTime(qint64 seconds)
{
    QMutexLocker lock(&mutex);
    expireSecs = seconds;
}

bool DevicePhoneSate::isOffline() const
{
    QMutexLocker lock(&mutex);
    return offline;
}

qint64 DevicePhoneSate::expireTime() const
{
    QMutexLocker lock(&mutex);
    return expireSecs;
}

// Each getter locks by itself, so state() followed by step() may straddle a tick and is not one
// snapshot.
int DevicePhoneSate::state() const
{
    QMutexLocker lock(&mutex);
    return stateValue;
}

DevicePhoneSate::StepResult DevicePhoneSate::step() const
{
    QMutexLocker lock(&mutex);
    return stepValue;
}

int DevicePhoneSate::failCount() const
{
    QMutexLocker lock(&mutex);
    return failures;
}

bool DevicePhoneSate::onoff() const
{
    QMutexLocker lock(&mutex);
    return onoffFlag;
}

} // namespace Device
