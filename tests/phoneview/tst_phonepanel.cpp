// The tile grid: where tiles go for a width and scale, what the filters and
// sort orders show, the stream preset each scale asks of the phones, click
// and rubber-band selection, the direct and synced key, mouse and paste
// paths as simcloud's phones record them, the tool buttons, the heartbeat
// and the double-click hand-over.
#include "foundation/GraphicsSetup.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/render/QYUVOpenGLWidget.h"
#include "phoneview/tile/Phone.h"
#include "phoneview/tile/SharedControlPool.h"
#include "simcloud/client/SimCloud.h"
#include "simcloud/client/WaitFor.h"
#include "tests/support/RecordingControlRender.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGraphicsProxyWidget>
#include <QJsonArray>
#include <QJsonObject>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUrl>

#include <memory>

namespace {

// Delivers one mouse event straight to the target and returns once it has been handled, so a test
// can check the outcome on its next line. As Qt expects, "buttons" is the state after the event: a
// release passes NoButton there, while a move during a drag passes NoButton as "button" and
// LeftButton as "buttons".
void sendMouse(QWidget* target, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(target, &event);
}

// One tile of a plain grid, in the order addPhone() and the setters in plainGrid() take the
// values. Instances are written as brace lists, so a new or moved field changes the meaning of the
// table rows in filters() and sortOrders().
struct TileSpec {
    QString id;
    int order;
    QString name;
    QString group;
    qint64 expiry;
    int tier;
    int status;
};

// A grid of tiles without streams, laid out at once.
std::unique_ptr<PhonePanel> plainGrid(int width, const QList<TileSpec>& specs)
{
    // The caller owns the grid, which is not shown here. Tests that send input or scroll call
    // show() and wait for exposure themselves. mainRender is left unset, which setUp() relies on.
    auto grid = std::make_unique<PhonePanel>();
    grid->resize(width, 700);
    for (const TileSpec& s : specs) {
        std::shared_ptr<Phone> tile = grid->addPhone(s.id, s.order, s.name, s.group, QRectF(0, 0, 101, 191));
        tile->setExpireTime(s.expiry);
        tile->setVipType(s.tier);
        tile->setStatus(s.status);
        // Tiles that are not switched on are left out of the layout, as filters() checks with XY9,
        // so without this the grid would come out empty.
        tile->setOnOff(true);
    }
    // Laying out by direct call puts the tiles in place before the function returns; no event loop
    // turn is needed to read positions.
    grid->layoutPhones();
    return grid;
}

// Ids run from T1 with sort orders from 1, so numberedTiles(3) gives T1, T2 and T3 in that order.
// Group is empty, expiry 0, tier 1 and status 0, so neither grouping nor expiry tells these tiles
// apart.
QList<TileSpec> numberedTiles(int count)
{
    QList<TileSpec> specs;
    for (int i = 0; i < count; ++i)
        specs.append({QStringLiteral("T%1").arg(i + 1), i + 1, QStringLiteral("tile %1").arg(i + 1),
                      QString(), 0, 1, 0});
    return specs;
}

// Lists the ids in the order of phones(), which follows the current sort order, so comparing the
// list checks the order as well as the visibility.
QStringList visibleIds(PhonePanel& grid)
{
    QStringList ids;
    for (const auto& tile : grid.phones())
        if (tile->isVisible())
            ids << tile->getId();
    return ids;
}

} // namespace

// The tests fall into two halves. The first builds a throwaway plainGrid() per test or row; the
// second shares one live grid whose four tiles stream from simulated phones. Live tests follow one
// pattern: set the modes, call barrier() and clearEvents(), send input, call barrier() again, then
// read what each phone recorded. Qt Test runs the private slots in the order they are declared.
class TestPhonePanel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Called by Qt Test before each test function and before each row of a data-driven one, so a
    // row starts without the modes and selection of the row before it.
    void init();

    // Tiles without streams.
    void setUp();
    void layout_data();
    void layout();
    void filters_data();
    void filters();
    void sortOrders();
    void lookupsAndRemoval();
    void wheelZoom();
    void clickAndRubberBand_data();
    void clickAndRubberBand();
    void rightClick();
    void autoScroll();

    // Tiles streaming from simcloud's phones.
    void presetsPerScale_data();
    void presetsPerScale();
    void directMouse_data();
    void directMouse();
    void directKeys_data();
    void directKeys();
    void directKeyHeld();
    void paste_data();
    void paste();
    void toolButtons_data();
    void toolButtons();
    void floatingWindow();
    void doubleClickHandsOver();
    void heartbeat();

private:
    // Reads what the simulated phone recorded since its last clear, so the answer depends on when
    // clearEvents() and barrier() ran.
    QJsonArray events(const QString& id, const QString& type) const;
    void clearEvents() const;
    // Input keys the phone received, heartbeats left out.
    QStringList keysAt(const QString& id) const;
    QStringList textsAt(const QString& id) const;
    // Everything queued before it has reached every phone once this key arrives.
    bool barrier();
    QPoint videoCentre(const std::shared_ptr<Phone>& tile) const;
    QPoint frameSpot(const std::shared_ptr<Phone>& tile) const;
    void setClipboard(const QString& text);

    // Declared before the live grid and so destroyed after it: the phones' server outlasts the
    // tiles connected to it.
    SimCloud sim;
    QTemporaryDir workDir;
    // The grid holds a plain pointer to this recorder, so it has to outlive "live". The
    // declaration order ensures that even when cleanupTestCase() did not get to run its resets.
    RecordingControlRender render;
    std::unique_ptr<PhonePanel> live;
    QStringList liveIds{"CP1001", "CP1002", "CP1003", "CP1004"};
    // Shared ownership with the grid, in the order of liveIds: index 0 is CP1001. Tests use index
    // 0 as the direct tile, 1 and 2 as the selected ones, and 3 as the one synced input must not
    // reach.
    QList<std::shared_ptr<Phone>> liveTiles;
    // Last key code used by barrier(). It is raised before use, so the first barrier sends 301,
    // and codes from 300 up are what keysAt() drops.
    int barrierCode = 300;
};

