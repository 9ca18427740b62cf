// One device with a real list row and a real tile: the stream command for
// every option index and fixed level (byte-exact), what is sent and what is
// not, control on and off, the setters' effect on row, tile and state
// machine, the tile's stop answered by the row's check, the stop step, work
// done from a device thread landing on the tile's thread, and the text push
// against a tiny helper-app stand-in.
#include "device/DevicePhone.h"
#include "device/records/PItemData.h"
#include "foundation/Options.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/tile/Phone.h"
#include "simcloud/client/WaitFor.h"

#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QUdpSocket>
#include <QtTest>

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <thread>

using Device::DevicePhone;
using Device::DevicePhoneSate;

namespace {

// The phone's helper app: records every request target and answers with a fixed body.
class HelperStandIn {
public:
    explicit HelperStandIn(std::string answer) : body(std::move(answer))
    {
        server.Get("/put", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                targets << QString::fromStdString(req.target);
            }
            res.set_content(body, "text/plain");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::yield();
    }
    ~HelperStandIn()
    {
        server.stop();
        thread.join();
    }
    QStringList received() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return targets;
    }

    int port = 0;

private:
    std::string body;
    httplib::Server server;
    std::thread thread;
    mutable std::mutex mutex;
    QStringList targets;
};

void setQuality(int mainP, int mainF, int minP, int minF)
{
    cBox_main_p_cloud.set(mainP);
    cBox_main_f_cloud.set(mainF);
    cBox_min_p_cloud.set(minP);
    cBox_min_f_cloud.set(minF);
}

} // namespace

class TstDevicePhone : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void commandFromTables_data();
    void commandFromTables();
    void fixedLevels_data();
    void fixedLevels();
    void nothingSentWhenNothingChanged();
    void fixedLevelHoldsUntilControlEnds();
    void noTileNoCommand();
    void startShellCommand();

    void setStatus_data();
    void setStatus();
    void propertiesReachRowAndTile();
    void groupMark();
    void updateInfoAndNewToken();
    void onlineReportAndExpiry();
    void tileStopAnsweredByRowCheck();
    void stopStepStopsRunningStream();
    void deviceThreadWorkLandsOnTileThread();
    void rowAndTileScreenshot();

    void textPush_data();
    void textPush();
    void textPushFailureIsReported();
    void textPushWithoutPortSendsNothing();
    void validIpPort_data();
    void validIpPort();
    void localPorts();

private:
    QTemporaryDir work;
    QString before;
    std::unique_ptr<DevicePhone> device;
    QSharedPointer<PListItem> row;
    std::shared_ptr<Phone> tile;
    int serial = 0;
};

void TstDevicePhone::initTestCase()
{
    before = QDir::currentPath();
    QVERIFY(work.isValid());
    QVERIFY(QDir::setCurrent(work.path()));
    registerDevicePhoneTypes();
}

void TstDevicePhone::init()
{
    setQuality(0, 0, 0, 0);
    cb_black.set(false);
    cb_always.set(false);
    const QString id = QStringLiteral("CP%1").arg(2000 + ++serial);
    device = std::make_unique<DevicePhone>(id, DeviceCloud, QStringLiteral("云手机"));
    PItemData record;
    record.id = id;
    record.orderText = PItemData::formatOrder(0);
    record.name = QStringLiteral("云手机");
    record.group = QStringLiteral("----");
    row = QSharedPointer<PListItem>::create(record, QRectF(2, 10, 250, 36), nullptr);
    device->setListItem(row);
    tile = std::make_shared<Phone>(0, id, QStringLiteral("云手机"), QString(), QRectF(0, 0, 202, 382));
}

void TstDevicePhone::cleanup()
{
    device.reset();
    row.reset();
    tile.reset();
}

void TstDevicePhone::cleanupTestCase()
{
    QThreadPool::globalInstance()->waitForDone();
    QDir::setCurrent(before);
}

// ---- stream commands

