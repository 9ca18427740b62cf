// Who receives one input: the registry's one target rule over every input
// kind, both sync options and the row states a target list must tell apart.
#include "device/DevicePhone.h"
#include "device/registry/DeviceManager.h"
#include "foundation/SettingKeys.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/list/PListView.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using Device::Controlled;
using Device::DeviceManager;
using Device::DevicePhone;
using Device::InputKind;
using Device::SyncRows;

Q_DECLARE_METATYPE(Device::InputKind)
Q_DECLARE_METATYPE(Device::Controlled)

namespace {

void writeSyncOptions(bool sameMouse, bool sameKey)
{
    QSettings set(QStringLiteral("set.ini"), QSettings::IniFormat);
    set.setValue(QString::fromLatin1(SettingKeys::same_mouse), sameMouse);
    set.setValue(QString::fromLatin1(SettingKeys::same_key), sameKey);
    set.sync();
}

QStringList idsOf(const QList<QSharedPointer<DevicePhone>>& devices)
{
    QStringList ids;
    for (const QSharedPointer<DevicePhone>& device : devices)
        ids << device->getId();
    return ids;
}

} // namespace

class TestInputTargets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void inputTargets_data();
    void inputTargets();
    void syncRows();
    void switchOrder();
    void cleanupTestCase();

private:
    QSharedPointer<DevicePhone> add(const char* id, int order, bool selected, bool checked, bool online,
                                    DeviceState state = DeviceOnline);

    QString before;
    QTemporaryDir work;
    PListView* list = nullptr;
    DeviceManager* registry = nullptr;
};

QSharedPointer<DevicePhone> TestInputTargets::add(const char* id, int order, bool selected, bool checked,
                                                  bool online, DeviceState state)
{
    const QString name = qstrcmp(id, "E") == 0 ? QStringLiteral("other") : QStringLiteral("phone");
    auto device = QSharedPointer<DevicePhone>::create(QString::fromLatin1(id), DeviceCloud, name);
    device->setOrder(order);
    device->setStatus(state);
    registry->findANewDeviceShared(device);
    device->getListItem()->pSetChecked(checked);
    device->getListItem()->pSetSelected(selected);
    if (online)
        device->setIsOffline(false);
    return device;
}

// Rows, in order number: B (1), the controlled A (2), offline C (3), unchecked
// D (4), E hidden by the list's search (5), unselected F (6), G in
// maintenance, whose row cannot be checked (7). No grid, so no tile and no stream starts.
void TestInputTargets::initTestCase()
{
    before = QDir::currentPath();
    QVERIFY(work.isValid());
    QVERIFY(QDir::setCurrent(work.path()));
    registerDevicePhoneTypes();
    list = new PListView(nullptr);
    DeviceManager::createInstance(list, nullptr);
    registry = DeviceManager::instance();
    QVERIFY(registry);
    add("A", 2, true, true, true);
    add("B", 1, true, true, true);
    add("C", 3, true, true, false);
    add("D", 4, true, false, true);
    add("E", 5, true, true, true);
    add("F", 6, false, true, true);
    add("G", 7, true, true, true, DeviceMaintenance);
    QSharedPointer<DevicePhone> hidden;
    QVERIFY(registry->getDeviceById(QStringLiteral("E"), hidden));
    // The search matches every name but E's.
    list->setSearchText(QStringLiteral("phone"));
    QVERIFY(!hidden->getListItem()->isVisible());
    QSharedPointer<DevicePhone> b;
    QVERIFY(registry->getDeviceById(QStringLiteral("B"), b));
    QVERIFY(b->getListItem()->isVisible());
}

void TestInputTargets::inputTargets_data()
{
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<bool>("sameMouse");
    QTest::addColumn<bool>("sameKey");
    QTest::addColumn<QString>("controlled");
    QTest::addColumn<Controlled>("place");
    QTest::addColumn<QStringList>("expected");

    const QStringList synced{"B", "A"};
    struct Sync {
        const char* name;
        bool mouse;
        bool key;
    };
    for (const Sync& sync : {Sync{"off", false, false}, Sync{"mouse", true, false}, Sync{"key", false, true},
                             Sync{"both", true, true}}) {
        for (InputKind kind : {InputKind::Pointer, InputKind::Keys}) {
            const bool on = kind == InputKind::Pointer ? sync.mouse : sync.key;
            const char* k = kind == InputKind::Pointer ? "pointer" : "keys";
            auto row = [&](const char* what, const QString& controlled, Controlled place,
                           const QStringList& expected) {
                QTest::addRow("%s %s sync %s", k, what, sync.name)
                    << kind << sync.mouse << sync.key << controlled << place << expected;
            };
            // The controlled phone is selected: listed once, first.
            row("first", "A", Controlled::First, on ? QStringList{"A", "B"} : QStringList{"A"});
            // An offline controlled phone still leads; it joins no other list.
            row("first offline", "C", Controlled::First, on ? QStringList{"C", "B", "A"} : QStringList{"C"});
            row("first unknown", "Z", Controlled::First, on ? synced : QStringList{});
            // The paste window keeps the rows' order and its controlled phone only where they put it.
            row("as listed", "A", Controlled::AsListed, on ? synced : QStringList{"A"});
            row("as listed offline", "C", Controlled::AsListed, on ? synced : QStringList{"C"});
            // The view holds its own tile: the others alone.
            row("left out", "A", Controlled::LeftOut, on ? QStringList{"B"} : QStringList{});
        }
    }
}

void TestInputTargets::inputTargets()
{
    QFETCH(InputKind, kind);
    QFETCH(bool, sameMouse);
    QFETCH(bool, sameKey);
    QFETCH(QString, controlled);
    QFETCH(Controlled, place);
    QFETCH(QStringList, expected);
    writeSyncOptions(sameMouse, sameKey);
    QCOMPARE(DeviceManager::syncOn(kind), kind == InputKind::Pointer ? sameMouse : sameKey);
    QCOMPARE(idsOf(registry->inputTargets(controlled, kind, place)), expected);
}

void TestInputTargets::syncRows()
{
    // Every selected, visible row, checked, online or not.
    QCOMPARE(idsOf(registry->syncTargets(SyncRows::AllSelected)), (QStringList{"B", "A", "C", "D", "G"}));
    QCOMPARE(idsOf(registry->syncTargets(SyncRows::CheckedOnline)), (QStringList{"B", "A"}));
    // No grid, no tiles.
    QVERIFY(registry->tilesOf(registry->syncTargets(SyncRows::AllSelected)).empty());
}

void TestInputTargets::switchOrder()
{
    // Usable, checked and online, selected or not, hidden or not; maintenance drops out.
    QCOMPARE(idsOf(registry->switchOrder()), (QStringList{"B", "A", "E", "F"}));
}

void TestInputTargets::cleanupTestCase()
{
    QDir::setCurrent(before);
}

QTEST_MAIN(TestInputTargets)
#include "tst_inputtargets.moc"