void TestPhonePanel::initTestCase()
{
    // QSignalSpy stores signal arguments as QVariant, so the item pointer carried by pRightClicked
    // has to be a registered metatype before rightClick() can read it back.
    qRegisterMetaType<QGraphicsItem*>();
    QVERIFY(workDir.isValid());
    // Has to come before the first PhonePanel is made, because making one starts a log in the
    // current folder. That way the log lands in the temporary folder, which goes away with
    // workDir.
    QVERIFY(QDir::setCurrent(workDir.path()));
    QVERIFY(sim.start());

    live = std::make_unique<PhonePanel>();
    // Set before any tile is added, so hand-overs from the live grid end in the recorder.
    live->mainRender = &render;
    // Wide and high enough that the four tiles stay in view in presetsPerScale(): at scale 300 a
    // tile is 404 by 764, and 4 x 404 = 1616 fits into 1900.
    live->resize(1900, 1000);
    QVERIFY(QTest::qWaitForWindowExposed(live.get()));
    for (int i = 0; i < liveIds.size(); ++i) {
        const QString& id = liveIds[i];
        std::shared_ptr<Phone> tile = live->addPhone(id, i + 1, QStringLiteral("云手机%1").arg(i + 1),
                                                     QStringLiteral("工作室A"), QRectF(0, 0, 101, 191));
        tile->setOnOff(true);
        liveTiles << tile;
        const QString text = sim.connectText(id);
        // The connect text has to consist of four comma-separated fields; checking it here points
        // to the simulator rather than the tile if the form changes.
        QCOMPARE(text.count(QLatin1Char(',')), 3);
        tile->creatCloudPhone(text);
    }
    live->layoutPhones();
    // A drawn frame shows that connection, decoding and drawing work for this tile. The id is
    // passed as the message so a timeout tells which phone stayed dark.
    for (const auto& tile : liveTiles)
        QVERIFY2(waitFor([&] { return tile->framesDrawn() > 0; }), qPrintable(tile->getId()));
    // The first second ends with the tile's own preset; after it the tiles watch their visibility.
    QTest::qWait(1100);
    // Start-up traffic has reached the phones by the time this returns, so it cannot turn up among
    // the events of the first live test.
    QVERIFY(barrier());
}

// The order matters: first the recorder lets go of its phone, then the test drops its shared
// pointers, then the grid goes. The pool is waited for last, so that jobs started by the teardown
// are done while the simulator and the recorder still exist.
void TestPhonePanel::cleanupTestCase()
{
    render.releaseControlPhone();
    liveTiles.clear();
    live.reset();
    sharedControlPool()->waitForDone();
}

void TestPhonePanel::init()
{
    if (!live)
        return;
    // Switching direct operation off also drops the direct and the floating tile, as
    // floatingWindow() checks, so this resets more than a flag.
    live->setDiectOP(false);
    live->setControlKey(false);
    live->setControlMouse(false);
    live->setKeepSelected(false);
    live->clearSelected();
    for (const auto& tile : liveTiles)
        if (tile->getCtx()->isInControl())
            tile->setInControl(false);
    render.releaseControlPhone();
    // Cleared after the release above, so that a releaseControlPhone recorded here does not count
    // in the coming test.
    render.calls.clear();
}

QJsonArray TestPhonePanel::events(const QString& id, const QString& type) const
{
    return sim.phoneEvents(id, type);
}

// Clears the four live phones. Call barrier() first: input still on its way would otherwise be
// recorded after the clear and counted as the test's own.
void TestPhonePanel::clearEvents() const
{
    for (const QString& id : liveIds)
        sim.clearPhoneEvents(id);
}

// Returns "action/code" strings in order of arrival, for example "1/30" for A pressed and "2/30"
// for A released.
QStringList TestPhonePanel::keysAt(const QString& id) const
{
    QStringList keys;
    for (const QJsonValue& v : events(id, QStringLiteral("key"))) {
        const QJsonObject e = v.toObject();
        const int code = e.value("code").toInt();
        // Code 0 is the heartbeat and codes from 300 are barrier() keys. Both share the key
        // channel with real input and arrive at moments the tests do not control.
        if (code != 0 && code < 300)
            keys << QStringLiteral("%1/%2").arg(e.value("action").toInt()).arg(code);
    }
    return keys;
}

// Texts come back as hex of their bytes, so a trailing zero byte shows: "7" typed is "37", while a
// pasted text ends in "00".
QStringList TestPhonePanel::textsAt(const QString& id) const
{
    QStringList texts;
    for (const QJsonValue& v : events(id, QStringLiteral("text")))
        texts << v.toObject().value("hex").toString();
    return texts;
}

// Works as a marker at the end of each phone's queue. It waits for the pool, sends a key with a
// new code to the four phones, then polls until each has recorded it. Input held back by a timer,
// such as a delayed key release, is not queued yet and is not covered; wait for that first.
// Returns false if a phone does not record the key in time.
bool TestPhonePanel::barrier()
{
    sharedControlPool()->waitForDone();
    // A new code per call keeps the key of an earlier barrier, still in the record, from being
    // taken for this one.
    const int code = ++barrierCode;
    // Sent to all phones before the first wait, so they are waited for together and not one after
    // the other.
    for (const auto& tile : liveTiles)
        tile->msg_key(Phone::KeyDown, code, 0, 0, 0);
    for (const QString& id : liveIds) {
        const bool arrived = waitFor([&] {
            for (const QJsonValue& e : events(id, QStringLiteral("key")))
                if (e.toObject().value("code").toInt() == code)
                    return true;
            return false;
        });
        if (!arrived)
            return false;
    }
    return true;
}

// Goes from item to scene to viewport coordinates, the ones sendMouse() needs. The result holds
// for the current scale and scroll position only, so it is worked out anew in each test.
QPoint TestPhonePanel::videoCentre(const std::shared_ptr<Phone>& tile) const
{
    const QGraphicsProxyWidget* video = tile->videoItem();
    return live->mapFromScene(video->mapToScene(video->boundingRect().center()));
}

// A point 6 px in from the tile's top right corner. A press there makes the tile the floating one
// without making it the direct one, which a press on the video would do in direct operation.
QPoint TestPhonePanel::frameSpot(const std::shared_ptr<Phone>& tile) const
{
    // The header, above the video.
    return live->mapFromScene(tile->mapToScene(QPointF(tile->boundingRect().width() - 6, 6)));
}

// Waits until the text reads back, since a clipboard owned by the window system may take a moment
// to change. Pasting sooner could send the previous content.
void TestPhonePanel::setClipboard(const QString& text)
{
    QApplication::clipboard()->setText(text);
    QVERIFY(waitFor([&] { return QApplication::clipboard()->text() == text; }, 2000));
}

// ---- layout, filters, sort

void TestPhonePanel::setUp()
{
    // The grid made in initTestCase limited the pool and started the library's log in the working folder.
    QCOMPARE(sharedControlPool()->maxThreadCount(), 5);
    QVERIFY(QFileInfo(QDir::current().filePath(QStringLiteral("swlog"))).isDir());
    QCOMPARE(live->mainRender, static_cast<ControlRender*>(&render));
    for (const auto& tile : liveTiles)
        QCOMPARE(tile->getCtx()->isInControl(), false);

    // A double click with no control window to take the phone leaves the tile alone.
    std::unique_ptr<PhonePanel> grid = plainGrid(510, numberedTiles(1));
    const std::shared_ptr<Phone> tile = grid->findPhone("T1");
    tile->creatCloudPhone(SimClient::closedConnectText());
    // Moves the online time one second back, so the phone counts as online and the hand-over is
    // not turned down merely for being offline.
    tile->getCtx()->onlineSince = PhoneCtx::tickCount() - 1000;
    QSignalSpy inControl(tile.get(), &Phone::InControlChanged);
    tile->handOver();
    QVERIFY(!tile->isInControl());
    QCOMPARE(inControl.count(), 0);
    // Ends the connection attempt before the grid and its tile go out of scope.
    tile->stopCloudPhone();
}