void TstDevicePhone::commandFromTables_data()
{
    QTest::addColumn<bool>("controlled");
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("fps");
    QTest::addColumn<QString>("command");
    QTest::newRow("grid 0 0") << false << 0 << 0 << "set:maxSize=256,bit-rate=2000000,fps=4";
    QTest::newRow("grid 1 1") << false << 1 << 1 << "set:maxSize=512,bit-rate=4000000,fps=6";
    QTest::newRow("grid 2 2") << false << 2 << 2 << "set:maxSize=1024,bit-rate=7000000,fps=10";
    QTest::newRow("grid 3 3") << false << 3 << 3 << "set:maxSize=1280,bit-rate=8000000,fps=20";
    QTest::newRow("grid out of range high") << false << 9 << 9 << "set:maxSize=1280,bit-rate=8000000,fps=20";
    QTest::newRow("grid out of range low") << false << -1 << -4 << "set:maxSize=256,bit-rate=2000000,fps=4";
    QTest::newRow("control 0 0") << true << 0 << 0 << "set:maxSize=512,bit-rate=1024,fps=15";
    QTest::newRow("control 1 1") << true << 1 << 1 << "set:maxSize=1024,bit-rate=2048,fps=30";
    QTest::newRow("control 2 2") << true << 2 << 2 << "set:maxSize=1280,bit-rate=2560,fps=50";
    QTest::newRow("control 3 3: fps 0") << true << 3 << 3 << "set:maxSize=1920,bit-rate=3840,fps=0";
    QTest::newRow("control fps 7: fps 0") << true << 0 << 7 << "set:maxSize=512,bit-rate=1024,fps=0";
    QTest::newRow("control out of range") << true << 12 << -2 << "set:maxSize=1920,bit-rate=3840,fps=15";
}

void TstDevicePhone::commandFromTables()
{
    QFETCH(bool, controlled);
    QFETCH(int, quality);
    QFETCH(int, fps);
    QFETCH(QString, command);
    // The other table's options are set to something else, so a mix-up shows.
    if (controlled)
        setQuality(quality, fps, 2, 1);
    else
        setQuality(1, 2, quality, fps);
    device->setPhone(tile);
    tile->getCtx()->setInControl(controlled);
    device->ControlChanged(controlled);
    QCOMPARE(device->getMaxCmd(), command);
    device->updateMaxSize();
    QCOMPARE(device->getLastMaxCmd(), command);
    if (controlled)
        QCOMPARE(tile->getMaxSize(), command.section('=', 1, 1).section(',', 0, 0).toInt());
}

void TstDevicePhone::fixedLevels_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("command");
    QTest::newRow("1") << 1 << "set:maxSize=1280,bit-rate=2560,fps=20";
    QTest::newRow("2") << 2 << "set:maxSize=1280,bit-rate=2560,fps=15";
    QTest::newRow("3") << 3 << "set:maxSize=1024,bit-rate=2048,fps=10";
    QTest::newRow("0: the tables") << 0 << "set:maxSize=1920,bit-rate=3840,fps=30";
    QTest::newRow("4: the tables") << 4 << "set:maxSize=1920,bit-rate=3840,fps=30";
}

void TstDevicePhone::fixedLevels()
{
    QFETCH(int, level);
    QFETCH(QString, command);
    setQuality(3, 1, 0, 0);
    device->setPhone(tile);
    tile->getCtx()->setInControl(true);
    device->ControlChanged(true);
    tile->msg_updateMaxSize1(QStringLiteral("set:maxSize=1,bit-rate=1,fps=1"));
    if (level == 0 || level == 4) {
        // Control already sent the table's command; a level that follows the tables repeats nothing.
        QCOMPARE(device->getLastMaxCmd(), command);
        device->setFpsLevel(level);
        QCOMPARE(tile->getMaxSize(), 1);
        return;
    }
    device->setFpsLevel(level);
    QCOMPARE(device->getLastMaxCmd(), command);
    QCOMPARE(tile->getMaxSize(), command.section('=', 1, 1).section(',', 0, 0).toInt());
}

