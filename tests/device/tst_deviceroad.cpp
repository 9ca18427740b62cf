// The road of one cloud phone against simcloud, on the real registry, poll
// and device thread: the poll makes rows, a checked row fetches the connect
// information and starts a live tile, the screen cast is reported, a lost
// stream is reported and restarted only on "可以重连", unchecking removes
// the tile, and a device gone from the service's list loses its row.
#include "device/DevicePhone.h"
#include "device/poll/MakeDevPhone.h"
#include "device/poll/ScanThread.h"
#include "device/records/PItemData.h"
#include "device/registry/DeviceManager.h"
#include "foundation/SessionGlobals.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/list/PListView.h"
#include "phoneview/stream/SWPhone.h"
#include "phoneview/tile/Phone.h"
#include "phoneview/tile/SharedControlPool.h"
#include "simcloud/client/SimCloud.h"
#include "simcloud/client/WaitFor.h"
#include "tests/support/DeviceRoad.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QJsonObject>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <memory>

using Device::DeviceManager;

namespace {

const QString connectInfoPath = QStringLiteral("/api/pulvane/getPhoneConnectInfo");
const QString screenCastPath = QStringLiteral("/api/user/DeviceScreenCast");

} // namespace

class TestDeviceRoad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void rowsFromThePoll();
    void wholeRoad();
    void reconnectOnlyWhenAllowed_data();
    void reconnectOnlyWhenAllowed();
    void recheckWhileTileLeaves_data();
    void recheckWhileTileLeaves();
    void uncheckedDuringConnectInfo();
    void maintenanceRowMakesNoTile();
    void missingTokenThenNewToken();
    void failedConnectInfoThenNewToken();
    void vanishedLiveDevice();
    void groupsCountsAndBatchFlag();

private:
    QSharedPointer<DevicePhone> device(const QString& id) const;
    QSharedPointer<PListItem> row(const QString& id) const;
    bool rowShown(const QString& id) const;
    bool setChecked(const QString& id, bool checked);
    // Checks the row and waits for the tile to draw frames of its phone.
    std::shared_ptr<Phone> startLive(const QString& id);
    void stopAndWaitGone(const QString& id);
    QJsonObject phone(const QString& id) const;
    bool changeDevice(const QJsonObject& change) const;
    int requestCount(const QString& path) const { return sim.requests(path).size(); }

    QString startDir;
    QTemporaryDir dir;
    SimCloud sim;
    QThread deviceThread;
    std::unique_ptr<QWidget> window;
    PListView* list = nullptr;
    PhonePanel* panel = nullptr;
};

void TestDeviceRoad::initTestCase()
{
    startDir = QDir::currentPath();
    QVERIFY(dir.isValid());
    QDir::setCurrent(dir.path());
    QVERIFY(sim.start());
    sessionToken.set(QStringLiteral("tok-demo-fixture"));
    UserInfo user;
    // Carries characters that must be percent-encoded in the query.
    user.UUID = QStringLiteral("9f1c 2d3e+&=");
    userInfo.set(user);
    QSettings groups(QStringLiteral("set_cloud.ini"), QSettings::IniFormat);
    groups.beginWriteArray(QStringLiteral("groups"));
    groups.setArrayIndex(0);
    groups.setValue(QStringLiteral("id"), 102);
    groups.setValue(QStringLiteral("name"), QStringLiteral("测试组"));
    groups.endArray();
    groups.sync();

    window = makeRoadWindow(list, panel, {1280, 760});
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    // What the main window's start-up wires.
    DeviceManager* registry = joinDeviceRoad(list, panel, deviceThread);
    QVERIFY(registry);
    ScanThread* poll = ScanThread::instance();
    connect(poll, &ScanThread::findOldDevice, registry, &DeviceManager::findOldDevice, Qt::QueuedConnection);
    poll->startOnce();
}

void TestDeviceRoad::cleanupTestCase()
{
    ScanThread::instance()->stop();
    ScanThread::instance()->wait();
    QThreadPool::globalInstance()->waitForDone();
    window.reset();
    sharedControlPool()->waitForDone();
    deviceThread.quit();
    deviceThread.wait();
}

