#pragma once
// The model of one rented device: its last record from the service's list,
// its properties, and its list row and tile kept in step with them; it builds
// the stream-quality commands of its tile, pushes text to the phone's helper
// app and owns its start/stop state machine.
//
// Threads: the object lives on the device thread, where the slots connected
// to its tile, the options and the state machine run; the registry's setters
// and setFpsLevel run on the GUI thread; blocking work runs on the global
// pool. `mutex` guards lastInfo, name, group, running, tokenFailed,
// connections, phone, listItem, inControl, fpsLevel, lastLevel and the
// lost-stream handling (restartBackoff, lossPending, startFailures); the
// plain properties are atomic. The device mutex and the state machine's mutex are
// never held together, and no tile or row call is made with either held.
// Tile methods run on the tile's thread; row methods on the row's thread.
// Owns a share of the state machine (a copy shares it); shares the tile and
// the row with the grid and the list view.
#include "device/DevicePhoneSate.h"
#include "device/RestartBackoff.h"
#include "device/records/DeviceState.h"
#include "device/records/DeviceType.h"
#include "device/records/UpdateDevInfo.h"
#include "phoneview/stream/StreamLevel.h"

#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSemaphore>
#include <QSharedPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class Phone;
class PListItem;
class QUdpSocket;
struct PItemData;

namespace Device {

// Taken around a device's local start and its stop, 8 permits each.
extern QSemaphore scrcpyStartSemaphore;
extern QSemaphore scrcpyStopSemaphore;

// Shared through QSharedPointer: pool tasks take a share of the device they work for.
class DevicePhone : public QObject, public QEnableSharedFromThis<DevicePhone> {
    Q_OBJECT
public:
    DevicePhone(const QString& id, DeviceType type, const QString& name, QObject* parent = nullptr);
    explicit DevicePhone(QObject* parent = nullptr);
    DevicePhone(const DevicePhone& other);
    ~DevicePhone() override;
    DevicePhone& operator=(const DevicePhone&) = delete;

    QString getId() const { return id; }
    QString getName() const;
    QString getGroup() const;
    int getOrder() const { return order; }
    DeviceType getType() const { return type; }
    // Expiring soon (2) is reported as online (0).
    DeviceState getStatus() const;
    qint64 getExpireTime() const { return expireTime; }
    int getVipType() const { return vipType; }
    int getStatusMark() const { return statusMark; }
    std::shared_ptr<Phone> getPhone() const;
    QSharedPointer<PListItem> getListItem() const;
    bool isUsable() const;
    bool isOffline() const;
    // The row's check; false without a row. Reads the row: call on the GUI thread.
    bool isChecked() const;
    int getAdbPort() const { return adbPort; }
    // The last stream command handed to the tile.
    QString getLastMaxCmd() const;

    // True when the record differs from the last one, which it then replaces.
    bool updateInfo(const UpdateDevInfo& info);
    UpdateDevInfo getLastInfo() const;
    bool setGroup(const QString& group);
    void setName(const QString& name);
    void setOrder(int order);
    void setStatus(DeviceState status);
    void setExpireTime(qint64 seconds);
    void setVipType(int vipType);
    void setType(DeviceType type) { this->type = type; }
    void setListItem(const QSharedPointer<PListItem>& item);
    void setPhone(const std::shared_ptr<Phone>& tile);
    // Where the phone's helper app takes pushed text; 0 (unknown) sends nothing.
    void setHelperPort(int port) { helperPort = port; }