void TstDevicePhone::nothingSentWhenNothingChanged()
{
    device->setPhone(tile);
    tile->getCtx()->setInControl(true);
    device->ControlChanged(true);
    QCOMPARE(tile->getMaxSize(), 512);
    const QString marker = QStringLiteral("set:maxSize=7,bit-rate=1,fps=1");

    // The same command twice: the second is not sent.
    tile->msg_updateMaxSize1(marker);
    device->updateMaxSize();
    device->intChanged(0);
    QCOMPARE(tile->getMaxSize(), 7);

    // A changed option is sent once.
    cBox_main_p_cloud.set(2);
    device->intChanged(2);
    QCOMPARE(tile->getMaxSize(), 1280);

    // The tile's own refresh records the command unsent, so the next update is silent.
    cBox_main_p_cloud.set(1);
    device->refreshScreen();
    QCOMPARE(device->getLastMaxCmd(), QStringLiteral("set:maxSize=1024,bit-rate=2048,fps=15"));
    tile->msg_updateMaxSize1(marker);
    device->updateMaxSize();
    QCOMPARE(tile->getMaxSize(), 7);

    // The same control state again changes nothing.
    device->ControlChanged(true);
    QCOMPARE(tile->getMaxSize(), 7);
}

void TstDevicePhone::fixedLevelHoldsUntilControlEnds()
{
    device->setPhone(tile);
    tile->getCtx()->setInControl(true);
    device->ControlChanged(true);
    device->setFpsLevel(2);
    QCOMPARE(device->getLastMaxCmd(), QStringLiteral("set:maxSize=1280,bit-rate=2560,fps=15"));
    cBox_main_p_cloud.set(3);
    device->intChanged(3);
    QCOMPARE(device->getLastMaxCmd(), QStringLiteral("set:maxSize=1280,bit-rate=2560,fps=15"));
    device->ControlChanged(false);
    QCOMPARE(device->getLastMaxCmd(), QStringLiteral("set:maxSize=256,bit-rate=2000000,fps=4"));
    // Back in the grid, option changes are followed again.
    cBox_min_p_cloud.set(1);
    device->intChanged(1);
    QCOMPARE(device->getLastMaxCmd(), QStringLiteral("set:maxSize=512,bit-rate=4000000,fps=4"));
}

void TstDevicePhone::noTileNoCommand()
{
    device->updateMaxSize();
    device->setFpsLevel(1);
    device->refreshScreen();
    QCOMPARE(device->getLastMaxCmd(), QString());
    device->setFpsLevel(0);
    device->setPhone(tile);
    device->updateMaxSize();
    QCOMPARE(device->getLastMaxCmd(), QStringLiteral("set:maxSize=256,bit-rate=2000000,fps=4"));
    device->resetPhone();
    QVERIFY(!device->getPhone());
    cBox_min_p_cloud.set(3);
    device->updateMaxSize();
    QCOMPARE(device->getLastMaxCmd(), QStringLiteral("set:maxSize=256,bit-rate=2000000,fps=4"));
}

void TstDevicePhone::startShellCommand()
{
    setQuality(0, 0, 1, 2);
    QCOMPARE(device->mkStartShellCmd(),
             QStringLiteral("CLASSPATH=/data/local/tmp/scrcpy-server.jar app_process            / "
                            "com.genymobile.scrcpy.Server 1.24 max_size=512 bit_rate=4000000 log_level=info "
                            "tunnel_forward=true max_fps=10"));
    cb_always.set(true);
    device->setPhone(tile);
    device->ControlChanged(true);
    setQuality(1, 3, 0, 0);
    QCOMPARE(device->mkStartShellCmd(),
             QStringLiteral("CLASSPATH=/data/local/tmp/scrcpy-server.jar app_process            / "
                            "com.genymobile.scrcpy.Server 1.24 max_size=1024 bit_rate=2048 log_level=info "
                            "tunnel_forward=true stay_awake=True"));
}

// ---- properties

void TstDevicePhone::setStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<int>("reported");
    QTest::addColumn<int>("mark");
    QTest::newRow("online") << 0 << true << 0 << 0;
    QTest::newRow("maintenance") << 1 << false << 1 << 1;
    QTest::newRow("expiring") << 2 << true << 0 << 2;
    QTest::newRow("absent") << 3 << false << 3 << 0;
}