void TestDeviceRoad::init()
{
    sim.clearCanned();
}

QSharedPointer<DevicePhone> TestDeviceRoad::device(const QString& id) const
{
    QSharedPointer<DevicePhone> found;
    DeviceManager::instance()->getDeviceById(id, found);
    return found;
}

QSharedPointer<PListItem> TestDeviceRoad::row(const QString& id) const
{
    const QSharedPointer<DevicePhone> d = device(id);
    return d ? d->getListItem() : QSharedPointer<PListItem>();
}

bool TestDeviceRoad::rowShown(const QString& id) const
{
    for (QGraphicsItem* item : static_cast<QGraphicsView*>(list)->scene()->items())
        if (auto* r = dynamic_cast<PListItem*>(item); r && r->id() == id)
            return true;
    return false;
}

bool TestDeviceRoad::setChecked(const QString& id, bool checked)
{
    const QSharedPointer<PListItem> r = row(id);
    if (!r)
        return false;
    r->pSetChecked(checked);
    return r->isChecked() == checked;
}

QJsonObject TestDeviceRoad::phone(const QString& id) const
{
    return sim.get(QStringLiteral("/sim/phones/%1").arg(id)).object();
}

bool TestDeviceRoad::changeDevice(const QJsonObject& change) const
{
    return sim.post(QStringLiteral("/sim/devices"), QJsonDocument(change)).object().value("ok").toBool();
}

std::shared_ptr<Phone> TestDeviceRoad::startLive(const QString& id)
{
    if (!setChecked(id, true))
        return nullptr;
    if (!waitFor([&] { return panel->hasPhone(id); }, 10000))
        return nullptr;
    std::shared_ptr<Phone> tile = panel->findPhone(id);
    if (!waitFor([&] { return tile->framesDrawn() > 0; }, 20000))
        return nullptr;
    return tile;
}

void TestDeviceRoad::stopAndWaitGone(const QString& id)
{
    QVERIFY(setChecked(id, false));
    QVERIFY(waitFor([&] { return !panel->hasPhone(id); }, 15000));
    QVERIFY(waitFor([&] { return phone(id).value("connected").toInt() == 0; }, 10000));
}

void TestDeviceRoad::rowsFromThePoll()
{
    QVERIFY(waitFor([&] { return DeviceManager::instance()->getDeviceList().size() == 8; }, 10000));
    for (const char* id : {"CP1001", "CP1005", "CP1008"})
        QVERIFY2(rowShown(QString::fromLatin1(id)), id);
    // The first record reaches the row: name, group, usable flag.
    QVERIFY(waitFor(
        [&] { return PItemData::fromVariant(row("CP1005")->data(PItemDataRole)).group == "测试组"; }));
    QCOMPARE(PItemData::fromVariant(row("CP1008")->data(PItemDataRole)).group, QStringLiteral("----"));
    const PItemData first = PItemData::fromVariant(row("CP1001")->data(PItemDataRole));
    QCOMPARE(first.name, QStringLiteral("云手机01"));
    QCOMPARE(first.orderText, QStringLiteral("001"));
    QVERIFY(waitFor([&] { return PItemData::fromVariant(row("CP1001")->data(PItemDataRole)).usable == 1; }));
    QVERIFY(
        waitFor([&] { return PItemData::fromVariant(row("CP1007")->data(PItemDataRole)).statusMark == 1; }));
    QCOMPARE(PItemData::fromVariant(row("CP1007")->data(PItemDataRole)).usable, 0);
}

