#pragma once
// The device-list poll: a thread whose loop fetches the service's device
// list on a fixed cadence, makes a device for every id the registry does not
// hold, hands every record on and reports the devices the list no longer
// has. A scan also runs on the GUI thread when the refresh invokes
// scanCloudDevice by name. One process-wide instance, made and owned by the
// GUI thread. The flags are atomics (written on the GUI thread, read on the
// poll thread); sleepMutex guards the sleep function; a process-wide busy
// flag lets one scan run at a time.
#include "device/DevicePhone.h"
#include "device/records/DeviceState.h"
#include "device/records/DeviceType.h"
#include "device/records/UpdateDevInfo.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

using Device::DevicePhone;

class ScanThread : public QThread {
    Q_OBJECT
public:
    // How the poll waits: called with the milliseconds to wait, on the
    // waiting thread. Tests pass their own to run the cadence fast.
    using SleepFunction = std::function<void(int ms)>;

    static ScanThread* instance();
    ~ScanThread() override;

    // Starts the poll thread once (after a 1000 ms wait on the caller's thread).
    void startOnce();
    // The loop ends after its current wait.
    void stop();

    // Fills out from the service; false when no list could be had (no valid
    // reply after three tries and none kept from earlier).
    bool fetchCloudDevices(QList<UpdateDevInfo>& out);
    // The body of a 2xx reply to a form POST; empty on any failure.
    static QString httpPostCurl(const QString& url, const QString& body, int timeoutMs);

    // An empty function restores the real wait.
    void setSleepFunction(SleepFunction sleep);

    bool isRunning() const { return running; }
    bool hasNoToken() const { return noToken; }
    bool emitsFinish() const { return emitFinish; }
    bool allStarting() const { return isAllStarting; }

    // The wait of the loop between ticks, and the wait before the first scan.
    static constexpr int tickMs = 3000;
    static constexpr int firstScanDelayMs = 1000;
    // Ticks between scans, and while the last scan met a device without server token.
    static constexpr int scanEveryTicks = 10;
    static constexpr int scanEveryTicksNoToken = 3;

signals:
    void updateDeviceInfo(UpdateDevInfo devinfo);
    void updateDeviceStatus(QString deviceId, DeviceState state);
    void updateDeviceExpirationTime(QString deviceId, qlonglong ExpirationTime);
    void findNewDevice(QString deviceId, DeviceType type, QString name);
    void updateOnlineDeviceList(QStringList list);
    void findOldDevice(QString deviceId);
    void findANewDevice(Device::DevicePhone device);
    void showMsg(QString msg, QString title, int timeout);
    void refreshCloudPhoneNumSig(bool init, int online, int maintenance, int expiring);
    void finshedScan();
    // A fetch of the device list was answered with that many devices; posted
    // after the announcements of its new devices.
    void deviceListAnswered(int count);

public slots:
    void setEmitFinish();
    void setEmitFinish(bool emitFinish);
    void setIsAllStarting(bool isAllStarting);
    bool checkLoaclAdbserver();
    void scanLocalDevice();
    void scanCloudDevice();
    void scanNetDevice();
    void scanSshDevice();
    QString getGroupName(int id);

protected:
    void run() override;

private:
    ScanThread();
    void sleepFor(int ms);
    // Makes, moves and announces the device of a record the registry lacks.
    void announceNewDevice(const UpdateDevInfo& record);

    std::atomic<bool> running{false};
    std::atomic<bool> noToken{false};
    std::atomic<bool> emitFinish{true};
    std::atomic<bool> isAllStarting{false};
    std::atomic<bool> quitting{false};

    std::mutex sleepMutex; // guards sleepFunction; waitCondition waits on it
    std::condition_variable waitCondition;
    SleepFunction sleepFunction;
};
