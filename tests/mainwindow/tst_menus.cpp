// The context menus of tiles and list rows against simcloud: which menu a
// right click opens and what it does to the selection, the entries and
// sub-menus in order, the id copy, "取消投屏", the expiry sort and tier
// filter reaching both views, and a restart of casting seen at the phones.
// Menus are answered from a timer while their exec runs. Windows made here
// are never destroyed: the destructor ends the process.
#include "device/DevicePhone.h"
#include "device/registry/DeviceManager.h"
#include "foundation/Options.h"
#include "foundation/SessionGlobals.h"
#include "foundation/SharedConstants.h"
#include "mainwindow/MainWindow.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/list/PListView.h"
#include "phoneview/tile/Phone.h"
#include "simcloud/client/SimCloud.h"
#include "tests/support/ModalWatch.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using DevicePtr = QSharedPointer<Device::DevicePhone>;

// A separator becomes "-", so one list comparison checks the texts, their order and the places of
// the separators together.
QStringList entriesOf(QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

// Looks through the menu's own actions and does not descend into sub-menus, so an entry of a
// sub-menu is found by calling this again on entry(...)->menu(). The text must match exactly; the
// first match wins, and a missing entry gives null.
QAction* entry(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Chooses a top-level entry the way a user's Return key does.
void choose(QMenu* menu, const QString& text)
{
    if (QAction* a = entry(menu, text)) {
        // Return acts on the active action, so that has to be set first. The key press also closes
        // the menu and makes its exec return the chosen action, which a bare trigger() would not
        // do.
        menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Return);
    } else {
        // Without this a missing entry would leave exec running and the test hanging; closed, the
        // test goes on and fails at its own checks.
        menu->close();
    }
}

const QStringList singleRowEntries = {"复制云机编号", "重新开启投屏",   "副屏",       "筛选排序",  "移动分组",
                                      "清除分组",     "修改序号与名称", "上传文件",   "重启手机",  "一键新机",
                                      "恢复出厂设置", "续费云手机",     "升级云手机", "更换云手机"};
// Differs from the single list in three places: "取消投屏" and "批量修改编号" come in and "升级云手机" drops out,
// so 14 entries become 15.
const QStringList multiEntries = {"复制云机编号", "重新开启投屏", "取消投屏",  "副屏",
                                  "筛选排序",     "移动分组",     "清除分组",  "修改序号与名称",
                                  "批量修改编号", "上传文件",     "重启手机",  "一键新机",
                                  "恢复出厂设置", "续费云手机",   "更换云手机"};

} // namespace

// The slots run in declaration order on one window, one registry and one simulated cloud. Casting,
// sorting and filtering therefore carry over from one test to the next unless a test undoes them.
class TestMenus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void entriesInOrder_data();
    void entriesInOrder();
    void selectionRule_data();
    void selectionRule();
    void subMenus();
    void copyIdTakesTheClickedPhone();
    void sortAndFilterInBothViews();
    void stopCastingEntry();
    void restartSeenAtThePhones();
    void unknownTileOpensNothing();

private:
    // The id must be one the registry knows: row() and cast() use the result without a null check.
    DevicePtr device(const QString& id) const
    {
        DevicePtr d;
        registry->getDeviceById(id, d);
        return d;
    }
    QSharedPointer<PListItem> row(const QString& id) const { return device(id)->getListItem(); }
    void select(const QStringList& ids) const
    {
        // Goes over every device and not just the given ids, so whatever was selected before is
        // dropped; an empty list clears the selection.
        for (const DevicePtr& d : registry->getDeviceList(FilterAll))
            d->getListItem()->pSetSelected(ids.contains(d->getId()));
    }
    // The ids come in the registry's order, and selectionRule() compares them as a list, so
    // expected ids have to be written in that order.
    QStringList selectedIds() const
    {
        QStringList ids;
        for (const DevicePtr& d : registry->getDeviceList(FilterSelectedVisible))
            ids << d->getId();
        return ids;
    }
    // Casts the phone and waits for its tile and its login at the phone.
    std::shared_ptr<Phone> cast(const QString& id)
    {
        if (!row(id)->isChecked())
            row(id)->pSetChecked(true);
        // The tile is fetched anew on each poll, so the one returned is the one the device held
        // when the login was seen. Null after 20 seconds tells the caller that casting did not
        // come up.
        std::shared_ptr<Phone> tile;
        const bool came = QTest::qWaitFor(
            [&] {
                tile = device(id)->getPhone();
                return tile && !sim->phoneEvents(id, QStringLiteral("login")).isEmpty();
            },
            20000);
        return came ? tile : nullptr;
    }
    // Opens the menu for the item and runs the step on it; the entries it showed.
    QStringList rightClick(QGraphicsItem* item, bool table, const std::function<void(QMenu*)>& step,
                           const QString& shot = QString())
    {
        QStringList shown;
        // The watch has to exist before the click, because pRightClicked() does not return while
        // the menu is open. The step must close the menu or choose an entry, or the call would
        // never come back. With no menu the returned list stays empty.
        ModalWatch<QMenu> watch([&](QMenu* menu) {
            shown = entriesOf(menu);
            // The picture is taken before the step runs, since the step closes the menu.
            if (!shot.isEmpty()) {
                QTest::qWait(100);
                menu->grab().save(QDir(shotDir).filePath(shot));
            }
            step(menu);
        });
        window->pRightClicked(item, table);
        return shown;
    }

    std::unique_ptr<SimCloud> sim;
    QTemporaryDir workDir;
    QString shotDir;
    MainWindow* window = nullptr;
    Device::DeviceManager* registry = nullptr;
    PListView* list = nullptr;
    PhonePanel* grid = nullptr;
};

