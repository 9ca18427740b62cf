// The cloud stream of a device: its start (connect information to the tile,
// then the screen-cast report), and the handling of a lost stream. The
// blocking parts run on the global pool; each task holds a share of the
// device, or only its id, so a device dropped meanwhile is never used freed.
#include "device/DevicePhone.h"

#include "device/ConnectInfo.h"
#include "device/registry/DeviceManager.h"
#include "foundation/CloudApi.h"
#include "phoneview/tile/Phone.h"

#include <QDateTime>
#include <QDebug>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QThread>
#include <QThreadPool>
#include <QTime>

namespace Device {

namespace {

// A failed connect-information fetch holds the device's starts back this long.
constexpr qint64 tokenRetryMs = 30000;

const QString reconnectAllowed = QStringLiteral("可以重连");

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
    // The registry's share keeps the device alive for the task; a device it
    // does not hold (made outside the poll) is reached through a guard.
    QSharedPointer<DevicePhone> shared;
    if (DeviceManager* registry = DeviceManager::instance())
        registry->getDeviceById(id, shared);
    if (shared.data() != this)
        shared.reset();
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
    const std::shared_ptr<Phone> tile = tileOf(deviceId);
    if (!tile) {
        // Nothing would show the stream: the start failed and is tried again.
        qDebug().noquote() << deviceId << "no tile for the stream" << '\n';
        machine->reportStep(DevicePhoneSate::Step::Scrcpy, DevicePhoneSate::Failed);
        return;
    }
    qDebug().noquote() << deviceId << QStringLiteral("启动！") << '\n';
    lock.relock();
    running = true;
    lock.unlock();
    machine->reportStep(DevicePhoneSate::Step::Scrcpy, DevicePhoneSate::Done);
    QMetaObject::invokeMethod(tile.get(), "creatCloudPhone", Qt::QueuedConnection,
                              Q_ARG(QString, connectText));
    reportScreenCastLater(deviceId);
}

void DevicePhone::dealDisconnectSw()
{
    const QString deviceId = id;
    QThreadPool::globalInstance()->start([deviceId] {
        QThread::msleep(1000);
        // Seeded by the second of the day: losses within one second wait alike.
        QRandomGenerator random(quint32(QTime(0, 0).secsTo(QTime::currentTime())));
        QThread::msleep(random.bounded(2000));
        if (!tileOf(deviceId))
            return;
        QString result;
        reportScreenCast(cloudApiMutex(), deviceId, result, true);
        if (result == reconnectAllowed) {
            qDebug().noquote() << "invokeMethod restartSw" << deviceId << result << '\n';
            if (const std::shared_ptr<Phone> tile = tileOf(deviceId))
                QMetaObject::invokeMethod(tile.get(), "restartSw", Qt::QueuedConnection);
        } else if (const std::shared_ptr<Phone> tile = tileOf(deviceId)) {
            QMetaObject::invokeMethod(tile.get(), "closeControl", Qt::QueuedConnection);
        }
    });
}

void DevicePhone::reportReconnect()
{
    reportScreenCastLater(id);
}

} // namespace Device
