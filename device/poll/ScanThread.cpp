#include "device/poll/ScanThread.h"

#include "device/DevicePhone.h"
#include "device/poll/MakeDevPhone.h"
#include "device/records/RecordMetaTypes.h"
#include "device/registry/DeviceManager.h"

#include <QDebug>
#include <QMetaObject>
#include <QSet>
#include <QTimer>

#include <chrono>

// Frames cross threads as opaque pointers; only their address is queued.
struct AVFrame;
Q_DECLARE_OPAQUE_POINTER(AVFrame*)
Q_DECLARE_METATYPE(AVFrame*)

namespace {

// One scan at a time across the poll thread and the GUI thread.
std::atomic<bool> scanBusy{false};

} // namespace

ScanThread* ScanThread::instance()
{
    // A function-local static: made once, thread-safely, and stopped at exit.
    static ScanThread scanThread;
    return &scanThread;
}

ScanThread::ScanThread()
{
    registerDeviceRecordTypes();
    qRegisterMetaType<quint8*>("quint8*");
    qRegisterMetaType<AVFrame*>("AVFrame*");
    registerDevicePhoneTypes();
}

ScanThread::~ScanThread()
{
    // Wake the loop out of its wait so that exit does not hang on it.
    running = false;
    quitting = true;
    waitCondition.notify_all();
    wait();
}

void ScanThread::setSleepFunction(SleepFunction sleep)
{
    std::lock_guard<std::mutex> lock(sleepMutex);
    sleepFunction = std::move(sleep);
}

void ScanThread::sleepFor(int ms)
{
    std::unique_lock<std::mutex> lock(sleepMutex);
    if (sleepFunction) {
        const SleepFunction sleep = sleepFunction;
        lock.unlock();
        sleep(ms);
        return;
    }
    waitCondition.wait_for(lock, std::chrono::milliseconds(ms), [this] { return quitting.load(); });
}

void ScanThread::startOnce()
{
    if (running)
        return;
    sleepFor(firstScanDelayMs);
    running = true;
    start(QThread::InheritPriority);
}

void ScanThread::stop()
{
    running = false;
}

void ScanThread::run()
{
    sleepFor(firstScanDelayMs);
    scanCloudDevice();
    for (quint64 tick = 0; running && !quitting; ++tick) {
        const quint64 divisor = noToken ? scanEveryTicksNoToken : scanEveryTicks;
        if (tick % divisor == 0)
            scanCloudDevice();
        sleepFor(tickMs);
    }
}

void ScanThread::setEmitFinish()
{
    emitFinish = true;
}

void ScanThread::setEmitFinish(bool emitFinishValue)
{
    emitFinish = emitFinishValue;
}

void ScanThread::setIsAllStarting(bool isAllStartingValue)
{
    isAllStarting = isAllStartingValue;
}

bool ScanThread::checkLoaclAdbserver()
{
    return false;
}

void ScanThread::scanLocalDevice() {}

void ScanThread::scanNetDevice() {}

void ScanThread::scanSshDevice() {}

void ScanThread::scanCloudDevice()
{
    if (isAllStarting)
        return;
    noToken = false;
    if (scanBusy.exchange(true))
        return;
    qInfo().noquote().nospace() << QStringLiteral("开始扫描云端设备") << '\n';

    QList<UpdateDevInfo> records;
    const bool fetched = fetchCloudDevices(records);

    int online = 0;
    int maintenance = 0;
    int expiring = 0;
    QSet<QString> seen;
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    for (UpdateDevInfo record : records) {
        if (record.serverToken.isEmpty())
            noToken = true;
        // An id listed twice makes one device and is counted once.
        if (seen.contains(record.id))
            continue;
        seen.insert(record.id);
        if (record.group.isEmpty() || record.group == QLatin1String("0"))
            record.group.clear();
        else
            record.group = getGroupName(record.group.toInt());
        if (record.status & 0x01) {
            record.status = DeviceExpiring;
            ++expiring;
        } else if (record.status & 0x10) {
            record.status = DeviceMaintenance;
            ++maintenance;
        } else {
            record.status = DeviceOnline;
            ++online;
        }
        if (registry && !registry->isDeviceExist(record.id))
            announceNewDevice(record);
        emit updateDeviceInfo(record);
    }
    emit refreshCloudPhoneNumSig(false, online, maintenance, expiring);

    // A failed fetch says nothing about which devices are gone.
    if (fetched && registry) {
        for (const QSharedPointer<DevicePhone>& device : registry->getDeviceList(FilterAll, QString()))
            if (!seen.contains(device->getId()) && device->getType() != DeviceKept)
                emit findOldDevice(device->getId());
    }
    if (fetched)
        emit deviceListAnswered(seen.size());

    if (emitFinish.exchange(false)) {
        // The timer belongs to the GUI thread, whichever thread scanned.
        QMetaObject::invokeMethod(
            this, [this] { QTimer::singleShot(1000, this, &ScanThread::finshedScan); }, Qt::QueuedConnection);
    }
    scanBusy = false;
}

void ScanThread::announceNewDevice(const UpdateDevInfo& record)
{
    MakeDevPhone* maker = MakeDevPhone::instance();
    // Deleted on its own thread (the device thread) when the last holder lets go.
    QSharedPointer<DevicePhone> device(
        new DevicePhone(record.id, static_cast<DeviceType>(record.type), record.name, nullptr),
        &QObject::deleteLater);
    if (!record.group.isEmpty())
        device->setGroup(record.group);
    device->setOrder(record.order);
    device->moveToThread(maker->thread());
    emit maker->findANewDeviceShared(device);
}
