// The cloud stream of a device: its start (connect information to the tile,
// then the screen-cast report), and the handling of a lost stream. The
// blocking parts run on the global pool; each task holds a share of the
// device, or only its id, so a device dropped meanwhile is never used freed.
// Tiles are looked up and called on the GUI thread only.
#include "device/DevicePhone.h"

#include "device/ConnectInfo.h"
#include "device/registry/DeviceManager.h"
#include "foundation/CloudApi.h"
#include "phoneview/tile/Phone.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QThread>
#include <QThreadPool>
#include <QTime>
#include <QTimer>

#include <functional>

namespace Device {

namespace {

// A failed connect-information fetch holds the device's starts back this long.
constexpr qint64 tokenRetryMs = 30000;

const QString reconnectAllowed = QStringLiteral("可以重连");

// Runs call on the GUI thread (the application object's), after what is queued there.
void onGuiThread(std::function<void()> call)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
}

// GUI thread: tiles are held only there.
std::shared_ptr<Phone> tileOf(const QString& id)
{
    DeviceManager* registry = DeviceManager::instance();
    return registry ? registry->getPhone(id) : nullptr;
}

// A device as timers and pool tasks hold it: weakly when it is shared, so a
// pending wait does not keep a dropped device; else (made outside the poll)
// through a guard.
class DeviceRef {
public:
    explicit DeviceRef(DevicePhone* device)
        : weak(device->sharedFromThis()), guard(device), shared(!weak.isNull())
    {
    }
    // Keeps the device while in use; false when it is gone.
    struct Held {
        QSharedPointer<DevicePhone> share;
        DevicePhone* device = nullptr;
        DevicePhone* operator->() const { return device; }
        explicit operator bool() const { return device != nullptr; }
    };
    Held get() const
    {
        Held held;
        if (shared) {
            held.share = weak.toStrongRef();
            held.device = held.share.data();
        } else {
            held.device = guard.data();
        }
        return held;
    }

private:
    QWeakPointer<DevicePhone> weak;
    QPointer<DevicePhone> guard;
    bool shared;
};

void reportScreenCastLater(const QString& id)
{
    QThreadPool::globalInstance()->start([id] {
        QString result;
        reportScreenCast(cloudApiMutex(), id, result, true);
    });
}

} // namespace

void DevicePhone::startScrcpySlotFace()
{
    // A share keeps the device alive for the task; a device that no shared
    // pointer holds (made outside the poll) is reached through a guard.
    const QSharedPointer<DevicePhone> shared = sharedFromThis();
    QPointer<DevicePhone> guard(this);
    QThreadPool::globalInstance()->start([shared, guard] {
        if (shared)
            shared->startScrcpySlot();
        else if (guard)
            guard->startScrcpySlot();
    });
}

void DevicePhone::startScrcpySlot()
{
    QMutexLocker lock(&mutex);
    const bool wasRunning = running;
    bool failedBefore = tokenFailed;
    if (failedBefore && QDateTime::currentMSecsSinceEpoch() - tokenFailedAtMs >= tokenRetryMs)
        failedBefore = tokenFailed = false;
    const QString deviceId = id;
    const QString token = lastInfo.serverToken;
    lock.unlock();
    const std::shared_ptr<DevicePhoneSate> machine = sateOwner;

    if (wasRunning)
        return;
    // A start that keeps failing (a long outage) is logged at the 1st, 2nd,
    // 4th ... failure in a row, not at every try.
    auto failStart = [&](const QString& why) {
        lock.relock();
        const int inRow = ++startFailures;
        lock.unlock();
        if (RestartBackoff::worthLogging(inRow)) {
            if (inRow == 1)
                qDebug().noquote() << deviceId << why << '\n';
            else
                qDebug().noquote() << deviceId << why << QStringLiteral("(%1 times in a row)").arg(inRow)
                                   << '\n';
        }
        machine->reportStep(DevicePhoneSate::Step::Scrcpy, DevicePhoneSate::Failed);
    };
    if (token.isEmpty()) {
        failStart(QStringLiteral("serverToken为空！"));
        return;
    }

    QString connectText;
    bool answered = false;
    if (!failedBefore) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            bool thisAnswered = false;
            if (getPhoneConnectInfo(token, connectText, &thisAnswered))
                break;
            answered |= thisAnswered;
            QThread::msleep(1000);
        }
    }
    if (connectText.isEmpty()) {
        // Only a reply without the values holds the token back; no reply at
        // all is the service being away, and the start steps try again.
        if (answered) {
            lock.relock();
            if (!tokenFailed)
                tokenFailedAtMs = QDateTime::currentMSecsSinceEpoch();
            tokenFailed = true;
            lock.unlock();
        }
        failStart(QStringLiteral("获取token失败！"));
        return;
    }

    lock.relock();
    tokenFailed = false;
    const int failedStarts = startFailures;
    startFailures = 0;
    lock.unlock();
    if (failedStarts > 1)
        qDebug().noquote() << deviceId
                           << QStringLiteral("connect information after %1 failed starts").arg(failedStarts)
                           << '\n';

    // The hand-over runs on the GUI thread, where tiles live and end and where
    // the step timer runs: no tile pointer is held on this thread, and nothing
    // comes between the step result and the start of the stream.
    const QSharedPointer<DevicePhone> share = sharedFromThis();
    const QPointer<DevicePhone> guard(this);
    onGuiThread([share, guard, machine, deviceId, connectText] {
        DevicePhone* self = share ? share.data() : guard.data();
        if (!self)
            return;
        const std::shared_ptr<Phone> tile = tileOf(deviceId);
        if (!tile) {
            // Nothing would show the stream: the start failed and is tried again.
            qDebug().noquote() << deviceId << "no tile for the stream" << '\n';
            machine->reportStep(DevicePhoneSate::Step::Scrcpy, DevicePhoneSate::Failed);
            return;
        }
        // Only while the start is still wanted: the taken step result, or, for a
        // start outside the step (the main window's restart), while switched on.
        const bool taken = machine->reportStep(DevicePhoneSate::Step::Scrcpy, DevicePhoneSate::Done);
        if (!taken && !(machine->onoff() && machine->state() != DevicePhoneSate::ScrcpyStep)) {
            qDebug().noquote() << deviceId << "start no longer wanted" << '\n';
            return;
        }
        qDebug().noquote() << deviceId << QStringLiteral("启动！") << '\n';
        {
            QMutexLocker lock(&self->mutex);
            self->running = true;
            // A new stream from the start steps: earlier refusals no longer count.
            self->restartBackoff.reset();
        }
        tile->creatCloudPhone(connectText);
        reportScreenCastLater(deviceId);
    });
}

