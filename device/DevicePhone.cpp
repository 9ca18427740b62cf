#include "device/DevicePhone.h"

#include "device/records/PItemData.h"
#include "foundation/Options.h"
#include "phoneview/tile/Phone.h"

#include <QDateTime>
#include <QDebug>
#include <QMetaType>
#include <QMutexLocker>
#include <QThread>

namespace Device {

// Process-wide, with 8 permits each, so at most eight holders at a time across all devices. A
// permit that is not released is lost to every device.
QSemaphore scrcpyStartSemaphore(8);
QSemaphore scrcpyStopSemaphore(8);

DevicePhone::DevicePhone(const QString& id, DeviceType type, const QString& name, QObject* parent)
    : QObject(parent), id(id), type(type), name(name), sateOwner(std::make_shared<DevicePhoneSate>()),
      sate(sateOwner.get())
{
    connectSate();
}

DevicePhone::DevicePhone(QObject* parent) : DevicePhone(QString(), DeviceDefault, QString(), parent) {}

// The copy shares the original's state machine instead of getting a new one, and makes its own
// connections to it, so a signal from the machine reaches both. Expire time, VIP type, last info
// and the collected connections are not carried over. QEnableSharedFromThis starts fresh, so the
// copy does not pass for the original's shared object.
DevicePhone::DevicePhone(const DevicePhone& other)
    : QObject(other.parent()), QEnableSharedFromThis<DevicePhone>(), id(other.id), type(other.getType()),
      sateOwner(other.sateOwner), sate(other.sateOwner.get())
{
    QMutexLocker lock(&other.mutex);
    order = other.getOrder();
    name = other.name;
    status = int(other.status);
    group = other.group;
    phone = other.phone;
    listItem = other.listItem;
    scrcpyPort = other.scrcpyPort;
    adbPort = other.adbPort;
    lock.unlock();
    connectSate();
}

// The kept handles are only released: the row and tile they join may outlive the device.
DevicePhone::~DevicePhone() = default;

void DevicePhone::connectSate()
{
    // Queued whatever thread the device is on: the machine emits with its
    // mutex held, and the stop answer takes that mutex.
    connect(sate.data(), &DevicePhoneSate::startShellSig, this, &DevicePhone::startAdbShellSlotFace,
            Qt::QueuedConnection);
    connect(sate.data(), &DevicePhoneSate::startScrcpySig, this, &DevicePhone::startScrcpySlotFace,
            Qt::QueuedConnection);
    connect(sate.data(), &DevicePhoneSate::stopShellSig, this, &DevicePhone::stopAdbShellSlot,
            Qt::QueuedConnection);
}

QString DevicePhone::getName() const
{
    QMutexLocker lock(&mutex);
    return name;
}

QString DevicePhone::getGroup() const
{
    QMutexLocker lock(&mutex);
    return group;
}

DeviceState DevicePhone::getStatus() const
{
    // One read into a local, so that both uses see the same value even if another thread changes
    // the status. Callers see an expiring device as online; the difference survives only in the
    // status mark.
    const int s = status;
    return s == DeviceExpiring ? DeviceOnline : DeviceState(s);
}

std::shared_ptr<Phone> DevicePhone::getPhone() const
{
    QMutexLocker lock(&mutex);
    return phone;
}

QSharedPointer<PListItem> DevicePhone::getListItem() const
{
    QMutexLocker lock(&mutex);
    return listItem;
}

QString DevicePhone::getLastMaxCmd() const
{
    QMutexLocker lock(&mutex);
    return lastLevel ? lastLevel->toCommand() : QString();
}

bool DevicePhone::isUsable() const
{
    return isUsableState(status);
}

bool DevicePhone::isOffline() const
{
    return sate->isOffline();
}

// Compares whole seconds with the machine's own expire time. With 1000 stored, 1000999 ms still
// divides to 1000 and is not expired; 1001000 ms is.
bool DevicePhone::isExpired()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000 > sate->expireTime();
}

DevicePhoneSate* DevicePhone::DevState()
{
    return sate.data();
}

bool DevicePhone::isScrcpyRunning()
{
    QMutexLocker lock(&mutex);
    return running;
}

UpdateDevInfo DevicePhone::getLastInfo() const
{
    QMutexLocker lock(&mutex);
    return lastInfo;
}

bool DevicePhone::updateInfo(const UpdateDevInfo& info)
{
    QMutexLocker lock(&mutex);
    if (info == lastInfo)
        return false;
    const bool newToken = info.serverToken != lastInfo.serverToken;
    lastInfo = info;
    if (newToken)
        tokenFailed = false;
    // The machine is called without this device's mutex, so the two locks are not nested here.
    lock.unlock();
    // A new server token is a new chance: earlier failures no longer hold the device back.
    if (newToken)
        sate->resetFailures();
    return true;
}

// An empty name is stored as "----", so clearing an already cleared group counts as no change and
// returns false. Text and row are copied under the mutex and used after it is released.
bool DevicePhone::setGroup(const QString& newGroup)
{
    QMutexLocker lock(&mutex);
    if (newGroup.isEmpty()) {
        if (group == QLatin1String("----"))
            return false;
        group = QStringLiteral("----");
    } else {
        if (newGroup == group)
            return false;
        group = newGroup;
    }
    const QString shown = group;
    const QSharedPointer<PListItem> row = listItem;
    lock.unlock();
    rowSetGroup(row, shown);
    return true;
}

void DevicePhone::setName(const QString& newName)
{
    QMutexLocker lock(&mutex);
    if (newName == name)
        return;
    name = newName;
    const QSharedPointer<PListItem> row = listItem;
    lock.unlock();
    rowSetName(row, newName);
}