// The expected values agree with columns = (width - 10) / (tile width + 2), at least 1, and the
// rest shared by the gaps. For 510 that is 500 / 103 = 4 columns; 500 - 412 = 88 over 3 gaps gives
// 29, so the second tile is at 101 + 29 = 130. For 1040 it is 1030 / 103 = 10 with nothing left
// over. Rows are the tile height plus 10 apart: 191 + 10 = 201.
void TestPhonePanel::layout_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("horizon");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QPointF>("second");  // where the second tile goes
    QTest::addColumn<QPointF>("nextRow"); // where the first tile of the second row goes
    QTest::addColumn<QSizeF>("tileSize");
    QTest::newRow("510 wide: 4 columns, 29 apart")
        << 510 << 0 << false << 4 << QPointF(130, 0) << QPointF(0, 201) << QSizeF(101, 191);
    QTest::newRow("exact fit: no spacing")
        << 1040 << 0 << false << 10 << QPointF(101, 0) << QPointF(0, 201) << QSizeF(101, 191);
    // With a single column the second tile is also the first of the second row, so both expected
    // positions are the same. The two rows after this one keep one column where not even one tile
    // fits.
    QTest::newRow("room for one") << 150 << 0 << false << 1 << QPointF(0, 201) << QPointF(0, 201)
                                  << QSizeF(101, 191);
    QTest::newRow("narrower than a tile")
        << 60 << 0 << false << 1 << QPointF(0, 201) << QPointF(0, 201) << QSizeF(101, 191);
    QTest::newRow("narrower than the margin")
        << 4 << 0 << false << 1 << QPointF(0, 201) << QPointF(0, 201) << QSizeF(101, 191);
    // A scale of 100 adds 100 percent: 101 x 191 becomes 202 x 382. The row distance grows by the
    // tile only, 382 + 10 = 392.
    QTest::newRow("scale 100") << 1000 << 100 << false << 4 << QPointF(260, 0) << QPointF(0, 392)
                               << QSizeF(202, 382);
    // Landscape is not the portrait size turned round, as the frame keeps its shape while the
    // video turns: 191 - 18 = 173 wide and 101 + 18 = 119 high.
    QTest::newRow("landscape tiles") << 510 << 0 << true << 2 << QPointF(323, 0) << QPointF(0, 129)
                                     << QSizeF(173, 119);
}

void TestPhonePanel::layout()
{
    QFETCH(int, width);
    QFETCH(int, scale);
    QFETCH(bool, horizon);
    QFETCH(int, columns);
    QFETCH(QPointF, second);
    QFETCH(QPointF, nextRow);
    QFETCH(QSizeF, tileSize);
    std::unique_ptr<PhonePanel> grid = plainGrid(width, numberedTiles(12));
    // The expected positions hold for this exact width, so a widget that took another size is
    // reported here instead of as a wrong position.
    QCOMPARE(grid->width(), width);
    QSignalSpy horizonSpy(grid.get(), &PhonePanel::horizonChanged);
    grid->setTileScale(scale);
    grid->setHorizon(horizon);
    // A new grid is upright, so setting false changes nothing and must not signal.
    QCOMPARE(horizonSpy.count(), horizon ? 1 : 0);
    // A direct call, so the scale and orientation set above are in the positions without waiting
    // for a later layout.
    grid->layoutPhones();
    QCOMPARE(grid->columnCount(), columns);
    const QList<std::shared_ptr<Phone>> tiles = grid->phones();
    QCOMPARE(tiles[0]->pos(), QPointF(0, 0));
    QCOMPARE(tiles[1]->pos(), second);
    // Index "columns" is the first tile past a full row; the 12 tiles are enough for that in each
    // row of the table, the widest having 10 columns.
    QCOMPARE(tiles[columns]->pos(), nextRow);
    QCOMPARE(tiles[0]->boundingRect().size(), tileSize);
    for (const auto& tile : tiles)
        QVERIFY(tile->isVisible());
}

// Tier 0, status 0 and the empty strings mean "no filter". The tiles the rows refer to are made in
// filters(). XY9 and XY8 appear in no expected list although some rows match them: XY9 is in G1,
// and XY8 has status 1.
void TestPhonePanel::filters_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("tier");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("onlySelected");
    QTest::addColumn<QStringList>("shown");
    const QStringList all{"CP1001", "CP1002", "CP1003", "CP1004"};
    QTest::newRow("no filter") << "" << 0 << 0 << "" << false << all;
    QTest::newRow("one group") << "G1" << 0 << 0 << "" << false << QStringList{"CP1001"};
    // Groups are joined by semicolons and a tile passes if it is in one of them; noGroup stands
    // for tiles without a group.
    QTest::newRow("a group and noGroup")
        << "G1;noGroup" << 0 << 0 << "" << false << QStringList{"CP1001", "CP1003", "CP1004"};
    QTest::newRow("noGroup: empty and ----")
        << "noGroup" << 0 << 0 << "" << false << QStringList{"CP1003", "CP1004"};
    QTest::newRow("group names are exact") << "g1" << 0 << 0 << "" << false << QStringList();
    QTest::newRow("tier 2") << "" << 2 << 0 << "" << false << QStringList{"CP1002", "CP1004"};
    QTest::newRow("status 1") << "" << 0 << 1 << "" << false << QStringList{"CP1002"};
    QTest::newRow("status 2") << "" << 0 << 2 << "" << false << QStringList{"CP1003"};
    // Filters combine: the groups let CP1002, CP1003 and CP1004 through, and tier 2 then drops
    // CP1003.
    QTest::newRow("tier and group") << "G2;noGroup" << 2 << 0 << "" << false
                                    << QStringList{"CP1002", "CP1004"};
    QTest::newRow("search by id") << "" << 0 << 0 << "CP100" << false << all;
    QTest::newRow("search by name") << "" << 0 << 0 << "Alpha" << false << QStringList{"CP1001"};
    QTest::newRow("search is case-sensitive") << "" << 0 << 0 << "alpha" << false << QStringList();
    // Zeta contains "eta" too, but its device is offline, which leaves beta alone.
    QTest::newRow("search inside a name") << "" << 0 << 0 << "eta" << false << QStringList{"CP1002"};
    QTest::newRow("only selected") << "" << 0 << 0 << "" << true << QStringList{"CP1002"};
}