void TstDevicePhone::setStatus()
{
    QFETCH(int, status);
    QFETCH(bool, usable);
    QFETCH(int, reported);
    QFETCH(int, mark);
    device->setPhone(tile);
    // From the absent state of a new device; absent itself comes after online.
    if (status == DeviceAbsent)
        device->setStatus(DeviceOnline);
    device->setStatus(DeviceState(status));
    QCOMPARE(device->isUsable(), usable);
    QCOMPARE(int(device->getStatus()), reported);
    QCOMPARE(row->record().usable, usable ? 1 : 0);
    QCOMPARE(row->record().statusMark, mark);
    QCOMPARE(tile->getDevOffline(), !usable);
    QCOMPARE(tile->getStatus(), mark);

    // The state machine learns whether the device is usable.
    DevicePhoneSate* sate = device->DevState();
    sate->setOnoff(true);
    sate->DealEvent();
    sate->reportStep(DevicePhoneSate::Step::Shell, DevicePhoneSate::Done);
    sate->DealEvent();
    sate->reportStep(DevicePhoneSate::Step::Scrcpy, DevicePhoneSate::Done);
    sate->DealEvent();
    QCOMPARE(sate->state(), int(DevicePhoneSate::Running));
    // Usable and just started: left alone for the online check; not usable: stepped on.
    QCOMPARE(sate->isWaiting(), usable);
}

void TstDevicePhone::propertiesReachRowAndTile()
{
    QSignalSpy names(row.data(), &PListItem::nameChanged);
    QSignalSpy orders(row.data(), &PListItem::orderChanged);
    device->setName(QStringLiteral("新名字"));
    device->setName(QStringLiteral("新名字"));
    QCOMPARE(device->getName(), QStringLiteral("新名字"));
    QCOMPARE(row->record().name, QStringLiteral("新名字"));
    QCOMPARE(names.count(), 1);
    device->setOrder(7);
    device->setOrder(7);
    QCOMPARE(row->record().orderText, QStringLiteral("007"));
    QCOMPARE(orders.count(), 1);

    // Values set before the tile exists reach it when it is given.
    device->setExpireTime(1900000000);
    device->setVipType(2);
    device->setStatus(DeviceExpiring);
    tile->setDevOffline(true);
    device->setPhone(tile);
    QCOMPARE(tile->getDevOffline(), false);
    QCOMPARE(tile->getExpireTime(), qint64(1900000000));
    QCOMPARE(tile->getVipType(), 2);
    QCOMPARE(tile->getStatus(), 2);
    QCOMPARE(row->record().expireTime, qint64(1900000000));
    QCOMPARE(row->record().vipType, 2);
    QCOMPARE(device->DevState()->expireTime(), qint64(1900000000));

    // And later changes follow.
    device->setExpireTime(1950000000);
    device->setVipType(3);
    QCOMPARE(tile->getExpireTime(), qint64(1950000000));
    QCOMPARE(tile->getVipType(), 3);
    QCOMPARE(row->record().expireTime, qint64(1950000000));
    QCOMPARE(row->record().vipType, 3);

    device->setOnoff(true);
    QVERIFY(device->DevState()->onoff());
    QVERIFY(tile->getOnOff());
    device->setOnoff(false);
    QVERIFY(!tile->getOnOff());

    // Without row or tile the setters still store their values.
    DevicePhone bare(QStringLiteral("CP9"), DeviceCloud, QStringLiteral("n"));
    bare.setStatus(DeviceMaintenance);
    bare.setExpireTime(5);
    bare.setVipType(1);
    bare.setName(QStringLiteral("m"));
    QCOMPARE(int(bare.getStatus()), 1);
    QCOMPARE(bare.getExpireTime(), qint64(5));
    QVERIFY(!bare.isChecked());
    QVERIFY(!bare.isSelected());
}