    // "CLASSPATH=..." of the screen-mirroring server, from the current quality options.
    QString mkStartShellCmd() const;
    static bool isValidIpPort(const QString& text);
    // The next local port of a process-wide counter (9000 plus a random start, wrapping to 5000 past 60000).
    static int pickLocalPort();
    // The same, moving on until socket binds on the loopback to the port.
    static int pickLocalPort(QUdpSocket& socket);
    // The body of a GET without proxy, empty on error or after ms.
    static QString httpGetNoProxy(const QString& url, int ms);

signals:
    void reOnline(QString id);
    void rmPhone(QString id);

public slots:
    void stopedCloudPhoneSlot();
    void resetPhone();
    bool isExpired();
    void startAdbShellSlot();
    void startScrcpySlot();
    void stopAdbShellSlot();
    void startAdbShellSlotFace();
    void startScrcpySlotFace();
    void startAdbShell() {}
    void NewDeviceInit() {}
    // The local-connection start; blocks on the tile's thread when called elsewhere.
    bool startScrcpy();
    void stopScrcpy();
    bool isScrcpyRunning();
    bool isSelected();
    void intChanged(int);
    void boolChanged(bool);
    void startScrcpyed() {}
    bool sendStr(QString str);
    bool sendStrSlot(QString str);
    void setOnoff(bool onoff);
    void setIsOffline(bool isOffline);
    void checkDevState() {}
    DevicePhoneSate* DevState();
    bool setbg() { return false; }
    void printShellLog() {}
    void dealDisconnectSw();
    void reportReconnect();
    void setFpsLevel(int level);
    void appendConnection(QMetaObject::Connection connection);
    void clearConnection();
    void setKIVInput() {}
    void ControlChanged(bool control);
    QString getMaxCmd();
    // The level of the option tables for the grid or, under control, the control window.
    StreamLevel maxLevel();
    void updateMaxSize();
    void refreshScreen();
    void restartScShell();

private:
    void connectSate();
    // Hands the level to the tile when it differs from the last one; false when nothing was sent.
    bool sendLevel(const StreamLevel& level);
    void markStartShell();
    // Runs call on the tile's thread (directly when already there); nothing without a tile.
    static void onTile(const std::shared_ptr<Phone>& tile, std::function<void(Phone&)> call);
    // The row coupling, the only code that knows PListItem (DevicePhone_Row.cpp).
    // The setters run on the row's thread (directly when already there); nothing without a row.
    static void rowSetGroup(const QSharedPointer<PListItem>& row, const QString& group);
    static void rowSetName(const QSharedPointer<PListItem>& row, const QString& name);
    static void rowSetOrder(const QSharedPointer<PListItem>& row, int order);
    static void rowEditRecord(const QSharedPointer<PListItem>& row, std::function<void(PItemData&)> edit);
    // Reads of the row, made where they are called.
    static bool rowChecked(const QSharedPointer<PListItem>& row);
    static bool rowSelected(const QSharedPointer<PListItem>& row);
    // Emits rmPhone, on the row's thread, unless the row is checked by then.
    void removeUnlessChecked(const QSharedPointer<PListItem>& row);

    mutable QMutex mutex;
    UpdateDevInfo lastInfo;
    std::atomic<int> fpsLevel{0};
    bool inControl = false;
    QString shellCmd;
    QString id;
    std::atomic<DeviceType> type;
    QString name;
    std::atomic<int> status{DeviceAbsent};
    std::atomic<int> statusMark{0};
    std::atomic<qint64> expireTime{0};
    std::atomic<int> vipType{0};
    QString group;
    std::atomic<int> order{0};
    std::shared_ptr<Phone> phone;
    QSharedPointer<PListItem> listItem;
    int adbPort = 5037;
    int scrcpyPort = 0;
    std::atomic<int> helperPort{0};
    bool running = false;
    bool tokenFailed = false;
    // When the last connect-information fetch failed (ms since the epoch).
    qint64 tokenFailedAtMs = 0;
    // Paces the restarts of a stream that keeps failing (DevicePhone_CloudStart.cpp).
    RestartBackoff restartBackoff;
    // A lost stream is being handled; the library's later give-up of the same stream adds nothing.
    bool lossPending = false;
    // Failed starts in a row, so that a long outage is logged once per doubling.
    int startFailures = 0;
    // Shared with copies; kept alive by every holder so pool tasks never see it freed.
    std::shared_ptr<DevicePhoneSate> sateOwner;
    QPointer<DevicePhoneSate> sate;
    // The last level handed to the tile (or recorded unsent); none yet.
    std::optional<StreamLevel> lastLevel;
    QList<QMetaObject::Connection> connections;
};

} // namespace Device

Q_DECLARE_METATYPE(Device::DevicePhone)

// "DevicePhone" (by value) and "QSharedPointer<DevicePhone>", for queued connections; any thread, repeatable.
void registerDevicePhoneTypes();