void TestPhonePanel::filters()
{
    QFETCH(QString, group);
    QFETCH(int, tier);
    QFETCH(int, status);
    QFETCH(QString, search);
    QFETCH(bool, onlySelected);
    QFETCH(QStringList, shown);
    std::unique_ptr<PhonePanel> grid = plainGrid(1000, {
                                                           {"CP1001", 1, "Alpha", "G1", 0, 1, 0},
                                                           {"CP1002", 2, "beta", "G2", 0, 2, 1},
                                                           {"CP1003", 3, "Gamma", "", 0, 1, 2},
                                                           {"CP1004", 4, "delta", "----", 0, 2, 0},
                                                           {"XY9", 5, "Omega", "G1", 0, 1, 0},
                                                           {"XY8", 6, "Zeta", "G2", 0, 2, 1},
                                                       });
    // One switched off, one whose device is offline: never shown.
    grid->findPhone("XY9")->setOnOff(false);
    grid->findPhone("XY8")->setDevOffline(true);
    // Only the "only selected" row depends on this; in the others the selection must not change
    // what is shown.
    grid->findPhone("CP1002")->setSelected(true);
    // Made after the layout in plainGrid(), so it holds only signals that follow the filter
    // changes.
    QSignalSpy cover(grid.get(), &PhonePanel::displayCorver);

    grid->setGroupFilter(group);
    grid->setFilterVipType(tier);
    grid->setStatus(status);
    grid->setSearchText(search);
    grid->setOnlySelected(onlySelected);
    grid->layoutPhones();
    QCOMPARE(visibleIds(*grid), shown);
    // The signal carries true when no tile is left to show and false otherwise.
    QCOMPARE(cover.last().at(0).toBool(), shown.isEmpty());
    // The shown ones are packed from the top left.
    if (!shown.isEmpty())
        QCOMPARE(grid->findPhone(shown.first())->pos(), QPointF(0, 0));
    // At 1000 px there are 9 columns, so the second shown tile belongs in the first row. A gap
    // left by a hidden tile would not be caught here, a tile wrapped to x 0 would.
    if (shown.size() > 1)
        QVERIFY(grid->findPhone(shown[1])->pos().x() > 0);
}

void TestPhonePanel::sortOrders()
{
    // Added out of order on purpose of the check: the ids come back by their order number, not by
    // insertion.
    std::unique_ptr<PhonePanel> grid = plainGrid(1000, {
                                                           {"C", 3, "c", "", 100, 1, 0},
                                                           {"A", 1, "a", "", 300, 1, 0},
                                                           {"B", 2, "b", "", 100, 1, 0},
                                                           {"D", 4, "d", "", 200, 1, 0},
                                                       });
    auto order = [&] {
        QStringList ids;
        for (const auto& tile : grid->phones())
            ids << tile->getId();
        return ids;
    };
    QCOMPARE(order(), QStringList({"A", "B", "C", "D"}));
    // 9 columns of 103 take 927 of 990, and the 63 left over 8 gaps give 7, so the second tile is
    // at 101 + 7 = 108.
    QCOMPARE(grid->findPhone("B")->pos(), QPointF(108, 0)); // 9 columns, 7 apart

    // Latest expiry first; B and C expire together and keep their order.
    grid->setSortType(2);
    grid->layoutPhones();
    QCOMPARE(order(), QStringList({"A", "D", "B", "C"}));
    QCOMPARE(grid->findPhone("D")->pos(), QPointF(108, 0));

    // Earliest expiry first. B and C, both at 100, come out as B, C again, so this is not simply
    // the previous list reversed.
    grid->setSortType(1);
    grid->layoutPhones();
    QCOMPARE(order(), QStringList({"B", "C", "D", "A"}));
    QCOMPARE(grid->findPhone("B")->pos(), QPointF(0, 0));

    grid->setSortType(0);
    grid->layoutPhones();
    QCOMPARE(order(), QStringList({"A", "B", "C", "D"}));
}

void TestPhonePanel::lookupsAndRemoval()
{
    std::unique_ptr<PhonePanel> grid = plainGrid(1000, numberedTiles(3));
    QVERIFY(grid->hasPhone("T2"));
    // Ids are compared whole and by case: neither "t2" nor the prefix "T" finds a tile.
    QVERIFY(!grid->hasPhone("t2"));
    QVERIFY(grid->findPhone("T3"));
    QVERIFY(!grid->findPhone("T"));
    // Made before the removals, since the layouts they ask for run later from the event loop,
    // inside the waits below.
    QSignalSpy cover(grid.get(), &PhonePanel::displayCorver);
    grid->removePhone("t1"); // no such id: nothing goes
    QCOMPARE(grid->phones().size(), 3);
    grid->removePhone("T1");
    grid->removePhone("T2", -1, QString());
    QCOMPARE(grid->phones().size(), 1);
    QVERIFY(cover.wait(1000)); // the removal asked for a layout
    QCOMPARE(cover.last().at(0).toBool(), false);
    // The last tile moves up to the first place once those before it are gone.
    QCOMPARE(grid->findPhone("T3")->pos(), QPointF(0, 0));
    grid->removePhone("T3");
    QVERIFY(cover.wait(1000));
    QCOMPARE(cover.last().at(0).toBool(), true);
}

// Zooming belongs to Ctrl and the wheel only. One notch, an angle delta of 120, scales both axes
// by 1.125.
void TestPhonePanel::wheelZoom()
{
    std::unique_ptr<PhonePanel> grid = plainGrid(1000, numberedTiles(40));
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    auto wheel = [&](Qt::KeyboardModifiers modifiers) {
        const QPoint pos(900, 300); // beside the tiles
        QWheelEvent event(pos, grid->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, 120), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &event);
    };
    wheel(Qt::ControlModifier);
    QCOMPARE(grid->transform().m11(), 1.125);
    QCOMPARE(grid->transform().m22(), 1.125);
    // The factor from the Ctrl notch has to stay as it is. A modifier that zoomed as well would
    // give 1.125 x 1.125, about 1.27.
    for (Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::AltModifier),
          Qt::KeyboardModifiers()}) {
        wheel(modifiers);
        QCOMPARE(grid->transform().m11(), 1.125);
    }
}

// ---- selection

void TestPhonePanel::clickAndRubberBand_data()
{
    // Tiles T1 (x 0..101) and T2 (x 130..231) of a 510 px grid; a gap between them.
    QTest::addColumn<QString>("preselected");
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("cleared");
    const QPoint gap(115, 50);     // between T1 and T2
    const QPoint belowT1(50, 196); // between the two rows
    QTest::newRow("click on a tile selects it") << "" << QPoint(50, 100) << QList<QPoint>{QPoint(59, 100)}
                                                << Qt::KeyboardModifiers() << "T1" << false;
    QTest::newRow("click on a selected tile deselects it")
        << "T1 T2" << QPoint(50, 100) << QList<QPoint>{QPoint(55, 104)} << Qt::KeyboardModifiers() << "T2"
        << false;
    QTest::newRow("click on empty space clears")
        << "T1 T2" << gap << QList<QPoint>{QPoint(124, 50)} << Qt::KeyboardModifiers() << "" << true;
    // The band spans x 115 to 140 and so meets T2, which starts at 130, but not T1, which ends at
    // 101. Without a modifier the band replaces the selection, and no clear signal is sent for
    // that.
    QTest::newRow("a drag of 10 is a rubber band")
        << "T1" << gap << QList<QPoint>{QPoint(125, 50), QPoint(140, 60)} << Qt::KeyboardModifiers() << "T2"
        << false;
    // The band runs from y 196 up to 150 and from x 50 to 150. It meets T1 and T2 and stays above
    // the second row, which starts at 201.
    QTest::newRow("rubber band over two tiles")
        << "" << belowT1 << QList<QPoint>{QPoint(60, 196), QPoint(150, 150)} << Qt::KeyboardModifiers()
        << "T1 T2" << false;
    // T1 was selected and is met, so it goes off; T2 was not and goes on.
    QTest::newRow("Ctrl swaps what the band meets")
        << "T1" << belowT1 << QList<QPoint>{QPoint(60, 196), QPoint(150, 150)}
        << Qt::KeyboardModifiers(Qt::ControlModifier) << "T2" << false;
    QTest::newRow("Shift keeps what was selected")
        << "T1" << gap << QList<QPoint>{QPoint(125, 50), QPoint(140, 60)}
        << Qt::KeyboardModifiers(Qt::ShiftModifier) << "T1 T2" << false;
}