void TestDeviceRoad::wholeRoad()
{
    const QString id = QStringLiteral("CP1001");
    QVERIFY(waitFor([&] { return bool(row(id)); }, 10000));
    sim.clearRequests();

    // Check: connect information, a live tile, the screen-cast report.
    std::shared_ptr<Phone> tile = startLive(id);
    QVERIFY(tile);
    const QJsonArray infoRequests = sim.requests(connectInfoPath);
    QCOMPARE(infoRequests.size(), 1);
    const QJsonObject info = infoRequests.at(0).toObject();
    QCOMPARE(info.value("method").toString(), QStringLiteral("GET"));
    QCOMPARE(info.value("query").toString(),
             QStringLiteral("serverToken=srv-1001-aaaaaa&uuid=9f1c%202d3e%2B%26%3D"));
    QCOMPARE(info.value("body").toString(), QString());
    const QJsonObject seen = phone(id);
    QCOMPARE(seen.value("logins").toInt(), 1);
    QCOMPARE(seen.value("failedLogins").toInt(), 0);
    QVERIFY(waitFor([&] { return requestCount(screenCastPath) == 1; }));
    QCOMPARE(sim.requests(screenCastPath).at(0).toObject().value("body").toString(),
             QStringLiteral("token=tok-demo-fixture&device_id=CP1001&type=1"));
    QVERIFY(device(id)->isScrcpyRunning());
    QVERIFY(!device(id)->isOffline());

    // A second row beside it, for the screenshot of list and grid.
    std::shared_ptr<Phone> other = startLive(QStringLiteral("CP1002"));
    QVERIFY(other);
    panel->layoutPhones();
    QTest::qWait(500);
    QVERIFY(window->grab().save(startDir + QStringLiteral("/deviceroad.png")));

    // A lost stream is reported and the tile restarts it.
    QPointer<SWPhone> firstStream = tile->swPhone();
    sim.clearRequests();
    QVERIFY(sim.post(QStringLiteral("/sim/phones/%1/control").arg(id),
                     QJsonDocument(QJsonObject{{"action", "drop"}}))
                .object()
                .value("ok")
                .toBool());
    QVERIFY(waitFor([&] { return requestCount(screenCastPath) >= 1; }, 8000));
    QVERIFY(waitFor([&] { return tile->swPhone() && tile->swPhone() != firstStream.data(); }, 8000));
    const quint64 drawn = tile->framesDrawn();
    QVERIFY(waitFor([&] { return tile->framesDrawn() > drawn; }, 15000));

    // Uncheck: the stream stops and the tile leaves the grid.
    stopAndWaitGone(id);
    QVERIFY(!device(id)->isScrcpyRunning());
    tile.reset();
    stopAndWaitGone(QStringLiteral("CP1002"));

    // Gone from the service's list: the row goes with the device.
    QVERIFY(sim.del(QStringLiteral("/sim/devices/%1").arg(id)).object().value("ok").toBool());
    QVERIFY(waitFor([&] { return !DeviceManager::instance()->isDeviceExist(id); }, 10000));
    QVERIFY(!rowShown(id));
}

void TestDeviceRoad::reconnectOnlyWhenAllowed_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("restarts");
    QTest::newRow("allowed") << "可以重连" << true;
    QTest::newRow("refused") << "暂不可重连" << false;
}

void TestDeviceRoad::reconnectOnlyWhenAllowed()
{
    QFETCH(QString, answer);
    QFETCH(bool, restarts);
    const QString id = QStringLiteral("CP1003");
    QVERIFY(changeDevice({{"id", id}, {"screenCastAnswer", answer}}));
    std::shared_ptr<Phone> tile = startLive(id);
    QVERIFY(tile);
    QPointer<SWPhone> stream = tile->swPhone();
    sim.clearRequests();
    QVERIFY(sim.post(QStringLiteral("/sim/phones/%1/control").arg(id),
                     QJsonDocument(QJsonObject{{"action", "drop"}}))
                .object()
                .value("ok")
                .toBool());
    // The report comes 1 to 3 s after the loss.
    QVERIFY(waitFor([&] { return requestCount(screenCastPath) >= 1; }, 8000));
    if (restarts) {
        QVERIFY(waitFor([&] { return tile->swPhone() != stream.data(); }, 5000));
    } else {
        QTest::qWait(1500);
        QCOMPARE(tile->swPhone(), stream.data());
    }
    tile.reset();
    stopAndWaitGone(id);
}

void TestDeviceRoad::recheckWhileTileLeaves_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::newRow("at once") << 0;
    QTest::newRow("while the stop runs") << 30;
    QTest::newRow("after the stop") << 400;
}