void TestMenus::initTestCase()
{
    QVERIFY(workDir.isValid());
    // Remembered before the working directory changes, so the pictures land where the test was
    // started and not in the temporary folder, which is deleted at the end.
    shotDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workDir.path()));
    // Set before the window is made, so data paths that Qt derives from this variable point into
    // the temporary folder from the start.
    qputenv("XDG_DATA_HOME", QDir(workDir.path()).filePath(QStringLiteral(".data")).toUtf8());
    sim = std::make_unique<SimCloud>();
    QVERIFY(sim->start());
    oppositeExeName.set(QString());
    sessionToken.set(QStringLiteral("tok-demo-fixture"));
    window = new MainWindow;
    window->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    registry = Device::DeviceManager::instance();
    QVERIFY(registry);
    // The tests below address CP1001 to CP1008 by id, so they need all eight devices in the
    // registry. If a check in this function fails, QtTest runs none of the test functions.
    QTRY_VERIFY_WITH_TIMEOUT(registry->getDeviceList(FilterAll).size() == 8, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!window->refreshPending(), 30000);
    // Both views are found by object name and belong to the window. The one called table is the
    // tile grid, which is also what the table flag of pRightClicked() stands for.
    list = window->findChild<PListView*>(QStringLiteral("graphicsView_list"));
    grid = window->findChild<PhonePanel*>(QStringLiteral("graphicsView_table"));
    QVERIFY(list && grid);
}

// Runs before every test function and also before every data row, so no selection leaks from one
// row into the next.
void TestMenus::init()
{
    select({});
}

void TestMenus::entriesInOrder_data()
{
    QTest::addColumn<bool>("table");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("shot");
    QStringList singleTile = singleRowEntries;
    // Index 3 is the place after "副屏" and before "筛选排序"; a single tile thus shows 15 entries where
    // a single row shows 14.
    singleTile.insert(3, QStringLiteral("刷新"));
    QTest::newRow("row, one") << false << QStringList{"CP1001"} << singleRowEntries << "menu-single-row.png";
    QTest::newRow("tile, one") << true << QStringList{"CP1001"} << singleTile << "menu-single-tile.png";
    QTest::newRow("row, several") << false << QStringList{"CP1001", "CP1002"} << multiEntries
                                  << "menu-several-row.png";
    QTest::newRow("tile, several") << true << QStringList{"CP1001", "CP1002"} << multiEntries << "";
}

void TestMenus::entriesInOrder()
{
    QFETCH(bool, table);
    QFETCH(QStringList, selected);
    QFETCH(QStringList, entries);
    QFETCH(QString, shot);
    QGraphicsItem* item = row("CP1001").data();
    // Holds the tile for the whole function, because item is only a raw pointer to it.
    std::shared_ptr<Phone> tile;
    // A tile exists only once the phone is cast, while the list row is there without casting.
    if (table) {
        tile = cast(QStringLiteral("CP1001"));
        QVERIFY(tile);
        item = tile.get();
    }
    select(selected);
    const QStringList shown = rightClick(
        item, table, [](QMenu* m) { m->close(); }, shot);
    QCOMPARE(shown, entries);
    if (!shot.isEmpty())
        QVERIFY(QFile::exists(QDir(shotDir).filePath(shot)));
}