void TestPhonePanel::clickAndRubberBand()
{
    QFETCH(QString, preselected);
    QFETCH(QPoint, press);
    QFETCH(QList<QPoint>, moves);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, selected);
    QFETCH(bool, cleared);
    std::unique_ptr<PhonePanel> grid = plainGrid(510, numberedTiles(8));
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    for (const QString& id : preselected.split(' ', Qt::SkipEmptyParts))
        grid->findPhone(id)->setSelected(true);
    // Made after the preselection, so only the mouse actions count.
    QSignalSpy clearedSpy(grid.get(), &PhonePanel::clearSelectedSig);
    QWidget* viewport = grid->viewport();
    // The scene need not start at the viewport's corner, so each point is mapped at the moment it
    // is used.
    auto at = [&](const QPoint& scenePoint) { return grid->mapFromScene(scenePoint); };
    sendMouse(viewport, QEvent::MouseButtonPress, at(press), Qt::LeftButton, Qt::LeftButton, modifiers);
    for (const QPoint& p : moves)
        sendMouse(viewport, QEvent::MouseMove, at(p), Qt::NoButton, Qt::LeftButton, modifiers);
    sendMouse(viewport, QEvent::MouseButtonRelease, at(moves.last()), Qt::LeftButton, Qt::NoButton,
              modifiers);
    QStringList ids;
    // Selected tiles are expected in grid order, which is what lets the result be compared as one
    // string such as "T1 T2".
    for (const auto& tile : grid->selectedPhones())
        ids << tile->getId();
    QCOMPARE(ids.join(' '), selected);
    QCOMPARE(clearedSpy.count(), cleared ? 1 : 0);
}

// A right click reports the tile under the pointer and leaves the selection alone: T1 is not
// selected by it and T2 stays selected.
void TestPhonePanel::rightClick()
{
    std::unique_ptr<PhonePanel> grid = plainGrid(510, numberedTiles(4));
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    grid->findPhone("T2")->setSelected(true);
    QSignalSpy spy(grid.get(), &PhonePanel::pRightClicked);
    const QPoint onT1 = grid->mapFromScene(QPoint(50, 100));
    sendMouse(grid->viewport(), QEvent::MouseButtonPress, onT1, Qt::RightButton, Qt::RightButton);
    sendMouse(grid->viewport(), QEvent::MouseButtonRelease, onT1, Qt::RightButton, Qt::NoButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<QGraphicsItem*>(),
             static_cast<QGraphicsItem*>(grid->findPhone("T1").get()));
    QCOMPARE(spy.at(0).at(1).toBool(), true);
    QVERIFY(!grid->findPhone("T1")->isSelected());
    QVERIFY(grid->findPhone("T2")->isSelected());
}

void TestPhonePanel::autoScroll()
{
    std::unique_ptr<PhonePanel> grid = plainGrid(510, numberedTiles(40));
    // 40 tiles in 4 columns make 10 rows, 9 x 201 + 191 = 2000 high, so a view of 400 leaves
    // plenty to scroll.
    grid->resize(510, 400);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    QScrollBar* bar = grid->verticalScrollBar();
    QVERIFY(bar->maximum() > 100);
    QSignalSpy counts(grid.get(), &PhonePanel::ViewItemsCountChanged);
    QWidget* viewport = grid->viewport();
    // The press goes to the gap between T1 and T2, so the drag is a rubber band and not a press on
    // a tile.
    const QPoint gap = grid->mapFromScene(QPoint(115, 50));
    sendMouse(viewport, QEvent::MouseButtonPress, gap, Qt::LeftButton, Qt::LeftButton);
    // One move to 20 px below the widget is enough: scrolling goes on by itself while the button
    // stays down, with no further mouse events.
    sendMouse(viewport, QEvent::MouseMove, QPoint(115, grid->height() + 20), Qt::NoButton, Qt::LeftButton);
    QVERIFY(waitFor([&] { return bar->value() >= 20; }, 3000));
    // The visible tiles are reported again while the view scrolls, not just when it stops.
    QVERIFY(counts.count() >= 4);
    sendMouse(viewport, QEvent::MouseButtonRelease, QPoint(115, grid->height() + 20), Qt::LeftButton,
              Qt::NoButton);
    const int stoppedAt = bar->value();
    // Long enough for a scroll step that survived the release to show.
    QTest::qWait(100);
    QCOMPARE(bar->value(), stoppedAt);
}

// ---- streaming tiles

void TestPhonePanel::presetsPerScale_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("level");
    QTest::newRow("90") << 90 << "144x256/512/4";
    QTest::newRow("200") << 200 << "288x512/1024/6";
    QTest::newRow("300") << 300 << "288x512/2048/8";
    QTest::newRow("0") << 0 << "144x256/256/3";
}

void TestPhonePanel::presetsPerScale()
{
    QFETCH(int, scale);
    QFETCH(QString, level);
    QVERIFY(barrier());
    clearEvents();
    live->setTileScale(scale);
    // Made after setTileScale(), as the layout it asks for runs later from the event loop. The
    // wait also makes sure the tiles have their new size before the presets are read.
    QSignalSpy laidOut(live.get(), &PhonePanel::ViewItemsCountChanged);
    QVERIFY(laidOut.wait(2000));
    QVERIFY(barrier());
    for (const QString& id : liveIds) {
        const QStringList seen = sim.videoLevels(id);
        // Only the last level counts, since a phone may be asked for others on the way. The
        // message lists all of them in case of a mismatch.
        QVERIFY2(!seen.isEmpty() && seen.last() == level, qPrintable(id + ": " + seen.join(", ")));
    }
    // The scale is a percentage on top of the base size: 90 gives 101 x 1.9 = 191.9 by 191 x 1.9 =
    // 362.9.
    const QSizeF expected((scale + 100) * 101.0 / 100, (scale + 100) * 191.0 / 100);
    QCOMPARE(liveTiles[0]->boundingRect().size(), expected);
}

void TestPhonePanel::directMouse_data()
{
    QTest::addColumn<bool>("sync");
    QTest::addColumn<QStringList>("reached");
    QTest::newRow("direct tile only") << false << QStringList{"CP1001"};
    QTest::newRow("mouse sync: every selected tile") << true << QStringList{"CP1001", "CP1002", "CP1003"};
}