void TestDeviceRoad::recheckWhileTileLeaves()
{
    QFETCH(int, delayMs);
    const QString id = QStringLiteral("CP1004");
    QVERIFY(startLive(id));
    QVERIFY(setChecked(id, false));
    if (delayMs > 0)
        QTest::qWait(delayMs);
    QVERIFY(setChecked(id, true));
    // Whatever the order of the stop and the new check, the checked row ends with a live tile.
    QVERIFY(waitFor(
        [&] {
            const std::shared_ptr<Phone> tile = panel->findPhone(id);
            return tile && device(id)->isScrcpyRunning() && phone(id).value("connected").toInt() == 1;
        },
        20000));
    QTest::qWait(1500);
    std::shared_ptr<Phone> tile = panel->findPhone(id);
    QVERIFY(tile);
    const quint64 drawn = tile->framesDrawn();
    QVERIFY(waitFor([&] { return tile->framesDrawn() > drawn; }, 10000));
    tile.reset();
    stopAndWaitGone(id);
}

// Unchecked while the connect information is on its way: the late answer
// starts no stream, and the tile still leaves the grid.
void TestDeviceRoad::uncheckedDuringConnectInfo()
{
    const QString id = QStringLiteral("CP1002");
    sim.clearRequests();
    sim.setDelay(connectInfoPath, 1500);
    QVERIFY(setChecked(id, true));
    QVERIFY(waitFor([&] { return requestCount(connectInfoPath) == 1; }, 10000));
    QVERIFY(panel->hasPhone(id));
    QVERIFY(setChecked(id, false));
    QVERIFY(waitFor([&] { return !panel->hasPhone(id); }, 10000));
    QTest::qWait(2000);
    QCOMPARE(phone(id).value("connected").toInt(), 0);
    QVERIFY(!device(id)->isScrcpyRunning());
    QVERIFY(!panel->hasPhone(id));
    sim.clearCanned();
}

void TestDeviceRoad::maintenanceRowMakesNoTile()
{
    const QString id = QStringLiteral("CP1007");
    QVERIFY(row(id));
    QVERIFY(!setChecked(id, true));
    DeviceManager::instance()->pChanged(true, id);
    QTest::qWait(300);
    QVERIFY(!panel->hasPhone(id));
}

void TestDeviceRoad::missingTokenThenNewToken()
{
    const QString id = QStringLiteral("CP1005");
    QVERIFY(changeDevice({{"id", id}, {"serverToken", ""}}));
    QVERIFY(waitFor([&] { return device(id)->getLastInfo().serverToken.isEmpty(); }, 5000));
    sim.clearRequests();
    QVERIFY(setChecked(id, true));
    QVERIFY(waitFor([&] { return panel->hasPhone(id); }));
    QTest::qWait(1000);
    QCOMPARE(requestCount(connectInfoPath), 0);
    QVERIFY(!device(id)->isScrcpyRunning());

    QVERIFY(changeDevice({{"id", id}, {"serverToken", "srv-1005-renewed"}}));
    QVERIFY(waitFor([&] { return device(id)->isScrcpyRunning(); }, 10000));
    QCOMPARE(sim.requests(connectInfoPath).last().toObject().value("query").toString().section('&', 0, 0),
             QStringLiteral("serverToken=srv-1005-renewed"));
    stopAndWaitGone(id);
}

void TestDeviceRoad::failedConnectInfoThenNewToken()
{
    const QString id = QStringLiteral("CP1006");
    sim.setCanned(connectInfoPath, 500, "busy");
    sim.clearRequests();
    QVERIFY(setChecked(id, true));
    // Three tries a second apart, then the device holds back instead of asking again at once.
    QVERIFY(waitFor([&] { return requestCount(connectInfoPath) == 3; }, 10000));
    QTest::qWait(2500);
    QCOMPARE(requestCount(connectInfoPath), 3);
    QVERIFY(!device(id)->isScrcpyRunning());

    // A new server token is a new chance.
    sim.clearCanned();
    QVERIFY(changeDevice({{"id", id}, {"serverToken", "srv-1006-renewed"}}));
    QVERIFY(waitFor([&] { return device(id)->isScrcpyRunning(); }, 15000));
    QVERIFY(waitFor([&] { return panel->findPhone(id) && panel->findPhone(id)->framesDrawn() > 0; }, 15000));
    stopAndWaitGone(id);
}