// A click outside the selection replaces it with the clicked row; a click inside leaves it as it
// is. The resulting count then picks the menu: with CP1002 to CP1004 selected, clicking CP1006
// leaves one phone and the single menu, clicking CP1003 keeps three and opens the menu for
// several.
void TestMenus::selectionRule_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<bool>("several");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("unselected row, three others selected")
        << QStringList{"CP1002", "CP1003", "CP1004"} << "CP1006" << false << QStringList{"CP1006"};
    QTest::newRow("one of three selected") << QStringList{"CP1002", "CP1003", "CP1004"} << "CP1003" << true
                                           << QStringList{"CP1002", "CP1003", "CP1004"};
    QTest::newRow("the only selected row")
        << QStringList{"CP1004"} << "CP1004" << false << QStringList{"CP1004"};
    QTest::newRow("nothing selected") << QStringList{} << "CP1005" << false << QStringList{"CP1005"};
}

void TestMenus::selectionRule()
{
    QFETCH(QStringList, selected);
    QFETCH(QString, clicked);
    QFETCH(bool, several);
    QFETCH(QStringList, after);
    select(selected);
    // Read while the menu is still open, since the selection has to be right before an entry is
    // chosen.
    QStringList during;
    const QStringList shown = rightClick(row(clicked).data(), false, [&](QMenu* m) {
        QTest::qWait(50);
        during = selectedIds();
        m->close();
    });
    // This entry stands only in the menu for several phones, so its presence tells which of the
    // two was opened.
    QCOMPARE(shown.contains(QStringLiteral("取消投屏")), several);
    QCOMPARE(during, after);
}

void TestMenus::subMenus()
{
    // A user group's entry stands in the group box from index 2 on.
    auto* combo = window->findChild<QComboBox*>(QStringLiteral("comboBox"));
    QVERIFY(combo);
    // Ensures at least two user groups to compare: four entries less the two fixed ones. Signals
    // are blocked so that refilling the box does not set off whatever listens to its index.
    if (combo->count() < 4) {
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->addItems({"全部(8)", "未分组(2)", "工作室A(4)", "测试组(2)"});
    }
    select({"CP1001", "CP1002"});
    // Everything is copied out here and compared after the menu has closed. A failing QCOMPARE
    // inside the lambda would return from the lambda alone, skip the close and leave the menu
    // open.
    QStringList second, sort, groups;
    QList<int> secondData, groupData;
    QList<bool> sortChecked;
    rightClick(row("CP1001").data(), false, [&](QMenu* m) {
        QMenu* s = entry(m, "副屏")->menu();
        second = entriesOf(s);
        for (QAction* a : s->actions())
            if (!a->isSeparator())
                secondData << a->data().toInt();
        QMenu* f = entry(m, "筛选排序")->menu();
        sort = entriesOf(f);
        for (QAction* a : f->actions())
            if (!a->isSeparator())
                sortChecked << (a->isCheckable() && a->isChecked());
        QMenu* g = entry(m, "移动分组")->menu();
        groups = entriesOf(g);
        for (QAction* a : g->actions())
            groupData << a->data().toInt();
        m->close();
    });
    QCOMPARE(second, (QStringList{"打开副屏", "-", "一键排列", "一键堆叠", "一键最小化", "一键恢复显示",
                                  "一键关闭副屏"}));
    // The numbers follow the entries with the separator left out: "打开副屏" carries 0, "一键排列" 1 and
    // "一键关闭副屏" 5.
    QCOMPARE(secondData, (QList<int>{0, 1, 2, 3, 4, 5}));
    QCOMPARE(sort, (QStringList{"按到期时间升序", "按到期时间降序", "-", "仅显示VIP设备", "仅显示GVIP设备",
                                "仅显示KVIP设备"}));
    // No sort and no filter is set yet, so none of the five entries is ticked.
    QCOMPARE(sortChecked, (QList<bool>{false, false, false, false, false}));
    // Each group entry carries its index in the group box. With four entries in the box the
    // sub-menu has two, carrying 2 and 3.
    QCOMPARE(groups.size(), combo->count() - 2);
    for (int i = 0; i < groups.size(); ++i) {
        QCOMPARE(groupData[i], i + 2);
        QCOMPARE(groups[i], window->groupNameAt(i + 2));
    }
}