void TestPhonePanel::directMouse()
{
    QFETCH(bool, sync);
    QFETCH(QStringList, reached);
    QVERIFY(barrier());
    clearEvents();
    live->setDiectOP(true);
    live->setControlMouse(sync);
    // The direct tile itself is not selected, yet it must get the input in both rows; CP1004 is
    // neither direct nor selected and must get none.
    liveTiles[1]->setSelected(true);
    liveTiles[2]->setSelected(true);
    const std::shared_ptr<Phone> tile = liveTiles[0];
    QWidget* viewport = live->viewport();
    const QPoint centre = videoCentre(tile);
    QSignalSpy floating(live.get(), &PhonePanel::selectedChanged);
    sendMouse(viewport, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(live->directPhone() == tile);
    QVERIFY(tile->isDirectControl());
    QCOMPARE(floating.count(), 1);
    // The tool window is placed at the tile's bottom left corner, in viewport coordinates.
    QCOMPARE(floating.at(0).at(0).toPoint(), live->mapFromScene(tile->sceneBoundingRect().bottomLeft()));
    QTest::qWait(30);
    sendMouse(viewport, QEvent::MouseMove, centre + QPoint(0, 20), Qt::NoButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, centre + QPoint(0, 20), Qt::LeftButton, Qt::NoButton);
    QVERIFY(barrier());
    // No selection work was done for a press the tile took.
    QVERIFY(!tile->isSelected());
    for (const QString& id : liveIds) {
        QStringList actions;
        // Stays -1 if no press arrives, which then fails the position check.
        double downX = -1;
        for (const QJsonValue& v : events(id, QStringLiteral("touch"))) {
            const QJsonObject o = v.toObject();
            actions << QString::number(o.value("action").toInt());
            // The place is compared as a share of the sender's reference width, so it does not
            // depend on tile or phone size. The press was at the centre, hence about 0.5; the
            // margin of 0.05 allows for rounding to whole pixels.
            if (o.value("action").toInt() == 0)
                downX = o.value("x").toDouble() / o.value("refWidth").toDouble();
        }
        if (reached.contains(id)) {
            // Press, move, release, in that order and without repeats.
            QCOMPARE(actions, QStringList({"0", "2", "1"}));
            QVERIFY2(qAbs(downX - 0.5) < 0.05, qPrintable(QString::number(downX)));
        } else {
            QCOMPARE(actions, QStringList());
        }
    }

    // A press beside the tiles ends direct control.
    floating.clear();
    sendMouse(viewport, QEvent::MouseButtonPress, QPoint(live->width() - 30, live->height() - 30),
              Qt::LeftButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, QPoint(live->width() - 30, live->height() - 30),
              Qt::LeftButton, Qt::NoButton);
    QVERIFY(!live->directPhone());
    QVERIFY(!tile->isDirectControl());
    QCOMPARE(floating.count(), 1);
    // (-1, -1) is the signal's way to say that the tool window has no place and should go away.
    QCOMPARE(floating.at(0).at(0).toPoint(), QPoint(-1, -1));
}

// Keys with a Linux code go out as press (1) and release (2); the others go out once as text. An
// empty "keys" list therefore also demands that no key code was sent beside the text.
void TestPhonePanel::directKeys_data()
{
    QTest::addColumn<bool>("sync");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("keys");  // action/code at each reached phone
    QTest::addColumn<QStringList>("texts"); // hex of the text at each reached phone
    QTest::addColumn<QStringList>("reached");
    const QStringList direct{"CP1001"};
    const QStringList synced{"CP1001", "CP1002", "CP1003"};
    QTest::newRow("letter: its Linux code")
        << false << int(Qt::Key_A) << "a" << QStringList{"1/30", "2/30"} << QStringList() << direct;
    QTest::newRow("letter, synced") << true << int(Qt::Key_A) << "a" << QStringList{"1/30", "2/30"}
                                    << QStringList() << synced;
    QTest::newRow("return") << false << int(Qt::Key_Return) << "\r" << QStringList{"1/28", "2/28"}
                            << QStringList() << direct;
    QTest::newRow("backspace, synced")
        << true << int(Qt::Key_Backspace) << "" << QStringList{"1/14", "2/14"} << QStringList() << synced;
    QTest::newRow("left arrow") << false << int(Qt::Key_Left) << "" << QStringList{"1/105", "2/105"}
                                << QStringList() << direct;
    QTest::newRow("digit: its text, once")
        << false << int(Qt::Key_7) << "7" << QStringList() << QStringList{"37"} << direct;
    QTest::newRow("digit, synced") << true << int(Qt::Key_7) << "7" << QStringList() << QStringList{"37"}
                                   << synced;
    QTest::newRow("key without code: its text")
        << true << int(Qt::Key_Comma) << "," << QStringList() << QStringList{"2c"} << synced;
}

void TestPhonePanel::directKeys()
{
    QFETCH(bool, sync);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, reached);
    const std::shared_ptr<Phone> tile = liveTiles[0];
    live->setDiectOP(true);
    live->setControlKey(sync);
    liveTiles[1]->setSelected(true);
    liveTiles[2]->setSelected(true);

    // Without a direct tile, keys are the view's own.
    QVERIFY(barrier());
    clearEvents();
    // Sent after the clear, so a B that leaked to a phone would turn up as an extra key in the
    // comparison at the end.
    QTest::keyClick(live.get(), Qt::Key_B);
    // A click on the video makes the tile direct; keys go to the phones only from then on. Its
    // touches do not disturb the check, which reads keys and texts.
    sendMouse(live->viewport(), QEvent::MouseButtonPress, videoCentre(tile), Qt::LeftButton, Qt::LeftButton);
    sendMouse(live->viewport(), QEvent::MouseButtonRelease, videoCentre(tile), Qt::LeftButton, Qt::NoButton);
    QVERIFY(live->directPhone() == tile);

    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(live.get(), &press);
    QApplication::sendEvent(live.get(), &release);
    QVERIFY(press.isAccepted());
    // A release waits briefly for a repeat's press before it goes out.
    if (!keys.isEmpty())
        QVERIFY(waitFor([&] { return keysAt(reached.first()).size() >= keys.size(); }));
    // Comes after the wait above, because a release still held back is not in any queue and the
    // barrier would overtake it.
    QVERIFY(barrier());
    for (const QString& id : liveIds) {
        const bool expected = reached.contains(id);
        QCOMPARE(keysAt(id), expected ? keys : QStringList());
        QCOMPARE(textsAt(id), expected ? texts : QStringList());
    }
}