// A lost stream: after 1 to 3 s (plus the back-off of a stream that keeps
// failing) the screen cast is reported; "可以重连" restarts the tile's
// stream, no answer at all (the service is away) sends the device through its
// start steps again, so that the stream comes back once the service does; any
// other answer closes the tile's control. Decided on the GUI thread, where
// the tile tells whether the lost stream had come up; the waits are timers,
// so a phone that keeps refusing holds no pool thread.
void DevicePhone::dealDisconnectSw()
{
    const QString deviceId = id;
    const DeviceRef device(this);
    const std::shared_ptr<DevicePhoneSate> machine = sateOwner;
    onGuiThread([device, machine, deviceId] {
        const DeviceRef::Held self = device.get();
        const std::shared_ptr<Phone> tile = tileOf(deviceId);
        if (!self || !tile)
            return;
        int extraMs = 0;
        int failures = 0;
        bool newStep = false;
        // No tile call with the device mutex held.
        const bool hadComeUp = tile->streamConnected();
        {
            QMutexLocker lock(&self->mutex);
            // The library reports a loss, and later that its own reconnects
            // gave up: one loss, handled once.
            if (self->lossPending)
                return;
            self->lossPending = true;
            extraMs = self->restartBackoff.onLoss(hadComeUp);
            failures = self->restartBackoff.failures();
            newStep = self->restartBackoff.stepChanged();
        }
        if (extraMs > 0 && newStep)
            qDebug().noquote() << deviceId
                               << QStringLiteral("stream failed %1 times in a row, next restart in %2 s")
                                      .arg(failures)
                                      .arg(extraMs / 1000)
                               << '\n';
        // Seeded by the second of the day: losses within one second wait alike.
        QRandomGenerator random(quint32(QTime(0, 0).secsTo(QTime::currentTime())));
        const int waitMs = 1000 + int(random.bounded(2000)) + extraMs;
        QTimer::singleShot(waitMs, QCoreApplication::instance(), [device, machine, deviceId, newStep] {
            const DeviceRef::Held self = device.get();
            if (!self)
                return;
            const std::shared_ptr<Phone> tile = tileOf(deviceId);
            // Gone, or taken over by the start steps (switched off, restarting):
            // nothing to report.
            if (!tile || machine->state() != DevicePhoneSate::Running) {
                QMutexLocker lock(&self->mutex);
                self->lossPending = false;
                return;
            }
            QThreadPool::globalInstance()->start([device, machine, deviceId, newStep] {
                QString result;
                bool answered = false;
                reportScreenCast(cloudApiMutex(), deviceId, result, true, &answered);
                onGuiThread([device, machine, deviceId, newStep, result, answered] {
                    const DeviceRef::Held self = device.get();
                    if (!self)
                        return;
                    {
                        QMutexLocker lock(&self->mutex);
                        self->lossPending = false;
                    }
                    const std::shared_ptr<Phone> tile = tileOf(deviceId);
                    if (!tile)
                        return;
                    if (result == reconnectAllowed) {
                        if (newStep)
                            qDebug().noquote() << "invokeMethod restartSw" << deviceId << result << '\n';
                        tile->restartSw();
                    } else if (!answered) {
                        if (machine->restartLostStream())
                            qDebug().noquote() << deviceId << "stream lost while the service does not answer:"
                                               << "starting it again" << '\n';
                    } else {
                        tile->closeControl();
                    }
                });
            });
        });
    });
}

void DevicePhone::reportReconnect()
{
    reportScreenCastLater(id);
}

} // namespace Device
