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
    if (token.isEmpty()) {
        qDebug().noquote() << deviceId << QStringLiteral("serverToken为空！") << '\n';
        machine->reportStep(DevicePhoneSate::Step::Scrcpy, DevicePhoneSate::Failed);
        return;
    }

    QString connectText;
    if (!failedBefore) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (getPhoneConnectInfo(token, connectText))
                break;
            QThread::msleep(1000);
        }
    }
    if (connectText.isEmpty()) {
        lock.relock();
        if (!tokenFailed)
            tokenFailedAtMs = QDateTime::currentMSecsSinceEpoch();
        tokenFailed = true;
        lock.unlock();
        qDebug().noquote() << deviceId << QStringLiteral("获取token失败！") << '\n';
        machine->reportStep(DevicePhoneSate::Step::Scrcpy, DevicePhoneSate::Failed);
        return;
    }

    lock.relock();
    tokenFailed = false;
    lock.unlock();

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
        }
        tile->creatCloudPhone(connectText);
        reportScreenCastLater(deviceId);
    });
}

void DevicePhone::dealDisconnectSw()
{
    const QString deviceId = id;
    QThreadPool::globalInstance()->start([deviceId] {
        QThread::msleep(1000);
        // Seeded by the second of the day: losses within one second wait alike.
        QRandomGenerator random(quint32(QTime(0, 0).secsTo(QTime::currentTime())));
        QThread::msleep(random.bounded(2000));
        onGuiThread([deviceId] {
            if (!tileOf(deviceId))
                return;
            QThreadPool::globalInstance()->start([deviceId] {
                QString result;
                reportScreenCast(cloudApiMutex(), deviceId, result, true);
                onGuiThread([deviceId, result] {
                    const std::shared_ptr<Phone> tile = tileOf(deviceId);
                    if (!tile)
                        return;
                    if (result == reconnectAllowed) {
                        qDebug().noquote() << "invokeMethod restartSw" << deviceId << result << '\n';
                        tile->restartSw();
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