void DevicePhone::setOrder(int newOrder)
{
    // exchange stores the new value and returns the old one in a single step, so of several
    // threads setting the same order only the one that changed it updates the row.
    if (order.exchange(newOrder) == newOrder)
        return;
    rowSetOrder(getListItem(), newOrder);
}

void DevicePhone::setStatus(DeviceState newStatus)
{
    // The raw values are compared, so a change from online to expiring goes through although
    // getStatus reports both as online.
    if (status.exchange(newStatus) == newStatus)
        return;
    const bool usable = isUsableState(newStatus);
    const int mark = newStatus == DeviceExpiring ? 2 : newStatus == DeviceMaintenance ? 1 : 0;
    // Kept so that setPhone can show the mark on a tile attached later.
    statusMark = mark;
    rowEditRecord(getListItem(), [usable, mark](PItemData& record) {
        record.usable = usable ? 1 : 0;
        record.statusMark = mark;
    });
    sate->setUsable(usable);
    onTile(getPhone(), [usable, mark](Phone& tile) {
        tile.setDevOffline(!usable);
        tile.setStatus(mark);
    });
}

void DevicePhone::setExpireTime(qint64 seconds)
{
    if (expireTime.exchange(seconds) == seconds)
        return;
    rowEditRecord(getListItem(), [seconds](PItemData& record) { record.expireTime = seconds; });
    // isExpired reads the machine's copy, so the machine has to be told as well as the row and the
    // tile.
    sate->setExpireTime(seconds);
    onTile(getPhone(), [seconds](Phone& tile) { tile.setExpireTime(seconds); });
}

void DevicePhone::setVipType(int newVipType)
{
    if (vipType.exchange(newVipType) == newVipType)
        return;
    rowEditRecord(getListItem(), [newVipType](PItemData& record) { record.vipType = newVipType; });
    onTile(getPhone(), [newVipType](Phone& tile) { tile.setVipType(newVipType); });
}

void DevicePhone::setListItem(const QSharedPointer<PListItem>& item)
{
    QMutexLocker lock(&mutex);
    listItem = item;
}

void DevicePhone::setPhone(const std::shared_ptr<Phone>& tile)
{
    {
        // The tile is stored before the values are read, so a setter running meanwhile already
        // finds it. What was set before the tile existed is then replayed onto it.
        QMutexLocker lock(&mutex);
        phone = tile;
    }
    const qint64 expire = expireTime;
    const int vip = vipType;
    const int mark = statusMark;
    onTile(tile, [expire, vip, mark](Phone& t) {
        t.setDevOffline(false);
        t.setExpireTime(expire);
        t.setVipType(vip);
        t.setStatus(mark);
    });
}

void DevicePhone::resetPhone()
{
    QMutexLocker lock(&mutex);
    phone.reset();
}

// Forwarded every time without comparing or storing, so a tile attached later is not given this
// value by setPhone.
void DevicePhone::setOnoff(bool onoff)
{
    sate->setOnoff(onoff);
    onTile(getPhone(), [onoff](Phone& tile) { tile.setOnOff(onoff); });
}

// Acts only on false: the machine is told the device is no longer offline, and running, which
// isScrcpyRunning returns, becomes true. A call with true is just logged.
void DevicePhone::setIsOffline(bool isOffline)
{
    qDebug() << id << "setIsOffline" << isOffline << sate->state() << "\n";
    if (isOffline)
        return;
    if (cb_black.get())
        onTile(getPhone(), [](Phone& tile) { tile.msg_screenOff(); });
    sate->setIsOffline(false);
    QMutexLocker lock(&mutex);
    running = true;
}

void DevicePhone::appendConnection(QMetaObject::Connection connection)
{
    QMutexLocker lock(&mutex);
    connections.append(connection);
}

void DevicePhone::clearConnection()
{
    QMutexLocker lock(&mutex);
    for (const QMetaObject::Connection& connection : qAsConst(connections))
        QObject::disconnect(connection);
    // Emptied so that a second call does not go through handles already disconnected.
    connections.clear();
}

void DevicePhone::stopedCloudPhoneSlot()
{
    const QSharedPointer<PListItem> row = getListItem();
    if (!row) {
        // Without a row nothing holds the tile checked.
        emit rmPhone(id);
        return;
    }
    removeUnlessChecked(row);
}

bool DevicePhone::isChecked() const
{
    return rowChecked(getListItem());
}

bool DevicePhone::isSelected()
{
    return rowSelected(getListItem());
}

// Runs call at once on the tile's thread, otherwise queues it there and returns before it has run.
// It must therefore capture by value, since the caller's locals may be gone by then. A null tile
// is ignored.
void DevicePhone::onTile(const std::shared_ptr<Phone>& tile, std::function<void(Phone&)> call)
{
    if (!tile)
        return;
    if (tile->thread() == QThread::currentThread()) {
        call(*tile);
        return;
    }
    // The queued call holds no share of the tile, so waiting events do not prolong its life; a
    // tile gone by then is skipped, and one still there is kept alive during the call.
    std::weak_ptr<Phone> weak = tile;
    QMetaObject::invokeMethod(
        tile.get(),
        [weak, call = std::move(call)] {
            if (const std::shared_ptr<Phone> t = weak.lock())
                call(*t);
        },
        Qt::QueuedConnection);
}

} // namespace Device

// Registers the types under names without the namespace, which queued signals spelled that way
// need to find them. It must run before such signals are used. Holding DevicePhone by value in the
// meta-type system relies on its default and copy constructors.
void registerDevicePhoneTypes()
{
    qRegisterMetaType<Device::DevicePhone>("DevicePhone");
    qRegisterMetaType<QSharedPointer<Device::DevicePhone>>("QSharedPointer<DevicePhone>");
}