// A held key whose repeat Qt did not flag (release/press pairs of one
// timestamp) is one press and one release at the phones.
void TestPhonePanel::directKeyHeld()
{
    const std::shared_ptr<Phone> tile = liveTiles[0];
    live->setDiectOP(true);
    live->setControlKey(true);
    liveTiles[1]->setSelected(true);
    sendMouse(live->viewport(), QEvent::MouseButtonPress, videoCentre(tile), Qt::LeftButton, Qt::LeftButton);
    sendMouse(live->viewport(), QEvent::MouseButtonRelease, videoCentre(tile), Qt::LeftButton, Qt::NoButton);
    QVERIFY(live->directPhone() == tile);
    // The click that made the tile direct is cleared away along with older events.
    QVERIFY(barrier());
    clearEvents();
    const auto send = [this](QEvent::Type type, ulong time) {
        QKeyEvent key(type, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        // The time has to be set by hand, as equal times on a release and the press after it are
        // what mark the pair as a repeat.
        key.setTimestamp(time);
        QApplication::sendEvent(live.get(), &key);
    };
    send(QEvent::KeyPress, 1000);
    // Ten pairs, at 1500, 1533 and so on up to 1797, sent without returning to the event loop in
    // between.
    for (ulong t = 1500; t < 1800; t += 33) {
        send(QEvent::KeyRelease, t);
        send(QEvent::KeyPress, t);
    }
    send(QEvent::KeyRelease, 1900);
    // Waits for the one press and the delayed last release; the barrier after it lets any surplus
    // key arrive too, so the exact comparison would show it.
    QVERIFY(waitFor([&] { return keysAt(QStringLiteral("CP1001")).size() >= 2; }));
    QVERIFY(barrier());
    for (const QString& id : {QStringLiteral("CP1001"), QStringLiteral("CP1002")})
        QCOMPARE(keysAt(id), (QStringList{"1/30", "2/30"}));
}

void TestPhonePanel::paste_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("sync");
    QTest::addColumn<QStringList>("reached");
    const QStringList synced{"CP1001", "CP1002", "CP1003"};
    QTest::newRow("paste key") << "key" << false << QStringList{"CP1001"};
    QTest::newRow("paste key, synced") << "key" << true << synced;
    QTest::newRow("paste button") << "button" << false << QStringList{"CP1001"};
    QTest::newRow("paste button, synced") << "button" << true << synced;
    // Runs through the key path with sync on: an empty clipboard must send nothing at all, not
    // even the terminating zero byte.
    QTest::newRow("empty clipboard") << "empty" << true << QStringList();
}

void TestPhonePanel::paste()
{
    QFETCH(QString, how);
    QFETCH(bool, sync);
    QFETCH(QStringList, reached);
    const std::shared_ptr<Phone> tile = liveTiles[0];
    live->setDiectOP(true);
    live->setControlKey(sync);
    liveTiles[1]->setSelected(true);
    liveTiles[2]->setSelected(true);
    sendMouse(live->viewport(), QEvent::MouseButtonPress, videoCentre(tile), Qt::LeftButton, Qt::LeftButton);
    sendMouse(live->viewport(), QEvent::MouseButtonRelease, videoCentre(tile), Qt::LeftButton, Qt::NoButton);
    QVERIFY(barrier());
    clearEvents();
    // The clipboard is shared with other tests on the display: the text carries this process's id.
    const QString pasted = QStringLiteral("粘贴%1").arg(QCoreApplication::applicationPid());
    setClipboard(how == QLatin1String("empty") ? QString() : pasted);
    QSignalSpy kivPaste(liveTiles[1].get(), &Phone::KIVPaste);
    if (how == QLatin1String("button")) {
        live->buttonClicked(QStringLiteral("Paste"));
    } else {
        // Built by hand with the control character that Ctrl+V carries as its text, which must not
        // be sent as typed text.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        QApplication::sendEvent(live.get(), &press);
        QVERIFY(press.isAccepted());
    }
    QVERIFY(barrier());
    // A pasted text travels as UTF-8 with a zero byte at the end. With process id 42 the hex would
    // be e7b298e8b4b4, then 3432, then 00.
    const QString hex = QString::fromLatin1((pasted.toUtf8() + QByteArray(1, '\0')).toHex());
    for (const QString& id : liveIds) {
        QCOMPARE(textsAt(id), reached.contains(id) ? QStringList{hex} : QStringList());
        QCOMPARE(keysAt(id), QStringList()); // no key codes for the paste key
    }
    // Synced paste reaches the other phones directly; the selected tile must not raise its own
    // paste signal as well.
    QCOMPARE(kivPaste.count(), 0);
}

void TestPhonePanel::toolButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("sync");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("reached");
    const QStringList synced{"CP1001", "CP1002", "CP1003"};
    QTest::newRow("Home") << "Home" << false << 172 << QStringList{"CP1001"};
    QTest::newRow("Return") << "Return" << false << 158 << QStringList{"CP1001"};
    QTest::newRow("Task, synced") << "Task" << true << 139 << synced;
    QTest::newRow("Home, synced") << "Home" << true << 172 << synced;
    // The code 0 is a filler: with no phone in "reached", the expected list is empty and the code
    // is not compared.
    QTest::newRow("Input does nothing") << "Input" << true << 0 << QStringList();
}

void TestPhonePanel::toolButtons()
{
    QFETCH(QString, button);
    QFETCH(bool, sync);
    QFETCH(int, code);
    QFETCH(QStringList, reached);
    const std::shared_ptr<Phone> tile = liveTiles[0];
    live->setDiectOP(true);
    live->setControlKey(sync);
    liveTiles[1]->setSelected(true);
    liveTiles[2]->setSelected(true);
    // A press on the tile's header moves the tool window there without touching the phone.
    sendMouse(live->viewport(), QEvent::MouseButtonPress, frameSpot(tile), Qt::LeftButton, Qt::LeftButton);
    sendMouse(live->viewport(), QEvent::MouseButtonRelease, frameSpot(tile), Qt::LeftButton, Qt::NoButton);
    // The buttons work on the floating tile, so they need no direct one.
    QVERIFY(live->floatingPhone() == tile);
    QVERIFY(!live->directPhone());
    QVERIFY(barrier());
    clearEvents();
    live->buttonClicked(button);
    QVERIFY(barrier());
    // A tool button arrives as a single event with action 3, not as the press and release pair of
    // a typed key.
    for (const QString& id : liveIds)
        QCOMPARE(keysAt(id),
                 reached.contains(id) ? QStringList{QStringLiteral("3/%1").arg(code)} : QStringList());
    QCOMPARE(events(liveIds[0], QStringLiteral("touch")).size(), 0);
}

