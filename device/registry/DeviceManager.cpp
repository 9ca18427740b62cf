#include "device/registry/DeviceManager.h"

#include "device/DevicePhone.h"
#include "device/poll/MakeDevPhone.h"
#include "foundation/Options.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/tile/Phone.h"

#include <QDebug>
#include <QMutexLocker>
#include <QTimerEvent>

#include <algorithm>

namespace Device {

namespace {

// Makes the check and the creation in createInstance one step, so two threads cannot both make a
// registry.
QMutex instanceMutex;
DeviceManager* theInstance = nullptr;

// What a step of the state machine can change; a step that changes none of it costs no budget.
struct StepMark {
    int state;
    int step;
    int failures;
    bool operator==(const StepMark& o) const
    {
        return state == o.state && step == o.step && failures == o.failures;
    }
};

// Taken before and after DealEvent in timerEvent; two equal marks mean the step moved nothing.
StepMark markOf(DevicePhoneSate* sate)
{
    return {sate->state(), sate->step(), sate->failCount()};
}

// Hands a device to the device thread (where the poll's devices live) and shares it.
QSharedPointer<DevicePhone> shareOnDeviceThread(DevicePhone* device)
{
    // Qt moves an object only when asked from the thread it lives in, and only if it has no
    // parent, so the caller passes a parentless device it has just made.
    device->moveToThread(MakeDevPhone::instance()->thread());
    // The last share may be dropped on any thread; deleteLater leaves the deletion to the event
    // loop of the device's own thread.
    return QSharedPointer<DevicePhone>(device, &QObject::deleteLater);
}

} // namespace

void DeviceManager::createInstance(PListView* listView, PhonePanel* panel)
{
    QMutexLocker lock(&instanceMutex);
    if (!theInstance)
        theInstance = new DeviceManager(listView, panel);
}

DeviceManager* DeviceManager::instance()
{
    QMutexLocker lock(&instanceMutex);
    if (!theInstance)
        qDebug().noquote() << QStringLiteral("请先构造DeviceManager单例！") << '\n';
    return theInstance;
}

DeviceManager::DeviceManager(PListView* listView, PhonePanel* panel) : listView(listView), panel(panel)
{
    // Emitted on the GUI thread, this signal runs refreshDevNums inside the emit itself, often
    // while the emitter still holds `mutex`.
    connect(this, &DeviceManager::refreshDevNumsReq, this, &DeviceManager::refreshDevNums);
    // The timer belongs to the thread that constructs the registry, so createInstance has to run
    // on the GUI thread.
    stepTimerId = startTimer(stepTimerMs, Qt::CoarseTimer);
}

DeviceManager::~DeviceManager()
{
    killTimer(stepTimerId);
    QMutexLocker lock(&mutex);
    // stopDevice may remove tiles but never changes `devices`, so the loop can run over the list
    // itself.
    for (const QSharedPointer<DevicePhone>& device : qAsConst(devices))
        stopDevice(device->getId());
}

// On a miss `out` keeps what it held, so callers must look at the result first.
bool DeviceManager::findDevice(const QString& id, QSharedPointer<DevicePhone>& out) const
{
    for (const QSharedPointer<DevicePhone>& device : devices)
        if (device->getId() == id) {
            out = device;
            return true;
        }
    return false;
}

int DeviceManager::indexOfDevice(const QString& id) const
{
    for (int i = 0; i < devices.size(); ++i)
        if (devices[i]->getId() == id)
            return i;
    return -1;
}

void DeviceManager::findANewDeviceShared(QSharedPointer<DevicePhone> dev)
{
    QMutexLocker lock(&mutex);
    _addDevice(dev);
}

// The caller holds `mutex`. Null devices and ids already registered are ignored without a signal.
void DeviceManager::_addDevice(QSharedPointer<DevicePhone> devicePhone)
{
    if (!devicePhone)
        return;
    // A second announcement of a registered id (one reply listing it twice, or
    // a refresh scan close behind a poll scan) would orphan the first row and
    // tile: the registered device stays and the poll's records update it.
    if (indexOfDevice(devicePhone->getId()) >= 0)
        return;
    devices.append(devicePhone);
    if (devicePhone->getGroup().isEmpty())
        devicePhone->setGroup(QString());
    // addRow copies its values out of the device, so the group is settled before this call.
    devicePhone->setListItem(addRow(devicePhone));
    // The device never emits reOnline; kept so that a reconnecting device could bring its tile back.
    connect(devicePhone.data(), &DevicePhone::reOnline, this, [this](const QString& id) {
        // With the registry as context object the lambda runs on the GUI thread, outside the
        // caller's lock, and createPhone needs the lock held.
        QMutexLocker lock(&mutex);
        createPhone(id);
    });
    emit refreshDevNumsReq();
    emit groupNumChanged();
}

void DeviceManager::findNewDevice(QString deviceId, DeviceType type, QString name)
{
    QMutexLocker lock(&mutex);
    // If the id is already registered, _addDevice keeps no share, and the device made here is
    // deleted again when the argument goes.
    _addDevice(shareOnDeviceThread(new DevicePhone(deviceId, type, name, nullptr)));
}

void DeviceManager::findANewDevice(DevicePhone device)
{
    QMutexLocker lock(&mutex);
    _addDevice(shareOnDeviceThread(new DevicePhone(device)));
}

// Takes a device out of the registry. An unknown id changes nothing, yet both signals are still
// emitted.
void DeviceManager::findOldDevice(QString deviceId)
{
    QMutexLocker lock(&mutex);
    const int index = indexOfDevice(deviceId);
    if (index >= 0) {
        // Its own share keeps the device alive through the steps below, even after removeAt has
        // dropped the registry's share.
        const QSharedPointer<DevicePhone> device = devices[index];
        stopDevice(deviceId);
        // The registry stops stepping the device once it is dropped, so its
        // stream is stopped here rather than by its state machine.
        if (const std::shared_ptr<Phone> tile = device->getPhone())
            tile->stopCloudPhone();
        device->setStatus(DeviceAbsent);
        removeRow(deviceId);
        panel->removePhone(deviceId, -1, QString());
        device->resetPhone();
        devices.removeAt(index);
        // Entries behind the removed one move up by one, so the start position follows them: with
        // index 2 removed and the next start at 5, the same device is now found at 4.
        if (nextStepIndex > index)
            --nextStepIndex;
    }
    emit refreshDevNumsReq();
    emit groupNumChanged();
}

// Applies one poll record. While isAllStarting is set, records are dropped before updateInfo sees
// them, so the device does not take them for its last one; they are not queued for later.
void DeviceManager::updateDeviceInfo(UpdateDevInfo devinfo)
{
    QMutexLocker lock(&mutex);
    if (isAllStarting)
        return;
    QSharedPointer<DevicePhone> device;
    if (!findDevice(devinfo.id, device) || !device->updateInfo(devinfo))
        return;
    // The poll has already turned the fetched status bits into a DeviceState, which is why a plain
    // cast is enough.
    device->setStatus(DeviceState(devinfo.status));
    device->setOrder(devinfo.order);
    device->setGroup(devinfo.group);
    device->setName(devinfo.name);
    device->setExpireTime(devinfo.expireTime);
    device->setVipType(devinfo.vipType);
    emit refreshDevNumsReq();
}

// Sets the state and also resets order, group and name, as no record comes with it. Dropped while
// isAllStarting is set; an unknown id still triggers a recount.
void DeviceManager::updateDeviceStatus(QString deviceId, DeviceState state)
{
    QMutexLocker lock(&mutex);
    if (isAllStarting)
        return;
    QSharedPointer<DevicePhone> device;
    if (findDevice(deviceId, device)) {
        device->setStatus(state);
        device->setOrder(0);
        device->setGroup(QString());
        device->setName(QString());
    }
    emit refreshDevNumsReq();
}

void DeviceManager::updateDeviceExpirationTime(QString deviceId, qlonglong ExpirationTime)
{
    QMutexLocker lock(&mutex);
    QSharedPointer<DevicePhone> device;
    if (findDevice(deviceId, device))
        device->setExpireTime(ExpirationTime);
    emit refreshDevNumsReq();
}

// Collects the facts about each device and lets DeviceFilter::matches decide. The row and the
// stream are queried only for the filter that needs them; for other filters those facts keep their
// defaults. The caller holds `mutex`.
QList<QSharedPointer<DevicePhone>> DeviceManager::filterDevices(int filter, const QString& text) const
{
    QList<QSharedPointer<DevicePhone>> result;
    for (const QSharedPointer<DevicePhone>& device : devices) {
        DeviceFilter::Facts facts;
        facts.state = device->getStatus();
        facts.group = device->getGroup();
        // Rows belong to the GUI thread; only this filter reads them, and only its GUI callers use it.
        if (filter == FilterSelectedVisible)
            facts.rowSelectedAndVisible = rowSelectedAndVisible(device->getListItem());
        if (filter == FilterRunning)
            facts.streamRunning = device->isScrcpyRunning();
        if (DeviceFilter::matches(filter, text, facts))
            result.append(device);
    }
    // The stable sort keeps devices of equal order in the sequence they were registered: orders 2,
    // 0, 2 come out as 0, then the first 2, then the second.
    std::stable_sort(result.begin(), result.end(),
                     [](const QSharedPointer<DevicePhone>& a, const QSharedPointer<DevicePhone>& b) {
                         return a->getOrder() < b->getOrder();
                     });
    return result;
}

QList<QSharedPointer<DevicePhone>> DeviceManager::getDeviceList(FilterType filt, QString str)
{
    QMutexLocker lock(&mutex);
    return filterDevices(filt, str);
}

QList<QSharedPointer<DevicePhone>> DeviceManager::getDeviceList(FilterType filt)
{
    // No lock here: the overload called takes `mutex` itself, and locking it twice on one thread
    // would deadlock.
    return getDeviceList(filt, QString());
}

QList<QSharedPointer<DevicePhone>> DeviceManager::getDeviceList()
{
    return getDeviceList(FilterAll, QString());
}

bool DeviceManager::getDeviceById(QString deviceId, QSharedPointer<DevicePhone>& out)
{
    QMutexLocker lock(&mutex);
    return findDevice(deviceId, out);
}

bool DeviceManager::isDeviceExist(QString deviceId)
{
    QMutexLocker lock(&mutex);
    return indexOfDevice(deviceId) >= 0;
}

// Asks the grid by id rather than the registered device, and gives null when there is no grid.
std::shared_ptr<Phone> DeviceManager::getPhone(QString deviceId)
{
    QMutexLocker lock(&mutex);
    return panel ? panel->findPhone(deviceId, QString()) : nullptr;
}

bool DeviceManager::isInControl(QString id)
{
    QMutexLocker lock(&mutex);
    QSharedPointer<DevicePhone> device;
    if (!findDevice(id, device))
        return false;
    const std::shared_ptr<Phone> tile = device->getPhone();
    return tile && tile->isInControl();
}

// Switches a device off. Without a tile there is nothing to stop, and the call returns before
// touching the on/off flag. With a running stream only the flag and the control state change here;
// the tile stays until the device asks for its removal.
void DeviceManager::stopDevice(const QString& id)
{
    QSharedPointer<DevicePhone> device;
    if (!findDevice(id, device))
        return;
    const std::shared_ptr<Phone> tile = device->getPhone();
    if (!tile)
        return;
    device->setOnoff(false);
    if (tile->isInControl()) {
        tile->setInControl(false);
        emit hideControlDialog();
    }
    // No stream was handed to the tile yet: no stop will come back from it to
    // take it out of the grid, so it goes now. A start still on its way finds
    // no tile and gives up.
    if (!device->isScrcpyRunning()) {
        panel->removePhone(id, -1, QString());
        device->resetPhone();
    }
}

void DeviceManager::stop_RmPhone(QString deviceId)
{
    QMutexLocker lock(&mutex);
    stopDevice(deviceId);
}

// Follows the check mark of a row. Checking a device that is not usable creates no tile, as
// createPhone turns it away, but the counts are refreshed either way.
void DeviceManager::pChanged(bool checked, QString deviceId)
{
    QMutexLocker lock(&mutex);
    if (checked)
        createPhone(deviceId);
    else
        stopDevice(deviceId);
    emit refreshDevNumsReq();
}

// Gives a usable device its tile and switches it on. The caller holds `mutex`; an unknown id, an
// unusable device or a missing grid ends the call with nothing changed.
void DeviceManager::createPhone(QString deviceId)
{
    QSharedPointer<DevicePhone> device;
    if (!findDevice(deviceId, device) || !device->isUsable() || !panel)
        return;
    // The old tile may still be in the grid, for instance while its stream is stopping. It is
    // switched on again with its connections intact, not added a second time.
    if (panel->hasPhone(deviceId)) {
        device->setOnoff(true);
        return;
    }
    // Ends the connections kept for the previous tile; otherwise the row, the options and rmPhone
    // would be connected twice.
    device->clearConnection();
    const std::shared_ptr<Phone> tile =
        panel->addPhone(deviceId, device->getOrder(), device->getName(), device->getGroup(), smallTileRect());
    device->setPhone(tile);

    DevicePhone* d = device.data();
    Phone* t = tile.get();
    device->appendConnection(
        connect(d, &DevicePhone::rmPhone, this, &DeviceManager::stop_RmPhoneFromView, Qt::QueuedConnection));
    const QSharedPointer<PListItem> row = device->getListItem();
    connectRowAndTile(row, tile, device);
    // Connections sent by the tile are not kept with the device: Qt ends them when the tile is
    // destroyed.
    connect(t, &Phone::updateReq, this, &DeviceManager::updateReq);
    // The device lives on the device thread, so these calls are queued and its slots run there
    // instead of inside the tile's emit.
    connect(t, &Phone::InControlChanged, d, &DevicePhone::ControlChanged, Qt::QueuedConnection);
    connect(t, &Phone::printShellLog, d, &DevicePhone::printShellLog, Qt::QueuedConnection);
    connect(t, &Phone::startScrcpyed, d, &DevicePhone::startScrcpyed, Qt::QueuedConnection);
    connect(t, &Phone::refreshScreenReq, d, &DevicePhone::refreshScreen, Qt::QueuedConnection);
    connect(t, &Phone::KIVPaste, d, &DevicePhone::sendStr, Qt::QueuedConnection);
    connect(t, &Phone::disconnectSwSig, d, &DevicePhone::dealDisconnectSw, Qt::QueuedConnection);
    connect(t, &Phone::reportReconnectSig, d, &DevicePhone::reportReconnect, Qt::QueuedConnection);
    connect(t, &Phone::stopedCloudPhoneSig, d, &DevicePhone::stopedCloudPhoneSlot, Qt::QueuedConnection);
    connect(t, &Phone::IsOfflineChanged, d, &DevicePhone::setIsOffline, Qt::QueuedConnection);
    // The options outlive tile and device connections alike, so these are handed to the device for
    // clearConnection to end before the next tile is connected.
    device->appendConnection(connect(&cBox_main_p_cloud, &IntOption::valueChanged, d,
                                     &DevicePhone::intChanged, Qt::QueuedConnection));
    device->appendConnection(connect(&cBox_main_f_cloud, &IntOption::valueChanged, d,
                                     &DevicePhone::intChanged, Qt::QueuedConnection));

    if (panel->onlySelected())
        selectRow(row);
    // A row that was selected before it was connected sends no further signal, so its selection is
    // copied to the new tile here.
    if (rowSelected(row))
        tile->pSetSelected(true);
    // Comes last, once the tile is set and its signals have receivers.
    device->setOnoff(true);
}

// Final step of a stop: takes the tile out of the grid after the device's rmPhone. Called
// directly, sender() is null and the check of the sending device does not apply; an id no longer
// registered then still loses its tile.
void DeviceManager::stop_RmPhoneFromView(QString deviceId)
{
    QMutexLocker lock(&mutex);
    QSharedPointer<DevicePhone> device;
    const bool registered = findDevice(deviceId, device);
    // A late request of a device that has left the registry must not take the
    // tile of a newer device with the same id.
    if (auto* from = qobject_cast<DevicePhone*>(sender()); from && (!registered || from != device.data()))
        return;
    panel->removePhone(deviceId, -1, QString());
    if (!registered)
        return;
    if (rowChecked(device->getListItem())) {
        // The row was checked again while the old tile was on its way out:
        // the checked row gets a tile of its own again.
        device->resetPhone();
        createPhone(deviceId);
        return;
    }
    // Unlocked first, so that whatever letting go of the tile sets off does not run under the
    // registry's `mutex`.
    lock.unlock();
    device->resetPhone();
}

void DeviceManager::setScanWindowOpen(bool open)
{
    scanWindowOpen = open;
}

void DeviceManager::updateReq(QString deviceId)
{
    emit itemUpdateReq(deviceId);
}

// Puts every device whose row is both selected and visible into the group; selected rows that are
// hidden keep theirs. The result is always an empty string.
QString DeviceManager::moveGroup(QString group, int groupID)
{
    Q_UNUSED(groupID)
    QMutexLocker lock(&mutex);
    for (const QSharedPointer<DevicePhone>& device : qAsConst(devices))
        if (rowSelectedAndVisible(device->getListItem()))
            device->setGroup(group);
    emit groupNumChanged();
    return QString();
}

void DeviceManager::updateGroup(QString oldGroup, QString newGroup)
{
    QMutexLocker lock(&mutex);
    for (const QSharedPointer<DevicePhone>& device : qAsConst(devices))
        if (device->getGroup() == oldGroup)
            device->setGroup(newGroup);
    emit groupNumChanged();
}

// Moves the selected visible devices to the empty group. moveGroup locks and unlocks by itself, so
// `mutex` must not be held here.
void DeviceManager::clearGroup()
{
    moveGroup(QString(), 0);
    emit groupNumChanged();
}

// Emits no signal; the new order counts from the next getDeviceList, which sorts on each call.
void DeviceManager::modifyOrder(QString id, int order)
{
    QMutexLocker lock(&mutex);
    QSharedPointer<DevicePhone> device;
    if (findDevice(id, device))
        device->setOrder(order);
}

void DeviceManager::modifyName(QString id, QString name)
{
    QMutexLocker lock(&mutex);
    QSharedPointer<DevicePhone> device;
    if (findDevice(id, device))
        device->setName(name);
}

// Only the pointer is stored, without `mutex`; the registry does not delete it.
void DeviceManager::setControlRender(ControlRender* controlWindowSdl)
{
    controlRender = controlWindowSdl;
}

ControlRender* DeviceManager::getControlRender()
{
    return controlRender;
}

// While set, updateDeviceInfo and updateDeviceStatus do nothing. Expiration times, new devices and
// removals still go through.
void DeviceManager::setIsAllStarting(bool isAllStartingValue)
{
    QMutexLocker lock(&mutex);
    isAllStarting = isAllStartingValue;
}

// GUI thread, without `mutex`: it runs from signals emitted inside locked sections of the same thread.
void DeviceManager::selectedChanged(bool selected)
{
    if (selected) {
        // Selecting reports "all" only when no row is left out: with two of three selected nothing
        // is emitted, whereas a single deselection reports false at once. A device without a row
        // counts as not selected.
        bool all = true;
        for (const QSharedPointer<DevicePhone>& device : qAsConst(devices))
            all = all && rowSelected(device->getListItem());
        if (all)
            emit selectedAll(true);
    } else {
        emit selectedAll(false);
    }
    emit refreshDevNumsReq();
}

// Must not lock `mutex`: it runs directly inside emits of refreshDevNumsReq whose senders hold it,
// and the mutex is not recursive.
void DeviceManager::refreshDevNums()
{
    int online = 0;
    int selected = 0;
    for (const QSharedPointer<DevicePhone>& device : qAsConst(devices)) {
        const QSharedPointer<PListItem> row = device->getListItem();
        // "Online" here means usable and checked: of five devices with three checked, one of those
        // unusable, two are counted.
        if (device->isUsable() && rowChecked(row))
            ++online;
        if (rowSelected(row))
            ++selected;
    }
    emit updateDevNums(devices.size(), online, selected);
}

void DeviceManager::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != stepTimerId)
        return QObject::timerEvent(event);
    QMutexLocker lock(&mutex);
    const int count = devices.size();
    if (count == 0)
        return;
    // The modulo keeps the start inside the list, which may have become shorter since the last
    // tick.
    const int start = nextStepIndex % count;
    int steps = 0;
    for (int k = 0; k < count; ++k) {
        const int index = (start + k) % count;
        DevicePhoneSate* sate = devices[index]->DevState();
        // Waiting devices are passed over and use up none of the tick's budget.
        if (!sate || sate->isWaiting())
            continue;
        const StepMark before = markOf(sate);
        // Runs with `mutex` held, so a state machine must not directly call a method of the
        // registry that locks it.
        sate->DealEvent();
        if (markOf(sate) == before)
            continue;
        // The next tick starts behind the last device stepped, so every ready device gets its turn.
        if (++steps == stepsPerTick) {
            // With 25 devices, a start at 20 and each step changing something, indexes 20 to 24
            // and 0 to 4 make ten, and the next tick starts at 5. A round that ends below the
            // budget leaves the start where it was.
            nextStepIndex = (index + 1) % count;
            return;
        }
    }
}

} // namespace Device