void TestMenus::copyIdTakesTheClickedPhone()
{
    // A known text goes in first, so an id left on the clipboard earlier cannot make the check
    // pass.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    select({"CP1002", "CP1004", "CP1006"});
    // CP1004 is neither first nor last of the selection, so a copy of the first selected id or of
    // all ids would show. CP1007 below lies outside the selection.
    rightClick(row("CP1004").data(), false, [](QMenu* m) { choose(m, "复制云机编号"); });
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("CP1004"));
    rightClick(row("CP1007").data(), false, [](QMenu* m) { choose(m, "复制云机编号"); });
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("CP1007"));
}

void TestMenus::sortAndFilterInBothViews()
{
    const std::shared_ptr<Phone> one = cast(QStringLiteral("CP1001"));
    const std::shared_ptr<Phone> three = cast(QStringLiteral("CP1003"));
    QVERIFY(one && three);
    // Opens the menu on CP1002 and triggers one entry of the sort sub-menu. The ticks are read
    // before the trigger, so they show what the previous pick left; they are appended, so a caller
    // reusing its list must clear it.
    const auto pick = [&](const QString& text, QList<bool>* checkedBefore = nullptr) {
        rightClick(row("CP1002").data(), false, [&](QMenu* m) {
            QMenu* f = entry(m, "筛选排序")->menu();
            if (checkedBefore)
                for (QAction* a : f->actions())
                    if (!a->isSeparator())
                        *checkedBefore << a->isChecked();
            // The entries act from their own signals while the menu is open.
            entry(f, text)->trigger();
            m->close();
        });
    };
    const auto rowY = [&](const QString& id) { return row(id)->rowPos().y(); };
    // Reading order of the grid: the higher tile comes first, and within the same y the one
    // further left.
    const auto tileBefore = [](const std::shared_ptr<Phone>& a, const std::shared_ptr<Phone>& b) {
        return a->pos().y() < b->pos().y() || (a->pos().y() == b->pos().y() && a->pos().x() < b->pos().x());
    };
    QVERIFY(rowY("CP1001") < rowY("CP1008"));
    QTRY_VERIFY(tileBefore(one, three));

    pick("按到期时间降序");
    QCOMPARE(window->currentSortType(), 2);
    // Positions are polled because the views may move their items after the call returns, while
    // the sort type is expected at once. CP1001 expires before CP1008, so descending order puts it
    // below.
    QTRY_VERIFY(rowY("CP1001") > rowY("CP1008"));
    QTRY_VERIFY(tileBefore(three, one));

    QList<bool> checked;
    pick("按到期时间升序", &checked);
    // Index 1 is "按到期时间降序", ticked by the pick before; the new choice shows in the next menu.
    QCOMPARE(checked, (QList<bool>{false, true, false, false, false}));
    QCOMPARE(window->currentSortType(), 1);
    QTRY_VERIFY(rowY("CP1001") < rowY("CP1008"));
    QTRY_VERIFY(tileBefore(one, three));
    checked.clear();
    // Choosing the checked entry again clears the sort.
    pick("按到期时间升序", &checked);
    QCOMPARE(checked, (QList<bool>{true, false, false, false, false}));
    QCOMPARE(window->currentSortType(), 0);

    pick("仅显示GVIP设备");
    QCOMPARE(window->currentFilterVipType(), 2);
    // CP1003 passes this filter and CP1001 does not, so one phone shows hiding and the other
    // staying, in the list and in the grid.
    QTRY_VERIFY(!row("CP1001")->isVisible());
    QVERIFY(row("CP1003")->isVisible());
    QTRY_VERIFY(!one->isVisible());
    QVERIFY(three->isVisible());
    // Row CP1002 is hidden now; the menu comes from a visible one.
    rightClick(row("CP1003").data(), false, [&](QMenu* m) {
        // Triggering the active filter again switches it off, as with the sort, and the type goes
        // back to 0.
        entry(entry(m, "筛选排序")->menu(), "仅显示GVIP设备")->trigger();
        m->close();
    });
    QCOMPARE(window->currentFilterVipType(), 0);
    QTRY_VERIFY(row("CP1001")->isVisible());
    QTRY_VERIFY(one->isVisible());
    row("CP1001")->pSetChecked(false);
    row("CP1003")->pSetChecked(false);
}