// A device with a live tile leaves the service's list: its stream stops
// before it is dropped, and the device object ends on the device thread.
void TestDeviceRoad::vanishedLiveDevice()
{
    const QString id = QStringLiteral("CP1008");
    std::shared_ptr<Phone> tile = startLive(id);
    QVERIFY(tile);
    QThread* endedOn = nullptr;
    connect(
        device(id).data(), &QObject::destroyed, this, [&endedOn] { endedOn = QThread::currentThread(); },
        Qt::DirectConnection);
    QVERIFY(sim.del(QStringLiteral("/sim/devices/%1").arg(id)).object().value("ok").toBool());
    QVERIFY(waitFor([&] { return !DeviceManager::instance()->isDeviceExist(id); }, 10000));
    QVERIFY(!panel->hasPhone(id));
    QVERIFY(!rowShown(id));
    QVERIFY(!tile->swPhone());
    QVERIFY(waitFor([&] { return phone(id).value("connected").toInt() == 0; }, 10000));
    tile.reset();
    QVERIFY(waitFor([&] { return endedOn != nullptr; }, 10000));
    QCOMPARE(endedOn, &deviceThread);
}

void TestDeviceRoad::groupsCountsAndBatchFlag()
{
    DeviceManager* registry = DeviceManager::instance();
    QSignalSpy counts(registry, &DeviceManager::updateDevNums);
    QSignalSpy groupsChanged(registry, &DeviceManager::groupNumChanged);
    QSignalSpy all(registry, &DeviceManager::selectedAll);

    const int total = registry->getDeviceList().size();
    registry->refreshDevNums();
    QCOMPARE(counts.last(), (QList<QVariant>{total, 0, 0}));

    registry->updateGroup(QStringLiteral("测试组"), QStringLiteral("新组"));
    QCOMPARE(groupsChanged.size(), 1);
    QStringList inNew;
    for (const auto& d : registry->getDeviceList(FilterGroup, QStringLiteral("新组")))
        inNew << d->getId();
    QCOMPARE(inNew, (QStringList{"CP1005", "CP1006"}));
    QCOMPARE(PItemData::fromVariant(row("CP1005")->data(PItemDataRole)).group, QStringLiteral("新组"));

    // Selecting one row of several: counted, but no "all selected".
    row("CP1002")->pSetSelected(true);
    QVERIFY(waitFor([&] { return !counts.isEmpty() && counts.last().at(2).toInt() == 1; }));
    QCOMPARE(all.size(), 0);
    registry->moveGroup(QStringLiteral("A组"), 7);
    QCOMPARE(device("CP1002")->getGroup(), QStringLiteral("A组"));
    QCOMPARE(device("CP1003")->getGroup(), QStringLiteral("----"));
    groupsChanged.clear();
    registry->clearGroup();
    QCOMPARE(groupsChanged.size(), 2);
    QCOMPARE(device("CP1002")->getGroup(), QStringLiteral("----"));
    row("CP1002")->pSetSelected(false);
    QVERIFY(waitFor([&] { return !all.isEmpty() && all.last().at(0).toBool() == false; }));

    // While a check-all batch runs, the poll's records are ignored.
    registry->setIsAllStarting(true);
    QVERIFY(changeDevice({{"id", "CP1003"}, {"name", "批量中"}}));
    QTest::qWait(2500);
    QCOMPARE(device("CP1003")->getName(), QStringLiteral("云手机03"));
    registry->setIsAllStarting(false);
    QVERIFY(waitFor([&] { return device("CP1003")->getName() == QStringLiteral("批量中"); }, 5000));
    QCOMPARE(PItemData::fromVariant(row("CP1003")->data(PItemDataRole)).name, QStringLiteral("批量中"));
}

QTEST_MAIN(TestDeviceRoad)
#include "tst_deviceroad.moc"