void TestPhonePanel::floatingWindow()
{
    const std::shared_ptr<Phone> tile = liveTiles[1];
    live->setDiectOP(true);
    QSignalSpy floating(live.get(), &PhonePanel::selectedChanged);
    QSignalSpy adb(live.get(), &PhonePanel::adbshell);
    QSignalSpy install(live.get(), &PhonePanel::installAPK);
    live->buttonClicked(QStringLiteral("Adb")); // no floating tile yet
    QCOMPARE(adb.count(), 0);
    sendMouse(live->viewport(), QEvent::MouseButtonPress, frameSpot(tile), Qt::LeftButton, Qt::LeftButton);
    sendMouse(live->viewport(), QEvent::MouseButtonRelease, frameSpot(tile), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(floating.count(), 1);
    QCOMPARE(floating.at(0).at(0).toPoint(), live->mapFromScene(tile->sceneBoundingRect().bottomLeft()));
    // Pressing the same tile again does not move the window.
    live->updateFloatWindowPos(tile.get());
    QCOMPARE(floating.count(), 1);
    live->buttonClicked(QStringLiteral("Adb"));
    live->buttonClicked(QStringLiteral("Install"));
    QCOMPARE(adb.count(), 1);
    QCOMPARE(adb.at(0).at(0).toString(), tile->getId());
    QCOMPARE(install.at(0).at(0).toString(), tile->getId());

    // The "Control" button hands the floating tile to the main control window.
    live->buttonClicked(QStringLiteral("Control"));
    QCOMPARE(render.count("setControlPhone " + tile->getId()), 1);
    // Undoes the hand-over in the middle of the test, so the rest runs with the tile back in the
    // grid.
    render.releaseControlPhone();
    tile->setInControl(false);

    // A resize re-sends the position at the next layout; switching direct operation off hides it.
    floating.clear();
    // One pixel is enough to ask for a layout, which runs later from the event loop, hence the
    // wait.
    live->resize(live->width() - 1, live->height());
    QVERIFY(floating.wait(2000));
    QCOMPARE(floating.at(0).at(0).toPoint(), live->mapFromScene(tile->sceneBoundingRect().bottomLeft()));
    // Restores the width for the tests that follow. Waiting for this signal too keeps it from
    // arriving after the clear below and spoiling the count.
    live->resize(live->width() + 1, live->height());
    QVERIFY(floating.wait(2000));
    floating.clear();
    live->setDiectOP(false);
    QCOMPARE(floating.count(), 1);
    QCOMPARE(floating.at(0).at(0).toPoint(), QPoint(-1, -1));
    QVERIFY(!live->floatingPhone());
}

void TestPhonePanel::doubleClickHandsOver()
{
    const std::shared_ptr<Phone> tile = liveTiles[2];
    QWidget* viewport = live->viewport();
    const QPoint centre = videoCentre(tile);
    // The sequence Qt delivers for a real double click: the second press comes as
    // MouseButtonDblClick and not as another press.
    auto doubleClick = [&] {
        sendMouse(viewport, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
        sendMouse(viewport, QEvent::MouseButtonDblClick, centre, Qt::LeftButton, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    };

    // In direct operation a double click is two taps on the phone.
    live->setDiectOP(true);
    QVERIFY(barrier());
    clearEvents();
    doubleClick();
    QVERIFY(barrier());
    // Two presses and two releases. The double-click event has to count as a press, or the second
    // tap would have no beginning.
    QCOMPARE(events(tile->getId(), QStringLiteral("touch")).size(), 4);
    QCOMPARE(render.count("setControlPhone"), 0);
    live->setDiectOP(false);

    // Otherwise the phone goes to the main control window, once, and stays selected with keep-selected.
    live->setKeepSelected(true);
    QSignalSpy inControl(tile.get(), &Phone::InControlChanged);
    QSignalSpy selected(tile.get(), &Phone::selectedChanged);
    doubleClick();
    // The plain click that opens the sequence must not hand the phone over already, so exactly one
    // call is expected.
    QCOMPARE(render.count("setControlPhone"), 1);
    QCOMPARE(render.phoneId, tile->getId());
    QCOMPARE(inControl.count(), 1);
    QVERIFY(tile->isInControl());
    QVERIFY(tile->isSelected());
    QVERIFY(!selected.isEmpty());
    QCOMPARE(selected.last().at(0).toBool(), true);
    // Frames come from the stream in their own time, so this polls. It shows that the recorder
    // gets pictures, not just the phone.
    QTRY_VERIFY(render.count("renderImage") > 0);

    // A double click on another tile releases the first phone.
    const QPoint other = videoCentre(liveTiles[3]);
    // The double-click event alone is enough to hand a tile over. This phone stays in control
    // until init() takes it back.
    sendMouse(viewport, QEvent::MouseButtonDblClick, other, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(render.count("releaseControlPhone"), 1);
    QCOMPARE(render.phoneId, liveTiles[3]->getId());
    tile->setInControl(false);
}

void TestPhonePanel::heartbeat()
{
    // One phone switched off for the while: hidden, and no heartbeat for it.
    const std::shared_ptr<Phone> off = liveTiles[3];
    off->setOnOff(false);
    // Jobs already in the pool may still carry a beat for the phone just switched off, so they are
    // let finish before the clear.
    sharedControlPool()->waitForDone();
    clearEvents();
    const auto heartbeats = [&](const QString& id) {
        QList<qint64> times;
        for (const QJsonValue& v : events(id, QStringLiteral("key"))) {
            const QJsonObject o = v.toObject();
            // A heartbeat is a release of key code 0. Its "t" is the time in milliseconds the
            // simulator gave the event; JSON numbers are doubles, hence the conversion.
            if (o.value("action").toInt() == 2 && o.value("code").toInt() == 0)
                times << qint64(o.value("t").toDouble());
        }
        return times;
    };
    // Three beats of every phone that is on; the one switched off has had
    // as long to send one.
    QString shortOf;
    const bool beaten = waitFor(
        [&] {
            for (const QString& id : liveIds) {
                const int beats = heartbeats(id).size();
                if (id != off->getId() && beats < 3) {
                    shortOf = id + QStringLiteral(": %1").arg(beats);
                    return false;
                }
            }
            return true;
        },
        15000);
    QVERIFY2(beaten, qPrintable(shortOf));
    sharedControlPool()->waitForDone();
    QVERIFY(!off->isVisible());
    for (const QString& id : liveIds) {
        const QList<qint64> times = heartbeats(id);
        if (id == off->getId()) {
            QCOMPARE(times.size(), 0);
            continue;
        }
        QVERIFY2(times.size() >= 3, qPrintable(id + QStringLiteral(": %1").arg(times.size())));
        // Gaps are checked between neighbours, so three beats give at least two. The bounds are
        // 400 ms either side of 1500, which leaves room for a busy machine but not for a missed or
        // doubled beat.
        for (int i = 1; i < times.size(); ++i) {
            const qint64 gap = times[i] - times[i - 1];
            QVERIFY2(gap > 1100 && gap < 1900, qPrintable(id + QStringLiteral(": %1 ms").arg(gap)));
        }
    }
    // Back on for whatever runs next; the tile shows only after a later layout, so its visibility
    // is polled.
    off->setOnOff(true);
    QTRY_VERIFY(off->isVisible());
}

int main(int argc, char** argv)
{
    // Has to run before the QApplication is made, which is why the test has its own main() instead
    // of one of Qt Test's macros.
    configureGraphicsBeforeApplication();
    QApplication app(argc, argv);
    // Made after the application, as its members include widgets, and so also destroyed before it.
    TestPhonePanel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_phonepanel.moc"