void TestMenus::stopCastingEntry()
{
    QVERIFY(cast(QStringLiteral("CP1005")));
    QVERIFY(cast(QStringLiteral("CP1006")));
    auto* box = window->findChild<QCheckBox*>(QStringLiteral("checkBox"));
    // Ticked beforehand, so that finding it clear after the menu shows that the entry cleared it.
    box->setChecked(true);
    select({"CP1005", "CP1006"});
    rightClick(row("CP1005").data(), false, [](QMenu* m) { choose(m, "取消投屏"); });
    QVERIFY(!box->isChecked());
    QTRY_VERIFY(!row("CP1005")->isChecked());
    QTRY_VERIFY(!row("CP1006")->isChecked());
}

void TestMenus::restartSeenAtThePhones()
{
    QVERIFY(cast(QStringLiteral("CP1001")));
    QVERIFY(cast(QStringLiteral("CP1002")));
    // The restart is meant to cover both cases: two phones that are cast and one that is not.
    QVERIFY(!row("CP1004")->isChecked());
    // Cleared after casting, so the logouts and logins read below belong to the restart.
    for (const QString id : {"CP1001", "CP1002", "CP1004"})
        sim->clearPhoneEvents(id);
    select({"CP1001", "CP1002", "CP1004"});
    rightClick(row("CP1002").data(), false, [](QMenu* m) { choose(m, "重新开启投屏"); });
    // The phone that was not cast is checked at once, with no stop.
    QVERIFY(row("CP1004")->isChecked());
    for (const QString id : {"CP1001", "CP1002"}) {
        QTRY_VERIFY_WITH_TIMEOUT(!sim->phoneEvents(id, QStringLiteral("login")).isEmpty(), 20000);
        const QJsonArray out = sim->phoneEvents(id, QStringLiteral("logout"));
        const QJsonArray in = sim->phoneEvents(id, QStringLiteral("login"));
        QVERIFY2(!out.isEmpty(), qPrintable(id));
        // The first event of each kind is taken, in milliseconds. The limit of 80 leaves 20 ms for
        // the phone noticing the stop late: a stop seen at 15 and a login at 100 give 85, which
        // passes.
        const double stopped = out.first().toObject().value("t").toDouble();
        const double started = in.first().toObject().value("t").toDouble();
        // The phone sees the end a little after the client stopped; the wait is 100 ms from the stop.
        QVERIFY2(started - stopped >= 80,
                 qPrintable(QStringLiteral("%1: %2 ms").arg(id).arg(started - stopped)));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!sim->phoneEvents("CP1004", QStringLiteral("login")).isEmpty(), 20000);
    // Checked after the login has arrived, so a logout sent ahead of it would already have been
    // recorded.
    QVERIFY(sim->phoneEvents("CP1004", QStringLiteral("logout")).isEmpty());

    // The single menu restarts its phone too.
    sim->clearPhoneEvents(QStringLiteral("CP1001"));
    // With nothing selected, the click selects CP1001 alone, and that brings the single menu.
    select({});
    rightClick(row("CP1001").data(), false, [](QMenu* m) { choose(m, "重新开启投屏"); });
    QTRY_VERIFY_WITH_TIMEOUT(!sim->phoneEvents("CP1001", QStringLiteral("login")).isEmpty(), 20000);
    QVERIFY(!sim->phoneEvents("CP1001", QStringLiteral("logout")).isEmpty());
    for (const QString id : {"CP1001", "CP1002", "CP1004"})
        row(id)->pSetChecked(false);
}

void TestMenus::unknownTileOpensNothing()
{
    // Puts a tile into the grid whose id the registry has no device for.
    const std::shared_ptr<Phone> stray =
        grid->addPhone(QStringLiteral("CP9999"), 99, QStringLiteral("无名"), QString(), smallTileRect());
    QVERIFY(stray);
    // Made directly and not through rightClick(), because the count of menus seen is needed. The
    // handler still closes a menu that does appear, so a failure cannot hang the test.
    ModalWatch<QMenu> watch([](QMenu* m) { m->close(); });
    window->pRightClicked(stray.get(), true);
    // Gives a menu that opens late the time to show up before the count is taken.
    QTest::qWait(200);
    QCOMPARE(watch.seen(), 0);
    // The tile is taken out again so that the shared grid is left as it was.
    grid->removePhone(QStringLiteral("CP9999"));
}

// Creates the QApplication and runs the slots. The moc file is included below because the class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
