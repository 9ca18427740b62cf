#pragma once
// The process-wide registry of the devices: one row in the device list per
// device the poll announced, the device's tile in the grid while its row is
// checked, the poll's records applied to the devices, queries by filter and
// id for the rest of the client, the counts for the main window, and the
// 5 ms step timer that drives every device's state machine.
//
// Lives on the GUI thread (its slots and timer run there); the queries are
// also called from the poll thread, the device thread and pool threads.
// `mutex` (not recursive) guards `devices`, `isAllStarting` and the timer's
// start position; it comes before the grid's tile-list mutex, a device's
// mutex and a state machine's mutex. Holds a share of every device; never
// destroyed while the process runs.
#include "device/records/DeviceFilter.h"
#include "device/records/DeviceState.h"
#include "device/records/DeviceType.h"
#include "device/records/UpdateDevInfo.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <memory>
#include <vector>

class ControlRender;
class Phone;
class PhonePanel;
class PListItem;
class PListView;

namespace Device {

class DevicePhone;

// Which sync option widens an input to the other selected phones: "same_mouse"
// for pointer input, "same_key" for keys, tool buttons, text and paste.
enum class InputKind { Pointer, Keys };

// Where the controlled device stands in a target list.
enum class Controlled {
    First,    // looked up by id and put first, online or not (the control windows)
    AsListed, // with sync on only where its row puts it; with sync off alone (the paste window)
    LeftOut,  // never listed: the caller holds its tile already (the control view)
};

// Which selected rows a synced input reaches.
enum class SyncRows {
    CheckedOnline, // selected, visible, checked and online (every window but the SDL one)
    AllSelected,   // every selected and visible row (the SDL window)
};

class DeviceManager : public QObject {
    Q_OBJECT
public:
    // Makes the registry once and starts its step timer; later calls change nothing.
    static void createInstance(PListView* listView, PhonePanel* panel);
    // The registry; null (and a log line) before createInstance.
    static DeviceManager* instance();
    ~DeviceManager() override;

    // Steps at most this many devices per tick of the step timer.
    static constexpr int stepsPerTick = 10;
    static constexpr int stepTimerMs = 5;

signals:
    void selectedAll(bool selected);
    void itemUpdateReq(QString deviceId);
    void refreshDevNumsReq();
    void updateDevNums(int total, int online, int selected);
    void groupNumChanged();
    void hideControlDialog();

public slots:
    void updateDeviceInfo(UpdateDevInfo devinfo);
    void updateDeviceStatus(QString deviceId, DeviceState state);
    void updateDeviceExpirationTime(QString deviceId, qlonglong ExpirationTime);
    void findNewDevice(QString deviceId, DeviceType type, QString name);
    void findANewDevice(Device::DevicePhone device);
    void findANewDeviceShared(QSharedPointer<Device::DevicePhone> dev);
    void _addDevice(QSharedPointer<Device::DevicePhone> devicePhone);
    void findOldDevice(QString deviceId);
    // The devices that match the filter, sorted by order; the caller's own list.
    QList<QSharedPointer<Device::DevicePhone>> getDeviceList(FilterType filt, QString str);
    QList<QSharedPointer<Device::DevicePhone>> getDeviceList(FilterType filt);
    QList<QSharedPointer<Device::DevicePhone>> getDeviceList();
    bool getDeviceById(QString deviceId, QSharedPointer<Device::DevicePhone>& out);
    // Who receives one input aimed at controlledId: the controlled device as
    // `place` says, then, when the kind's sync option is on, every other
    // device of the chosen rows, in order number. GUI thread (reads the rows).
    QList<QSharedPointer<Device::DevicePhone>> inputTargets(const QString& controlledId, InputKind kind,
                                                            Controlled place = Controlled::First);
    // The rows a synced input reaches, in order number. GUI thread.
    QList<QSharedPointer<Device::DevicePhone>> syncTargets(SyncRows rows);
    // The order the previous and next phone buttons walk: usable devices whose
    // row is checked, online, with a visible tile or none yet. GUI thread.
    QList<QSharedPointer<Device::DevicePhone>> switchOrder();
    // The tiles of the devices that have one, in list order.
    std::vector<std::shared_ptr<Phone>> tilesOf(const QList<QSharedPointer<Device::DevicePhone>>& devices);
    // Whether the kind's sync option is on, read from "set.ini" now.
    static bool syncOn(InputKind kind);
    bool isDeviceExist(QString deviceId);
    std::shared_ptr<Phone> getPhone(QString deviceId);
    void stop_RmPhone(QString deviceId);
    void setScanWindowOpen(bool open);
    void pChanged(bool checked, QString deviceId);
    void createPhone(QString deviceId);
    void updateReq(QString deviceId);
    QString moveGroup(QString group, int groupID);
    void updateGroup(QString oldGroup, QString newGroup);
    void clearGroup();
    void modifyOrder(QString id, int order);
    void modifyName(QString id, QString name);
    bool isInControl(QString id);
    void setControlRender(ControlRender* controlWindowSdl);
    ControlRender* getControlRender();
    void stop_RmPhoneFromView(QString deviceId);
    void setIsAllStarting(bool isAllStarting);
    void selectedChanged(bool selected);
    void refreshDevNums();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    DeviceManager(PListView* listView, PhonePanel* panel);

    // The callers hold `mutex`.
    void stopDevice(const QString& id);
    bool findDevice(const QString& id, QSharedPointer<DevicePhone>& out) const;
    int indexOfDevice(const QString& id) const;
    QList<QSharedPointer<DevicePhone>> filterDevices(int filter, const QString& text) const;

    // The list rows (DeviceManager_Rows.cpp). GUI thread.
    QSharedPointer<PListItem> addRow(const QSharedPointer<DevicePhone>& device);
    void removeRow(const QString& id);
    static bool rowSelected(const QSharedPointer<PListItem>& row);
    static bool rowSelectedAndVisible(const QSharedPointer<PListItem>& row);
    static bool rowChecked(const QSharedPointer<PListItem>& row);
    static void selectRow(const QSharedPointer<PListItem>& row);
    // Connects row and tile both ways and hands the kept connections to the device.
    void connectRowAndTile(const QSharedPointer<PListItem>& row, const std::shared_ptr<Phone>& tile,
                           const QSharedPointer<DevicePhone>& device);

    QList<QSharedPointer<DevicePhone>> devices;
    mutable QMutex mutex;
    PListView* listView = nullptr;
    PhonePanel* panel = nullptr;
    bool scanWindowOpen = false;
    ControlRender* controlRender = nullptr;
    bool isAllStarting = false;
    // Where the next tick of the step timer starts, so that no device waits behind others.
    int nextStepIndex = 0;
    int stepTimerId = 0;
};

} // namespace Device