void TstDevicePhone::groupMark()
{
    QSignalSpy groups(row.data(), &PListItem::groupChanged);
    QVERIFY(device->setGroup(QString()));
    QCOMPARE(device->getGroup(), QStringLiteral("----"));
    QVERIFY(!device->setGroup(QString()));
    QVERIFY(device->setGroup(QStringLiteral("工作室A")));
    QCOMPARE(row->record().group, QStringLiteral("工作室A"));
    QVERIFY(!device->setGroup(QStringLiteral("工作室A")));
    QVERIFY(device->setGroup(QString()));
    QCOMPARE(row->record().group, QStringLiteral("----"));
    QCOMPARE(groups.count(), 2);
}

void TstDevicePhone::updateInfoAndNewToken()
{
    UpdateDevInfo info;
    info.id = device->getId();
    info.type = DeviceCloud;
    info.serverToken = QStringLiteral("t1");
    QVERIFY(device->updateInfo(info));
    QVERIFY(!device->updateInfo(info));
    info.vipType = 4;
    QVERIFY(device->updateInfo(info));
    QCOMPARE(device->getLastInfo().vipType, 4);

    // Failures held against the old token are dropped with a new one.
    DevicePhoneSate* sate = device->DevState();
    sate->setUsable(true);
    sate->setOnoff(true);
    for (int i = 0; i < 11; ++i) {
        sate->DealEvent();
        sate->reportStep(DevicePhoneSate::Step::Shell, DevicePhoneSate::Done);
        sate->DealEvent();
        sate->reportStep(DevicePhoneSate::Step::Scrcpy, DevicePhoneSate::Failed);
        sate->DealEvent();
    }
    QCOMPARE(sate->failCount(), 11);
    QVERIFY(sate->isWaiting());
    info.name = QStringLiteral("same token");
    QVERIFY(device->updateInfo(info));
    QCOMPARE(sate->failCount(), 11);
    info.serverToken = QStringLiteral("t2");
    QVERIFY(device->updateInfo(info));
    QCOMPARE(sate->failCount(), 0);
    QVERIFY(!sate->isWaiting());
}

void TstDevicePhone::onlineReportAndExpiry()
{
    DevicePhoneSate* sate = device->DevState();
    QVERIFY(device->isExpired());
    device->setExpireTime(QDateTime::currentSecsSinceEpoch() + 3600);
    QVERIFY(!device->isExpired());
    QVERIFY(device->isOffline());
    device->setPhone(tile);
    device->setIsOffline(true);
    QVERIFY(device->isOffline());
    QVERIFY(!device->isScrcpyRunning());
    device->setIsOffline(false);
    QVERIFY(!device->isOffline());
    QVERIFY(!sate->isOffline());
    QVERIFY(device->isScrcpyRunning());
}

void TstDevicePhone::tileStopAnsweredByRowCheck()
{
    QSignalSpy removed(device.get(), &DevicePhone::rmPhone);
    PItemData record = row->record();
    record.usable = 1;
    row->setData(PItemDataRole, record.toVariant());
    row->pSetChecked(true);
    QVERIFY(device->isChecked());
    device->stopedCloudPhoneSlot();
    QCoreApplication::processEvents();
    QCOMPARE(removed.count(), 0);
    row->pSetChecked(false);
    device->stopedCloudPhoneSlot();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toString(), device->getId());
    device->setListItem({});
    device->stopedCloudPhoneSlot();
    QCOMPARE(removed.count(), 2);
}

void TstDevicePhone::stopStepStopsRunningStream()
{
    DevicePhoneSate* sate = device->DevState();
    device->setPhone(tile);
    QSignalSpy stopped(tile.get(), &Phone::stopedCloudPhoneSig);
    device->setStatus(DeviceOnline);
    // Running: the tile reported itself online.
    device->setIsOffline(false);
    sate->setOnoff(true);
    sate->DealEvent();
    sate->reportStep(DevicePhoneSate::Step::Shell, DevicePhoneSate::Done);
    sate->DealEvent();
    sate->reportStep(DevicePhoneSate::Step::Scrcpy, DevicePhoneSate::Done);
    sate->DealEvent();
    QCOMPARE(sate->state(), int(DevicePhoneSate::Running));
    device->setOnoff(false);
    // The stop step's signal reaches the device on its thread (here the test's), queued or not.
    sate->DealEvent();
    QVERIFY(waitFor([&] { return sate->step() == DevicePhoneSate::Done; }, 5000));
    QVERIFY(!device->isScrcpyRunning());
    QVERIFY(waitFor([&] { return stopped.count() == 1; }, 5000));
    sate->DealEvent();
    QCOMPARE(sate->state(), int(DevicePhoneSate::Stopped));

    // With nothing running the stop step is done without a tile call.
    sate->DealEvent();
    device->stopAdbShellSlot();
    QTest::qWait(50);
    QCOMPARE(stopped.count(), 1);
}

void TstDevicePhone::deviceThreadWorkLandsOnTileThread()
{
    QThread deviceThread;
    deviceThread.start();
    device->setPhone(tile);
    tile->getCtx()->setInControl(true);
    device->moveToThread(&deviceThread);
    QMetaObject::invokeMethod(device.get(), "ControlChanged", Qt::QueuedConnection, Q_ARG(bool, true));
    QVERIFY(waitFor([&] { return tile->getMaxSize() == 512; }, 5000));
    cBox_main_p_cloud.set(3);
    QMetaObject::invokeMethod(device.get(), "intChanged", Qt::QueuedConnection, Q_ARG(int, 3));
    QVERIFY(waitFor([&] { return tile->getMaxSize() == 1920; }, 5000));

    // The tile's stop, answered on the device thread, reads the row on the GUI thread.
    QSignalSpy removed(device.get(), &DevicePhone::rmPhone);
    QMetaObject::invokeMethod(device.get(), "stopedCloudPhoneSlot", Qt::QueuedConnection);
    QVERIFY(waitFor([&] { return removed.count() == 1; }, 5000));

    // A tile that is gone by the time its call arrives is left alone.
    QMetaObject::invokeMethod(device.get(), "setOnoff", Qt::BlockingQueuedConnection, Q_ARG(bool, true));
    tile.reset();
    device->resetPhone();
    QTest::qWait(50);

    DevicePhone* raw = device.get();
    QMetaObject::invokeMethod(
        raw, [raw] { raw->moveToThread(QCoreApplication::instance()->thread()); },
        Qt::BlockingQueuedConnection);
    deviceThread.quit();
    deviceThread.wait();
}

void TstDevicePhone::rowAndTileScreenshot()
{
    QGraphicsScene scene(0, 0, 480, 420);
    scene.setBackgroundBrush(Qt::white);
    scene.addItem(row.data());
    scene.addItem(tile.get());
    tile->setPos(260, 10);
    device->setPhone(tile);
    // The row-to-tile connections the registry makes and hands to the device.
    device->appendConnection(connect(row.data(), &PListItem::nameChanged, tile.get(), &Phone::pSetName));
    device->appendConnection(connect(row.data(), &PListItem::orderChanged, tile.get(), &Phone::pSetOrder));
    device->appendConnection(connect(row.data(), &PListItem::groupChanged, tile.get(), &Phone::pSetGroup));
    device->setName(QStringLiteral("维护中的手机"));
    device->setOrder(12);
    device->setGroup(QStringLiteral("工作室A"));
    device->setExpireTime(QDateTime::currentSecsSinceEpoch() + 5 * 86400 + 600);
    device->setStatus(DeviceMaintenance);
    QGraphicsView view(&scene);
    view.resize(500, 440);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::qWait(200);
    const QString dir = QDir(before).filePath("devicephone");
    QDir().mkpath(dir);
    QVERIFY(view.grab().save(dir + "/maintenance-row-and-tile.png"));
    QCOMPARE(row->toolTip().left(5), QStringLiteral("[维护中]"));
    QCOMPARE(tile->getName(), QStringLiteral("维护中的手机"));
    QCOMPARE(tile->getGroup(), QStringLiteral("工作室A"));
    QVERIFY(tile->getDevOffline());

    // Once the kept connections are dropped the tile no longer follows the row.
    device->clearConnection();
    device->setName(QStringLiteral("别的名字"));
    QCOMPARE(row->record().name, QStringLiteral("别的名字"));
    QCOMPARE(tile->getName(), QStringLiteral("维护中的手机"));
    scene.removeItem(row.data());
    scene.removeItem(tile.get());
}

// ---- text push

void TstDevicePhone::textPush_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("target");
    QTest::newRow("plain") << "abc"
                           << "/put?type=1&text=abc";
    QTest::newRow("unreserved kept") << "A-z_0.9~"
                                     << "/put?type=1&text=A-z_0.9~";
    QTest::newRow("space plus and amp") << "a b+c&d=e"
                                        << "/put?type=1&text=a%20b%2Bc%26d%3De";
    QTest::newRow("utf-8") << "你好"
                           << "/put?type=1&text=%E4%BD%A0%E5%A5%BD";
    QTest::newRow("reserved") << "/?#%"
                              << "/put?type=1&text=%2F%3F%23%25";
    QTest::newRow("empty") << ""
                           << "/put?type=1&text=";
}

void TstDevicePhone::textPush()
{
    QFETCH(QString, text);
    QFETCH(QString, target);
    HelperStandIn helper("OK");
    device->setHelperPort(helper.port);
    QVERIFY(device->sendStrSlot(text));
    QCOMPARE(helper.received(), QStringList({target}));

    // The queued form reaches the helper as well.
    QVERIFY(device->sendStr(text));
    QVERIFY(waitFor([&] { return helper.received().size() == 2; }, 5000));
    QCOMPARE(helper.received().at(1), target);
}

void TstDevicePhone::textPushFailureIsReported()
{
    HelperStandIn helper("BUSY");
    device->setHelperPort(helper.port);
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression("text push to the helper app failed after 3 tries"));
    QElapsedTimer watch;
    watch.start();
    QVERIFY(!device->sendStrSlot(QStringLiteral("x")));
    QCOMPARE(helper.received().size(), 3);
    QVERIFY(watch.elapsed() >= 2000);
}

void TstDevicePhone::textPushWithoutPortSendsNothing()
{
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("no helper port known"));
    QVERIFY(!device->sendStrSlot(QStringLiteral("x")));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("no helper port known"));
    QVERIFY(!device->sendStr(QStringLiteral("x")));
}

void TstDevicePhone::validIpPort_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("ok") << "192.168.1.10:5555" << true;
    QTest::newRow("edges") << "0.0.0.0:0" << true;
    QTest::newRow("max") << "255.255.255.255:65535" << true;
    QTest::newRow("octet 256") << "256.1.1.1:1" << false;
    QTest::newRow("port 65536") << "1.1.1.1:65536" << false;
    QTest::newRow("three octets") << "1.1.1:1" << false;
    QTest::newRow("two colons") << "1.1.1.1:1:2" << false;
    QTest::newRow("no port") << "1.1.1.1" << false;
    QTest::newRow("sign") << "1.1.1.+1:1" << false;
    QTest::newRow("empty octet") << "1..1.1:1" << false;
    QTest::newRow("letters") << "a.b.c.d:1" << false;
}

void TstDevicePhone::validIpPort()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(DevicePhone::isValidIpPort(text), valid);
}

void TstDevicePhone::localPorts()
{
    const int first = DevicePhone::pickLocalPort();
    QVERIFY(first >= 5000 && first <= 60000);
    const int second = DevicePhone::pickLocalPort();
    QVERIFY(second == first + 1 || (first == 60000 && second == 5000));
    // A port taken by someone else is passed over.
    QUdpSocket blocker;
    QVERIFY(blocker.bind(QHostAddress::LocalHost, quint16(second + 1 > 60000 ? 5000 : second + 1)));
    QUdpSocket socket;
    const int bound = DevicePhone::pickLocalPort(socket);
    QCOMPARE(socket.state(), QAbstractSocket::BoundState);
    QCOMPARE(int(socket.localPort()), bound);
    QVERIFY(bound != int(blocker.localPort()));
}

QTEST_MAIN(TstDevicePhone)
#include "tst_devicephone.moc"
