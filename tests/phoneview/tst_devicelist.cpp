// The device list: painted rows (columns, colours, remaining time, tooltip,
// two-line names), the click, check-box and rubber-band rules with their
// 10-pixel threshold, auto-scroll, the sort and filter layout, the empty-list
// signal, teardown of rows held by shared pointers, and a screenshot of a
// list of 30 fixture devices.
#include "device/records/DeviceState.h"
#include "device/records/PItemData.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/list/PListView.h"
#include "tests/support/RecordingPaintDevice.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGraphicsEllipseItem>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
const qint64 farFuture = 1893542400; // 2030

// Gives a row that passes every default filter and can be checked: usable, tier 1, not expired,
// and in group "----", which stands for no group. Tests then change only the fields they are
// about. The order becomes padded text, so 7 turns into "007".
PItemData makeRow(const QString& id, int order, const QString& group = QStringLiteral("----"))
{
    PItemData d;
    d.id = id;
    d.orderText = PItemData::formatOrder(order);
    d.name = QStringLiteral("云手机") + id;
    d.group = group;
    d.usable = 1;
    d.expireTime = farFuture;
    d.vipType = 1;
    return d;
}

qint64 nowSecs()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000;
}

// What one paint of a row put in each column.
struct PaintedRow {
    QString order, name, group, time;
    QColor nameColor, timeColor;
    // Counts the different baselines met in the name column, so several text pieces drawn on one
    // line still count as one line.
    int nameLines = 0;
    // Baseline of the first name piece; -1 means that no name was drawn.
    qreal nameBaseline = -1;
    QVector<RecordingPaintEngine::Fill> fills;
};

// Paints a row at (2, 10) with the given item state into the recording device.
PaintedRow paintRow(PListItem& row, QStyle::State state)
{
    RecordingPaintDevice device;
    {
        // The inner block destroys the painter before the recorded fills and texts are read, so
        // painting on the device has ended by then.
        QPainter painter(&device);
        QStyleOptionGraphicsItem option;
        option.state = QStyle::State_Enabled | state;
        option.rect = row.boundingRect().toRect();
        row.paint(&painter, &option, nullptr);
    }
    PaintedRow out;
    out.fills = device.engine.fills;
    qreal lastNameY = -1;
    for (const auto& t : device.engine.texts) {
        const qreal x = t.baseline.x();
        // Columns are told apart by the absolute x of each baseline, which works only for rows
        // whose left edge is at x 2. Text left of x 31 belongs to no column here and is dropped.
        // Pieces are appended in drawing order, so a column drawn in several runs comes out as one
        // string.
        if (x >= 31 && x < 61) {
            out.order += t.text;
        } else if (x >= 61 && x < 162) {
            out.name += t.text;
            out.nameColor = t.pen;
            if (t.baseline.y() != lastNameY)
                ++out.nameLines;
            if (out.nameBaseline < 0)
                out.nameBaseline = t.baseline.y();
            lastNameY = t.baseline.y();
        } else if (x >= 162 && x < 220) {
            out.group += t.text;
        } else if (x >= 220) {
            out.time += t.text;
            out.timeColor = t.pen;
        }
    }
    return out;
}

// Delivers one mouse event directly and synchronously, so its effects can be checked on the next
// line. `button` is the button that caused the event and `buttons` are those still held: a drag
// move passes NoButton and LeftButton, a left release passes LeftButton and NoButton.
void sendMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent e(type, pos, target->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(target, &e);
}

// Ids of the visible rows from top to bottom; fails when they are not stacked 36 apart from y 10.
QStringList visibleStack(const QVector<QSharedPointer<PListItem>>& rows)
{
    QVector<PListItem*> shown;
    for (const auto& r : rows) {
        if (r->isVisible())
            shown.push_back(r.data());
    }
    // The vector is in the order of insertion, so the shown rows are sorted by their y before
    // their places are checked.
    std::sort(shown.begin(), shown.end(),
              [](PListItem* a, PListItem* b) { return a->rowPos().y() < b->rowPos().y(); });
    QStringList ids;
    for (int i = 0; i < shown.size(); ++i) {
        // Row i must sit exactly at (2, 10 + 36 * i), so the third is at y 82. A misplaced row
        // comes back as a one-element list with a message, which then appears in the caller's
        // failed QCOMPARE.
        if (shown[i]->rowPos() != QPointF(2, 10 + 36 * i))
            return {QStringLiteral("misplaced %1 at %2").arg(shown[i]->id()).arg(shown[i]->rowPos().y())};
        ids << shown[i]->id();
    }
    return ids;
}
} // namespace

class TestDeviceList : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void paintStaysInTheRow();

    void rowPositionsBySort_data();
    void rowPositionsBySort();
    void positionsBeforeAndWithoutLayout();
    void groupFilter_data();
    void groupFilter();
    void statusAndTierFilters_data();
    void statusAndTierFilters();
    void search_data();
    void search();
    void settersLayOutOnlyOnChange();
    void emptyListSignal();

    void remainingTime_data();
    void remainingTime();
    void hoverAndSelectionColours();
    void twoLineName();
    void rowSlots();

    void clickSelectsRow();
    void clickInCheckAreaChecks();
    void expiredAndUnusableRowsCannotBeChecked();
    void unusableRowUncheckIsAnnounced();
    void dragThreshold();
    void rightClick();
    void clickOnEmptySpaceClears();
    void rubberBandModifiers_data();
    void rubberBandModifiers();
    void autoScroll();

    void markersAndSize();
    void teardown();
    void screenshotOfThirtyDevices();

private:
    void makeView(int rowsWanted = 0);
    // The result depends on the current scroll position, so a point taken before scrolling no
    // longer hits the same row afterwards.
    QPoint viewPoint(const QPointF& scenePoint) const { return view->mapFromScene(scenePoint); }

    // The directory the test was started in, kept because initTestCase() moves the process into a
    // temporary one.
    QString runDir;
    QTemporaryDir workDir;
    std::unique_ptr<PListView> view;
    // The test's share in the rows, in order of insertion and not of display. The view does not
    // keep rows alive, so a row returned by addItem() that is not stored here or in a local dies.
    QVector<QSharedPointer<PListItem>> rows;
};

void TestDeviceList::initTestCase()
{
    // rightClick() reads a QGraphicsItem* out of a recorded signal. QSignalSpy can store only
    // argument types known to the meta-type system.
    qRegisterMetaType<QGraphicsItem*>();
    runDir = QDir::currentPath();
    QVERIFY(workDir.isValid());
    QVERIFY(QDir::setCurrent(workDir.path()));
}

// Runs after every test function and every data row, so each starts without a view. The rows are
// released while the scene still exists and leave it as they are destroyed.
void TestDeviceList::cleanup()
{
    rows.clear();
    view.reset();
}

// Makes a 300 by 400 view with rows CP1, CP2 and so on, ordered from 1. Their tops are at y 10,
// 46, 82 and further in steps of 36, and the scene points in the mouse tests are worked out from
// these numbers.
void TestDeviceList::makeView(int rowsWanted)
{
    view = std::make_unique<PListView>(QSize(300, 400), nullptr);
    view->setWidth(300);
    view->setHeight(400);
    for (int i = 1; i <= rowsWanted; ++i)
        rows.push_back(view->addItem(makeRow(QStringLiteral("CP%1").arg(i), i)));
}

// The view repaints only a row's bounding rect when it hides or moves: a long time text
// (or a wider fallback font) must not paint beyond it.
void TestDeviceList::paintStaysInTheRow()
{
    makeView();
    // Group, name and time are all far longer than their columns: the time alone has a five-digit
    // count of days.
    PItemData d = makeRow(QStringLiteral("CP1"), 1, QStringLiteral("很长的分组名称"));
    d.name = QStringLiteral("一个很长很长的云手机名称");
    d.expireTime = nowSecs() + 99999LL * 86400 + 3600;
    rows.push_back(view->addItem(d));
    PListItem* row = rows.last().data();
    // toAlignedRect() rounds outwards, so a fractional bounding rectangle is not cut and its edge
    // pixels do not count as outside.
    const QRect bounds = row->boundingRect().toAlignedRect();
    // Leaves a transparent margin of 100 px left and right and 30 px above and below, so that
    // paint beyond the row lands in the image and can be counted.
    QImage image(bounds.size() + QSize(200, 60), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Moves the row's top-left corner to (100, 30) in the image, whatever its place in the scene.
    // The rectangle `inside` is shifted by the same amount.
    painter.translate(-bounds.topLeft() + QPoint(100, 30));
    QStyleOptionGraphicsItem option;
    // Selected and hovered together make the row draw both of its background fills, so these are
    // tested against the bounds along with the texts.
    option.state = QStyle::State_Selected | QStyle::State_MouseOver;
    row->paint(&painter, &option, nullptr);
    painter.end();
    const QRect inside = bounds.translated(-bounds.topLeft() + QPoint(100, 30));
    int outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!inside.contains(x, y) && qAlpha(image.pixel(x, y)) != 0)
                ++outside;
    QCOMPARE(outside, 0);
}

void TestDeviceList::rowPositionsBySort_data()
{
    QTest::addColumn<int>("sortType");
    QTest::addColumn<QStringList>("stack");
    QTest::newRow("0: by order") << 0 << QStringList{"Y", "Z", "X"};
    QTest::newRow("9: by order") << 9 << QStringList{"Y", "Z", "X"};
    QTest::newRow("1: earliest expiry first") << 1 << QStringList{"Z", "Y", "X"};
    // X's expiry lies past 2^32 s with small low bits: the whole time must count.
    QTest::newRow("2: latest expiry first") << 2 << QStringList{"X", "Y", "Z"};
}

void TestDeviceList::rowPositionsBySort()
{
    QFETCH(int, sortType);
    QFETCH(QStringList, stack);
    makeView();
    PItemData x = makeRow("X", 3), y = makeRow("Y", 1), z = makeRow("Z", 2);
    // Cut to 32 bits this time would be 16, less than Z's 32. X would then come first under sort 1
    // and last under sort 2, the reverse of what the data rows expect.
    x.expireTime = (qint64(1) << 32) + 0x10;
    y.expireTime = 0x70000000;
    z.expireTime = 0x20;
    for (const PItemData& d : {x, y, z})
        rows.push_back(view->addItem(d));
    // The rows were added as X, Y, Z, so this shows that adding already sorts by order, before any
    // sort type is set.
    QCOMPARE(visibleStack(rows), (QStringList{"Y", "Z", "X"}));
    view->setSortType(sortType);
    QCOMPARE(visibleStack(rows), stack);
}

void TestDeviceList::positionsBeforeAndWithoutLayout()
{
    makeView(3);
    PItemData noNumber = makeRow("N", 0);
    // Text that is not a number does not break the sort: the row comes before order 1.
    noNumber.orderText = "abc";
    rows.push_back(view->addItem(noNumber));
    QCOMPARE(visibleStack(rows), (QStringList{"N", "CP1", "CP2", "CP3"}));

    // With the layout off a new row gets the next free place by count and not by order. After four
    // rows that is y 4 * 36 + 10 = 154, although its order of 0 would put it near the top. No
    // signal is sent.
    view->setLayoutEnabled(false);
    QSignalSpy cover(view.get(), &PListView::displayCorver);
    auto fifth = view->addItem(makeRow("CP0", 0));
    rows.push_back(fifth);
    QCOMPARE(fifth->boundingRect(), QRectF(2, 4 * 36 + 10, 250, 36));
    // The search text is stored but hides nothing yet. Turning the layout on again applies it in a
    // single pass, which is why one signal follows.
    view->setSearchText("CP2");
    QVERIFY(rows[0]->isVisible());
    QCOMPARE(cover.count(), 0);

    view->setLayoutEnabled(true);
    QCOMPARE(cover.count(), 1);
    QCOMPARE(visibleStack(rows), QStringList{"CP2"});
    // A filtered row keeps its last place.
    QCOMPARE(rows[0]->rowPos(), QPointF(2, 46));
    QCOMPARE(fifth->rowPos(), QPointF(2, 154));

    // A placeholder row has no id, so it keeps its own rectangle.
    view->setSearchText(QString());
    auto placeholder = view->addDefaultItem();
    rows.push_back(placeholder);
    // Five rows came before, so the placeholder is at y 5 * 36 + 10 = 190 and its order text is
    // "005".
    QCOMPARE(placeholder->boundingRect(), QRectF(20, 5 * 36 + 10, 222, 36));
    QCOMPARE(placeholder->record().orderText, QString("005"));
    QCOMPARE(placeholder->record().name, QString("设备名称"));
    QCOMPARE(placeholder->record().usable, 0);
}

void TestDeviceList::groupFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("stack");
    const QStringList all{"CP1", "CP2", "CP3", "CP4", "CP5"};
    QTest::newRow("none") << "" << all;
    // Names are separated by semicolons and a row is shown when its group equals any of them.
    // "noGroup" stands for the rows without a group, whether theirs is stored as "----" or as an
    // empty string.
    QTest::newRow("group and noGroup") << "GroupA;noGroup" << QStringList{"CP1", "CP3", "CP4"};
    QTest::newRow("lower-case group") << "groupa" << QStringList{"CP2"};
    QTest::newRow("case differs") << "GROUPA" << QStringList{};
    QTest::newRow("noGroup alone") << "noGroup" << QStringList{"CP3", "CP4"};
    // The stored mark "----" cannot be used as a filter itself; such rows are reached only through
    // "noGroup".
    QTest::newRow("---- is no group name") << "----" << QStringList{};
    QTest::newRow("two named") << "测试组;GroupA" << QStringList{"CP1", "CP5"};
    // Differs from the empty filter, which shows everything. This one is set but contains no name,
    // so no row can match it.
    QTest::newRow("empty parts only") << ";" << QStringList{};
    QTest::newRow("prefix only") << "Group" << QStringList{};
}

void TestDeviceList::groupFilter()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, stack);
    makeView();
    rows.push_back(view->addItem(makeRow("CP1", 1, "GroupA")));
    rows.push_back(view->addItem(makeRow("CP2", 2, "groupa")));
    rows.push_back(view->addItem(makeRow("CP3", 3, "----")));
    rows.push_back(view->addItem(makeRow("CP4", 4, "")));
    rows.push_back(view->addItem(makeRow("CP5", 5, "测试组")));
    view->setGroupFilter(filter);
    QCOMPARE(visibleStack(rows), stack);
}

void TestDeviceList::statusAndTierFilters_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("tier");
    QTest::addColumn<QStringList>("stack");
    const QStringList all{"CP1", "CP2", "CP3", "CP4"};
    QTest::newRow("all") << 0 << 0 << all;
    QTest::newRow("maintenance") << 1 << 0 << QStringList{"CP2", "CP4"};
    QTest::newRow("expiring") << 2 << 0 << QStringList{"CP3"};
    QTest::newRow("status 3 shows all") << 3 << 0 << all;
    QTest::newRow("tier 2") << 0 << 2 << QStringList{"CP3", "CP4"};
    QTest::newRow("tier 5: none") << 0 << 5 << QStringList{};
    QTest::newRow("maintenance and tier 2") << 1 << 2 << QStringList{"CP4"};
}

void TestDeviceList::statusAndTierFilters()
{
    QFETCH(int, status);
    QFETCH(int, tier);
    QFETCH(QStringList, stack);
    makeView();
    // Read the two arrays by column: CP4 has mark 1 and tier 2, which makes it the only row to
    // pass when both filters are set. CP2 fails on the tier and CP3 on the mark.
    const int marks[] = {0, 1, 2, 1};
    const int tiers[] = {1, 1, 2, 2};
    for (int i = 0; i < 4; ++i) {
        PItemData d = makeRow(QStringLiteral("CP%1").arg(i + 1), i + 1);
        d.statusMark = marks[i];
        d.vipType = tiers[i];
        rows.push_back(view->addItem(d));
    }
    // The two filters are set one after the other and both stay in force, so a row has to pass
    // each of them.
    view->setStatus(status);
    view->setFilterVipType(tier);
    QCOMPARE(visibleStack(rows), stack);
}

void TestDeviceList::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("stack");
    QTest::newRow("id prefix") << "CP" << QStringList{"CP1", "CP2"};
    QTest::newRow("id lower case") << "cp" << QStringList{"cp3"};
    QTest::newRow("name") << "Alpha" << QStringList{"CP1"};
    QTest::newRow("name other case") << "alpha" << QStringList{};
    QTest::newRow("name CJK") << "手机" << QStringList{"CP1"};
    // The text may stand anywhere in the id or the name, not only at the start.
    QTest::newRow("middle of id") << "P2" << QStringList{"CP2"};
}

void TestDeviceList::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, stack);
    makeView();
    PItemData a = makeRow("CP1", 1), b = makeRow("CP2", 2), c = makeRow("cp3", 3);
    // All three names are replaced because makeRow() puts "云手机" into each of them, and the search
    // for "手机" would then find every row.
    a.name = "云手机Alpha";
    b.name = "beta";
    c.name = "Gamma";
    for (const PItemData& d : {a, b, c})
        rows.push_back(view->addItem(d));
    view->setSearchText(text);
    QCOMPARE(visibleStack(rows), stack);
}

void TestDeviceList::settersLayOutOnlyOnChange()
{
    makeView(30);
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QScrollBar* bar = view->verticalScrollBar();
    // setValue() limits its argument to the bar's range, so the positions 200 and 150 used below
    // mean something only if the range reaches past them.
    QVERIFY(bar->maximum() > 200);
    QSignalSpy cover(view.get(), &PListView::displayCorver);

    bar->setValue(200);
    // These four setters get the values already in force. They must return without a layout, so no
    // signal is sent and the list stays where the user scrolled it.
    view->setGroupFilter(QString());
    view->setSearchText(QString());
    view->setSortType(0);
    view->setFilterVipType(0);
    QCOMPARE(cover.count(), 0);
    QCOMPARE(bar->value(), 200);

    // The status setter is the exception: it lays out again even for an unchanged value, though
    // without moving the scroll position.
    view->setStatus(0);
    QCOMPARE(cover.count(), 1);
    QCOMPARE(bar->value(), 200);

    // A real change lays out once and returns the list to its top. The bar is then moved to 150 so
    // that the search text has to show the same.
    view->setGroupFilter("noGroup");
    QCOMPARE(cover.count(), 2);
    QCOMPARE(bar->value(), 0);
    bar->setValue(150);
    view->setSearchText("CP");
    QCOMPARE(cover.count(), 3);
    QCOMPARE(bar->value(), 0);
    view->setSortType(1);
    view->setFilterVipType(1);
    QCOMPARE(cover.count(), 5);
}

void TestDeviceList::emptyListSignal()
{
    makeView();
    QSignalSpy cover(view.get(), &PListView::displayCorver);
    // Laying out a view without rows sends true. The flag tells whether the list holds any rows at
    // all, not whether any are visible.
    view->layoutItems();
    QCOMPARE(cover.takeLast().at(0).toBool(), true);

    rows.push_back(view->addItem(makeRow("CP1", 1)));
    rows.push_back(view->addItem(makeRow("CP2", 2)));
    // takeLast() removes only the newest signal. The one from the first addItem() stays in the
    // spy, so later checks also look at the last entry until the spy is cleared.
    QCOMPARE(cover.takeLast().at(0).toBool(), false);
    // Every row filtered out is still a list with rows.
    view->setSearchText("nothing");
    QCOMPARE(cover.takeLast().at(0).toBool(), false);

    // Ids compare exactly; an unknown id removes nothing and still lays out.
    cover.clear();
    view->removeById("cp1");
    QCOMPARE(cover.count(), 1);
    QCOMPARE(cover.takeLast().at(0).toBool(), false);
    view->removeById("CP1");
    QCOMPARE(cover.takeLast().at(0).toBool(), false);
    // removeById() takes the row out of the scene at once, while the pointer in `rows` keeps the
    // object valid for this very check.
    QVERIFY(!rows[0]->scene());
    view->removeById("CP2");
    QCOMPARE(cover.takeLast().at(0).toBool(), true);
    // Taken out of the scene, not deleted: the rows live on with their holders.
    QCOMPARE(rows[1]->id(), QString("CP2"));
}

void TestDeviceList::remainingTime_data()
{
    QTest::addColumn<qint64>("secondsLeft");
    QTest::addColumn<int>("usable");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("timeColor");
    QTest::addColumn<QColor>("textColor");
    QTest::addColumn<QString>("tooltip");
    const QColor red(Qt::red), black(Qt::black), green("#3EBC53"), light("#DDFFFF"), expired("#BC3D3D");
    // The time left is measured again when the row is painted, a little after the expiry was set.
    // Without the 30 seconds "10天" could already have become 9 days and 23 hours. Staying under a
    // minute keeps the expected minutes unchanged.
    const qint64 day = 86400, hour = 3600, minute = 60, slack = 30;
    // 100 seconds past the end gives -1 minute, because the division drops the fraction towards
    // zero: -100 / 60 is -1. The text stays the same until 120 seconds have passed.
    QTest::newRow("expired") << qint64(-100) << 1 << false << "过期" << expired << black
                             << "剩余时间：0天0时-1分";
    QTest::newRow("expired, selected")
        << qint64(-100) << 1 << true << "过期" << light << light << "剩余时间：0天0时-1分";
    QTest::newRow("expired, not usable")
        << -2 * day << 0 << true << "过期" << red << red << "[维护中]剩余时间：-2天0时0分";
    QTest::newRow("10 days") << 10 * day + slack << 1 << false << "10天" << green << black
                             << "剩余时间：10天0时0分";
    QTest::newRow("10 days, selected")
        << 10 * day + slack << 1 << true << "10天" << light << light << "剩余时间：10天0时0分";
    QTest::newRow("10 days, not usable")
        << 10 * day + slack << 0 << false << "10天" << red << red << "[维护中]剩余时间：10天0时0分";
    // With the "2 days 1 hour" row this fixes the colour limit: three full days are still green,
    // less than that is red. A selected row keeps the red time but draws its longer times in the
    // light colour.
    QTest::newRow("3 days") << 3 * day + slack << 1 << false << "3天" << green << black
                            << "剩余时间：3天0时0分";
    // The column shows only the largest unit that is not zero, here the days. The remaining hour
    // appears in the tooltip alone.
    QTest::newRow("2 days 1 hour") << 2 * day + hour + slack << 1 << false << "2天" << red << black
                                   << "剩余时间：2天1时0分";
    QTest::newRow("2 days, selected")
        << 2 * day + slack << 1 << true << "2天" << red << light << "剩余时间：2天0时0分";
    QTest::newRow("1 day") << day + slack << 1 << false << "1天" << red << black << "剩余时间：1天0时0分";
    QTest::newRow("5 hours 10 minutes")
        << 5 * hour + 10 * minute + slack << 1 << false << "5时" << red << black << "剩余时间：0天5时10分";
    QTest::newRow("5 hours, selected")
        << 5 * hour + slack << 1 << true << "5时" << red << light << "剩余时间：0天5时0分";
    QTest::newRow("30 minutes") << 30 * minute + slack << 1 << false << "30分" << red << black
                                << "剩余时间：0天0时30分";
    // Less than a minute left reads "0分" and not "过期": the row expires only when the time left
    // goes below zero.
    QTest::newRow("seconds") << slack << 1 << false << "0分" << red << black << "剩余时间：0天0时0分";
}

void TestDeviceList::remainingTime()
{
    QFETCH(qint64, secondsLeft);
    QFETCH(int, usable);
    QFETCH(bool, selected);
    QFETCH(QString, text);
    QFETCH(QColor, timeColor);
    QFETCH(QColor, textColor);
    QFETCH(QString, tooltip);
    PItemData d = makeRow("CP7", 7);
    d.name = "云手机07";
    d.group = "GroupA";
    d.usable = usable;
    d.expireTime = nowSecs() + secondsLeft;
    PListItem row(d, QRectF(2, 10, 250, 36), nullptr);
    const PaintedRow painted = paintRow(row, selected ? QStyle::State_Selected : QStyle::State_None);
    QCOMPARE(painted.order, QString("007"));
    QCOMPARE(painted.name, QString("云手机07"));
    QCOMPARE(painted.group, QString("GroupA"));
    QCOMPARE(painted.time, text);
    QCOMPARE(painted.timeColor, timeColor);
    QCOMPARE(painted.nameColor, textColor);
    // The tooltip with the remaining time is written while painting; a row that was never painted
    // still has its name there, as rowSlots() shows. So this check has to follow paintRow().
    QCOMPARE(row.toolTip(), tooltip);

    // The check box follows: disabled when expired or not usable, and a click on it is swallowed.
    QSignalSpy checked(&row, &PListItem::checkedChangedSig);
    // clicked() returns true because the point lies in the check area, even when the box is
    // disabled. The return value means that the click was used up, not that the check changed.
    QVERIFY(row.clicked(QPoint(10, 10)));
    const bool canCheck = usable && secondsLeft >= 0;
    QCOMPARE(row.isChecked(), canCheck);
    QCOMPARE(checked.count(), canCheck ? 1 : 0);
}

void TestDeviceList::hoverAndSelectionColours()
{
    PListItem row(makeRow("CP1", 1), QRectF(2, 10, 250, 36), nullptr);
    // The background fill is one pixel smaller each way than the 250 by 36 row. Only fills with
    // exactly this rectangle are collected, so other fills in the row do not disturb the result.
    const QRectF r(2, 10, 249, 35);
    auto fillsOfRow = [&](QStyle::State state) {
        QStringList colours;
        for (const auto& f : paintRow(row, state).fills) {
            if (f.rect == r)
                colours << f.brush.name().toUpper();
        }
        return colours;
    };
    QCOMPARE(fillsOfRow(QStyle::State_None), QStringList{});
    QCOMPARE(fillsOfRow(QStyle::State_MouseOver), QStringList{"#C2E0FF"});
    QSignalSpy selected(&row, &PListItem::selectedChangedSig);
    // The list keeps the order of drawing: first the hover colour, then the selection colour over
    // it. A row both hovered and selected therefore looks selected.
    QCOMPARE(fillsOfRow(QStyle::State_MouseOver | QStyle::State_Selected),
             (QStringList{"#C2E0FF", "#01ACFE"}));
    // The paint took the selection into the record and told of it once.
    QCOMPARE(selected.count(), 1);
    QVERIFY(row.isPSelected());
    // The record already holds the selection, so painting again must not announce it a second
    // time. Otherwise every repaint would send the signal.
    fillsOfRow(QStyle::State_Selected);
    QCOMPARE(selected.count(), 1);
}

void TestDeviceList::twoLineName()
{
    PItemData d = makeRow("CP1", 1);
    d.name = "云手机-超长名称的演示设备名称";
    PListItem row(d, QRectF(2, 10, 250, 36), nullptr);
    RecordingPaintDevice device;
    {
        QPainter painter(&device);
        QStyleOptionGraphicsItem option;
        option.state = QStyle::State_Enabled;
        row.paint(&painter, &option, nullptr);
    }
    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPointSize(9);
    // The metrics are made for the recording device, so that the widths added up below follow the
    // same resolution as the painted text.
    const QFontMetrics fm(font, &device);
    QVector<RecordingPaintEngine::Text> name;
    for (const auto& t : device.engine.texts) {
        if (t.baseline.x() >= 61 && t.baseline.x() < 162)
            name.push_back(t);
    }
    QVERIFY(name.size() >= 2);
    QString line1, line2;
    const qreal firstY = name.first().baseline.y();
    for (const auto& t : name)
        (t.baseline.y() == firstY ? line1 : line2) += t.text;
    QCOMPARE(line1 + line2, d.name);
    QVERIFY(!line2.isEmpty());
    int width = 0;
    // Widths are added one character at a time, without kerning between neighbours.
    for (QChar c : line1)
        width += fm.horizontalAdvance(c);
    QVERIFY2(width <= 93, qPrintable(QString::number(width)));
    QVERIFY(width + fm.horizontalAdvance(line2.at(0)) > 93);
    // Line 1 hangs from one pixel below the row's top; line 2 sits on the 34-pixel column's bottom.
    // Line 1 moves up from the 20-high column at top + 8 to the 34-high one at top + 1; line 2 sits lower.
    PListItem one(makeRow("CP2", 2), QRectF(2, 10, 250, 36), nullptr);
    const PaintedRow single = paintRow(one, QStyle::State_None);
    QCOMPARE(firstY, single.nameBaseline - 7);
    QVERIFY(name.last().baseline.y() >= firstY + fm.height() - 2);
    QCOMPARE(single.nameLines, 1);
}

void TestDeviceList::rowSlots()
{
    PListItem row(makeRow("CP1", 1, "GroupA"), QRectF(2, 10, 250, 36), nullptr);
    // Before its first paint a row has its name as the tooltip.
    QCOMPARE(row.toolTip(), QString("云手机CP1"));
    // QObject and QGraphicsItem are separate bases, so the item part may lie at another address
    // than the object. The cast by name must return the adjusted pointer, both for the class name
    // and for Qt's interface id.
    QCOMPARE(static_cast<QGraphicsItem*>(row.qt_metacast("QGraphicsItem")),
             static_cast<QGraphicsItem*>(&row));
    QCOMPARE(static_cast<QGraphicsItem*>(row.qt_metacast("org.qt-project.Qt.QGraphicsItem")),
             static_cast<QGraphicsItem*>(&row));

    QSignalSpy group(&row, &PListItem::groupChanged);
    // An empty group is stored as "----", but the signal carries the empty string that was passed
    // in. Setting "----" afterwards equals the stored value, so nothing is sent.
    row.pSetGroup("");
    QCOMPARE(row.record().group, QString("----"));
    QCOMPARE(group.takeFirst().at(0).toString(), QString());
    row.pSetGroup("----");
    QCOMPARE(group.count(), 0);

    QSignalSpy order(&row, &PListItem::orderChanged);
    row.pSetOrder(7);
    QCOMPARE(row.record().orderText, QString("007"));
    QCOMPARE(order.takeFirst().at(0).toString(), QString("007"));
    row.pSetOrder(7);
    QCOMPARE(order.count(), 0);

    QSignalSpy name(&row, &PListItem::nameChanged);
    row.pSetName("新名称");
    // The same name again is no change, hence the single signal expected.
    row.pSetName("新名称");
    QCOMPARE(name.count(), 1);
    QCOMPARE(row.record().name, QString("新名称"));

    QSignalSpy visable(&row, &PListItem::visableChanged);
    row.pSetVisable(true);
    row.pSetVisable(true);
    // Unlike the name, order and group slots, this one sends its signal on every call, even when
    // the value stays the same.
    QCOMPARE(visable.count(), 2);

    QSignalSpy selected(&row, &PListItem::selectedChanged);
    row.pSetSelected(true);
    row.pSetSelected(true);
    QCOMPARE(selected.count(), 1);
    QVERIFY(row.isSelected());
    QVERIFY(row.isPSelected());

    // Outside the check box's area (the box grown by 6 on every side) is no check click.
    QVERIFY(!row.clicked(QPoint(26, 10)));
    QVERIFY(!row.clicked(QPoint(10, -7)));
    // Points are relative to the row, and the area reaches 6 px beyond it on the left: x -6 still
    // counts. Above the row, y -7 is already outside.
    QVERIFY(row.clicked(QPoint(-6, 25)));
    QVERIFY(row.isChecked());
}

void TestDeviceList::clickSelectsRow()
{
    makeView(3);
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QWidget* vp = view->viewport();
    QSignalSpy selected(rows[1].data(), &PListItem::selectedChangedSig);
    QSignalSpy cleared(view.get(), &PGraphicsView::clearSelectedSig);
    // Row 2 covers y 46 to 82, so y 64 is its middle, and x 130 lies in the name column, well away
    // from the check area.
    const QPoint p = viewPoint(QPointF(130, 64));
    sendMouse(vp, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    // Moves under 10 pixels still make a click.
    sendMouse(vp, QEvent::MouseMove, p + QPoint(5, 4), Qt::NoButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseButtonRelease, p + QPoint(5, 4), Qt::LeftButton, Qt::NoButton);
    QVERIFY(rows[1]->isSelected());
    QVERIFY(!rows[0]->isSelected() && !rows[2]->isSelected());
    QVERIFY(view->rubberBandRect().isNull());
    // The signal comes from painting, which compares the item's selection with the record.
    // repaint() paints at once, so the count can be checked without waiting for the event loop.
    vp->repaint();
    QCOMPARE(selected.count(), 1);
    QVERIFY(rows[1]->isPSelected());
    QVERIFY(!rows[1]->isChecked());

    // A second click on another row adds it; a click on a selected row drops it.
    sendMouse(vp, QEvent::MouseButtonPress, viewPoint(QPointF(130, 28)), Qt::LeftButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseButtonRelease, viewPoint(QPointF(130, 28)), Qt::LeftButton, Qt::NoButton);
    sendMouse(vp, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    QVERIFY(rows[0]->isSelected());
    QVERIFY(!rows[1]->isSelected());
    vp->repaint();
    // One signal for selecting row 2 and one for dropping it again, the second again sent only by
    // the repaint.
    QCOMPARE(selected.count(), 2);
    QCOMPARE(cleared.count(), 0);
    QCOMPARE(view->selectedRows(), QList<PListItem*>{rows[0].data()});
}

void TestDeviceList::clickInCheckAreaChecks()
{
    makeView(2);
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QWidget* vp = view->viewport();
    QSignalSpy checked(rows[1].data(), &PListItem::checkedChangedSig);
    // The row's corner (2, 46) plus (10, 10), a point inside the check box.
    const QPoint p = viewPoint(QPointF(2 + 10, 46 + 10));
    sendMouse(vp, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    QVERIFY(rows[1]->isChecked());
    QVERIFY(!rows[1]->isSelected());
    QCOMPARE(checked.count(), 1);
    QCOMPARE(checked.at(0).at(0).toBool(), true);
    QCOMPARE(checked.at(0).at(1).toString(), QString("CP2"));
    // The edge of the grown area, row-relative (24, 24), still checks; (27, 10) selects.
    const QPoint edge = viewPoint(QPointF(2 + 24, 46 + 24));
    sendMouse(vp, QEvent::MouseButtonPress, edge, Qt::LeftButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseButtonRelease, edge, Qt::LeftButton, Qt::NoButton);
    // The second click in the area turns the check off again, and its signal carries false.
    QVERIFY(!rows[1]->isChecked());
    QCOMPARE(checked.at(1).at(0).toBool(), false);
    const QPoint beside = viewPoint(QPointF(2 + 27, 46 + 10));
    sendMouse(vp, QEvent::MouseButtonPress, beside, Qt::LeftButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseButtonRelease, beside, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!rows[1]->isChecked());
    QVERIFY(rows[1]->isSelected());
    QCOMPARE(checked.count(), 2);
}

void TestDeviceList::expiredAndUnusableRowsCannotBeChecked()
{
    makeView();
    PItemData expired = makeRow("CP1", 1);
    expired.expireTime = nowSecs() - 3600;
    PItemData unusable = makeRow("CP2", 2);
    unusable.usable = 0;
    rows.push_back(view->addItem(expired));
    rows.push_back(view->addItem(unusable));
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QWidget* vp = view->viewport();
    // The tooltip checked further down gets its maintenance mark from painting, so the rows are
    // painted before anything is looked at.
    vp->repaint();
    QSignalSpy checked1(rows[0].data(), &PListItem::checkedChangedSig);
    QSignalSpy checked2(rows[1].data(), &PListItem::checkedChangedSig);
    // The tops of the two rows; 10 px further down lies inside their check boxes.
    for (int y : {10, 46}) {
        const QPoint p = viewPoint(QPointF(12, y + 10));
        sendMouse(vp, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        sendMouse(vp, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    // Swallowed: no check and no selection either.
    QVERIFY(!rows[0]->isChecked() && !rows[0]->isSelected());
    QVERIFY(!rows[1]->isChecked() && !rows[1]->isSelected());
    QCOMPARE(checked1.count() + checked2.count(), 0);
    QVERIFY(rows[1]->toolTip().startsWith("[维护中]"));

    // Checking by slot: still possible for an expired row, never for one not usable.
    rows[1]->pSetChecked(true);
    QVERIFY(!rows[1]->isChecked());
    QCOMPARE(checked2.count(), 0);
    // The slot looks only at whether the row is usable. Expiry stops a click but not a check made
    // by code, so a caller that must skip expired rows has to test for that itself.
    rows[0]->pSetChecked(true);
    QVERIFY(rows[0]->isChecked());
    QCOMPARE(checked1.count(), 1);
}

void TestDeviceList::unusableRowUncheckIsAnnounced()
{
    PListItem row(makeRow("CP9", 9), QRectF(2, 10, 250, 36), nullptr);
    QSignalSpy checked(&row, &PListItem::checkedChangedSig);
    row.pSetChecked(true);
    QCOMPARE(checked.count(), 1);
    // The device goes into maintenance while shown, as the device side writes it.
    PItemData d = row.record();
    d.usable = 0;
    // Writing the record through its data role replaces the usable flag but leaves the check
    // alone, so the row is now checked and not usable.
    row.setData(PItemDataRole, d.toVariant());
    // Only checking is refused for such a row. If unchecking were refused as well, the row could
    // never leave the set of checked devices.
    row.pSetChecked(false);
    QVERIFY(!row.isChecked());
    QCOMPARE(checked.count(), 2);
    QCOMPARE(checked.at(1).at(0).toBool(), false);
    QCOMPARE(checked.at(1).at(1).toString(), QString("CP9"));
}

void TestDeviceList::dragThreshold()
{
    makeView(3);
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QWidget* vp = view->viewport();
    QSignalSpy cleared(view.get(), &PGraphicsView::clearSelectedSig);
    // Empty space: rows end at x 252 and the third one at y 118. A press on a row's own area would
    // not test the band from a free start.
    const QPoint p = viewPoint(QPointF(270, 130));
    sendMouse(vp, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseMove, p + QPoint(-5, -4), Qt::NoButton, Qt::LeftButton);
    QVERIFY(view->rubberBandRect().isNull());
    // The distance is the sum of both axes: (5, 4) makes 9 and is still a click, (5, 5) makes 10
    // and starts the band. Measured in a straight line the second would be only about 7.
    sendMouse(vp, QEvent::MouseMove, p + QPoint(-5, -5), Qt::NoButton, Qt::LeftButton);
    QVERIFY(!view->rubberBandRect().isNull());
    // Up over rows 2 and 3: the band selects them.
    const QPoint end = viewPoint(QPointF(200, 60));
    // The band now spans y 60 to 130 and x 200 to 270. It crosses row 2 (46 to 82) and row 3 (82
    // to 118) but not row 1, which ends at 46.
    sendMouse(vp, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!rows[0]->isSelected());
    QVERIFY(rows[1]->isSelected() && rows[2]->isSelected());
    // The press was on empty space, but after a drag its release must not count as a click there,
    // or it would clear the rows just selected.
    QCOMPARE(cleared.count(), 0);
}

void TestDeviceList::rightClick()
{
    makeView(2);
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QWidget* vp = view->viewport();
    QSignalSpy right(view.get(), &PGraphicsView::pRightClicked);
    // One point in the name column and one in the check area: a right click reports the row in
    // both places and changes neither selection nor check.
    for (const QPointF& at : {QPointF(130, 28), QPointF(12, 20)}) {
        sendMouse(vp, QEvent::MouseButtonPress, viewPoint(at), Qt::RightButton, Qt::RightButton);
        sendMouse(vp, QEvent::MouseButtonRelease, viewPoint(at), Qt::RightButton, Qt::NoButton);
    }
    QCOMPARE(right.count(), 2);
    QCOMPARE(right.at(0).at(0).value<QGraphicsItem*>(), static_cast<QGraphicsItem*>(rows[0].data()));
    QCOMPARE(right.at(0).at(1).toBool(), false);
    QVERIFY(!rows[0]->isSelected());
    QVERIFY(!rows[0]->isChecked());

    // The right click ended the press: moving out of the view afterwards scrolls nothing.
    QScrollBar* bar = view->verticalScrollBar();
    const int before = bar->value();
    sendMouse(vp, QEvent::MouseMove, QPoint(100, 500), Qt::NoButton, Qt::NoButton);
    QTest::qWait(60);
    QCOMPARE(bar->value(), before);
}

void TestDeviceList::clickOnEmptySpaceClears()
{
    makeView(3);
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    rows[0]->pSetSelected(true);
    rows[2]->pSetSelected(true);
    QSignalSpy cleared(view.get(), &PGraphicsView::clearSelectedSig);
    QWidget* vp = view->viewport();
    const QPoint p = viewPoint(QPointF(270, 200));
    sendMouse(vp, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    // The press alone changes nothing, since it may still become a rubber band. Only a release
    // without a drag clears the selection.
    QCOMPARE(cleared.count(), 0);
    QVERIFY(rows[0]->isSelected());
    sendMouse(vp, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(cleared.count(), 1);
    QVERIFY(!rows[0]->isSelected() && !rows[2]->isSelected());
}

void TestDeviceList::rubberBandModifiers_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QList<bool>>("after");
    // Rows 1 and 3 selected at the press; the band covers rows 1 and 2.
    QTest::newRow("none: band replaces") << int(Qt::NoModifier) << QList<bool>{true, true, false};
    // Rows under the band change over: row 1 was selected and loses it, row 2 gains it. Row 3 lies
    // outside the band and keeps its state.
    QTest::newRow("control: band inverts") << int(Qt::ControlModifier) << QList<bool>{false, true, true};
    QTest::newRow("shift: press selection stays") << int(Qt::ShiftModifier) << QList<bool>{true, true, true};
}

void TestDeviceList::rubberBandModifiers()
{
    QFETCH(int, modifiers);
    QFETCH(QList<bool>, after);
    const auto mods = Qt::KeyboardModifiers(modifiers);
    makeView(3);
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    rows[0]->pSetSelected(true);
    rows[2]->pSetSelected(true);
    QWidget* vp = view->viewport();
    // The start is right of the rows, at the height of row 1. Down to y 60 the band covers part of
    // row 1 (10 to 46) and of row 2 (46 to 82).
    const QPoint start = viewPoint(QPointF(270, 20));
    const QPoint end = viewPoint(QPointF(150, 60));
    sendMouse(vp, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton, mods);
    // This first move covers 20 + 10 = 30 px, well past the threshold of 10, so the band exists
    // before the move to its final corner.
    sendMouse(vp, QEvent::MouseMove, start + QPoint(-20, 10), Qt::NoButton, Qt::LeftButton, mods);
    sendMouse(vp, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton, mods);
    sendMouse(vp, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton, mods);
    const QList<bool> got{rows[0]->isSelected(), rows[1]->isSelected(), rows[2]->isSelected()};
    QCOMPARE(got, after);
}

void TestDeviceList::autoScroll()
{
    makeView(30);
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QWidget* vp = view->viewport();
    QScrollBar* bar = view->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    const QPoint p = viewPoint(QPointF(270, 200));
    sendMouse(vp, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    // The point lies 20 px below the 400 px high view. No further event is sent, so any scrolling
    // from here on runs by itself while the button is held.
    sendMouse(vp, QEvent::MouseMove, QPoint(p.x(), 420), Qt::NoButton, Qt::LeftButton);
    QTRY_VERIFY(bar->value() >= 30);
    // The bar moves in steps of 5, so starting from 0 it is always at a multiple of 5.
    QCOMPARE(bar->value() % 5, 0);

    // Back inside the view: no more scrolling.
    sendMouse(vp, QEvent::MouseMove, QPoint(p.x(), 200), Qt::NoButton, Qt::LeftButton);
    int held = bar->value();
    QTest::qWait(80);
    QCOMPARE(bar->value(), held);

    // Above the view it scrolls back up; the release stops it.
    sendMouse(vp, QEvent::MouseMove, QPoint(p.x(), -20), Qt::NoButton, Qt::LeftButton);
    // `held` is at least 30 here, so there is room to go back 15 before the bar reaches its top.
    QTRY_VERIFY(bar->value() <= held - 15);
    sendMouse(vp, QEvent::MouseButtonRelease, QPoint(p.x(), -20), Qt::LeftButton, Qt::NoButton);
    held = bar->value();
    QTest::qWait(80);
    QCOMPARE(bar->value(), held);
}

// The markers fix the scene's extent: the bottom one follows the lowest row.
void TestDeviceList::markersAndSize()
{
    PListView plain(nullptr);
    // The default size and the size hint differ in width until the setters are used; after that
    // both give the same size.
    QCOMPARE(plain.size(), QSize(200, 400));
    QCOMPARE(plain.sizeHint(), QSize(300, 400));
    plain.setWidth(280);
    plain.setHeight(500);
    QCOMPARE(plain.size(), QSize(280, 500));
    QCOMPARE(plain.sizeHint(), QSize(280, 500));

    makeView();
    auto bottomMarker = [&]() -> QGraphicsItem* {
        QGraphicsItem* found = nullptr;
        for (QGraphicsItem* item : view->items()) {
            auto* marker = dynamic_cast<QGraphicsEllipseItem*>(item);
            // The marker is recognised by its own rectangle, which stays the same while setting
            // the position moves it about the scene.
            if (marker && marker->rect() == QRectF(100, 100, 5, 5))
                found = item;
        }
        return found;
    };
    // An empty view is not an empty scene: its two markers are always counted among the items.
    QCOMPARE(view->items().size(), 2);
    QVERIFY(bottomMarker());
    for (int i = 1; i <= 3; ++i)
        rows.push_back(view->addItem(makeRow(QStringLiteral("CP%1").arg(i), i)));
    // Three rows put the lowest at y 82, and 82 - 50 = 32 is far above the smallest allowed
    // position. The marker stays at 400 - 150 = 250.
    QCOMPARE(bottomMarker()->pos(), QPointF(220, 400 - 150));
    for (int i = 4; i <= 30; ++i)
        rows.push_back(view->addItem(makeRow(QStringLiteral("CP%1").arg(i), i)));
    // The last of 30 rows is at y 10 + 29 * 36 = 1054, so the marker is at 1004. Its ellipse
    // starts 100 lower and is 5 high, ending at 1109, below the last row's end at 1090. That keeps
    // this row within reach of scrolling.
    QCOMPARE(bottomMarker()->pos(), QPointF(220, 10 + 29 * 36 - 50));
    QVERIFY(view->sceneRect().bottom() > 10 + 30 * 36);
    view->removeById("CP30");
    QCOMPARE(bottomMarker()->pos(), QPointF(220, 10 + 28 * 36 - 50));
    view->clear();
    QCOMPARE(view->items().size(), 2);
    QCOMPARE(bottomMarker()->pos(), QPointF(220, 400 - 150));
}

void TestDeviceList::teardown()
{
    // The view goes first while it still shows rows: they outlive it.
    makeView(3);
    // A QPointer turns null when its object is destroyed, which shows the deletion without
    // touching the dead row.
    QPointer<PListItem> watch = rows[1].data();
    // A QGraphicsScene deletes the items it still contains. The rows belong to the shared
    // pointers, so the view has to take them out first, or they would be destroyed twice.
    view.reset();
    QCOMPARE(rows[1]->id(), QString("CP2"));
    QVERIFY(!rows[1]->scene());
    rows.clear();
    QVERIFY(watch.isNull());

    // Rows go first while the scene still shows them: they leave it as they die.
    makeView(3);
    watch = rows[0].data();
    // This drops the last shared pointer to the row, so it is destroyed while still shown. Two
    // markers and two rows remain.
    rows.removeFirst();
    QVERIFY(watch.isNull());
    QCOMPARE(view->items().size(), 2 + 2);
    // Laying out after a row has died shows that the view keeps no pointer to it, and the rows
    // left close the gap.
    view->layoutItems();
    QCOMPARE(visibleStack(rows), (QStringList{"CP2", "CP3"}));

    // clear() drops the markers but leaves the rows to their holders.
    view->clear();
    QCOMPARE(view->items().size(), 2);
    QCOMPARE(rows[0]->id(), QString("CP2"));
    QVERIFY(!rows[0]->scene());

    // Removed, then released.
    auto extra = view->addItem(makeRow("CP4", 4));
    view->removeById("CP4");
    watch = extra.data();
    // `extra` was never put into `rows`, so it is the last holder. removeById() has already taken
    // the row out, so releasing it ends its life outside the scene.
    extra.reset();
    QVERIFY(watch.isNull());
    view.reset();
    rows.clear();
}

void TestDeviceList::screenshotOfThirtyDevices()
{
    // The path comes from a macro and must work from the temporary directory that initTestCase()
    // switched to.
    QFile file(QStringLiteral(LIST_FIXTURE));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonArray devices = QJsonDocument::fromJson(file.readAll()).object().value("devices").toArray();
    QCOMPARE(devices.size(), 30);

    // Thirty rows end at y 10 + 30 * 36 = 1090, so a height of 1130 shows all of them in one
    // picture without scrolling.
    view = std::make_unique<PListView>(QSize(300, 1130), nullptr);
    view->setWidth(300);
    view->setHeight(1130);
    view->move(0, 0);
    const qint64 now = nowSecs();
    int index = 0;
    for (const QJsonValue& v : devices) {
        const QJsonObject o = v.toObject();
        const int state = deviceStateFromStatus(o.value("status").toInt());
        PItemData d;
        d.id = o.value("id").toString();
        d.orderText = PItemData::formatOrder(o.value("order").toInt());
        d.name = o.value("name").toString();
        d.group =
            o.value("group").toString().isEmpty() ? QStringLiteral("----") : o.value("group").toString();
        d.usable = isUsableState(state) ? 1 : 0;
        // JSON numbers are held as doubles, which are exact for whole numbers up to 2^53. toInt()
        // would fall back to 0 for an expiry beyond 32 bits.
        d.expireTime = qint64(o.value("expiry").toDouble());
        // Only these two states leave a mark for the status filter; every other state is recorded
        // as 0.
        d.statusMark = (state == DeviceMaintenance || state == DeviceExpiring) ? state : 0;
        d.vipType = o.value("tier").toInt();
        // A few close to their end, so that every form of the remaining time shows.
        if (index == 1)
            d.expireTime = now + 2 * 86400 + 600;
        else if (index == 7)
            d.expireTime = now + 5 * 3600 + 600;
        else if (index == 10)
            d.expireTime = now + 30 * 60 + 30;
        rows.push_back(view->addItem(d));
        ++index;
    }
    rows[0]->pSetChecked(true);
    rows[3]->pSetChecked(true);
    rows[8]->pSetChecked(true);
    rows[8]->pSetSelected(true);
    rows[12]->pSetSelected(true);
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QTest::qWait(100);

    const QImage shot = view->grab().toImage();
    // Built on the starting directory, because the current one is temporary and is deleted with
    // `workDir`, together with everything in it.
    const QString path = QDir(runDir).filePath(QStringLiteral("devicelist30.png"));
    QVERIFY(shot.save(path));
    qInfo("screenshot of 30 devices: %s", qPrintable(path));

    // The selected row is filled with the selection colour.
    const QPoint inRow =
        view->mapFromScene(rows[12]->boundingRect().center() + QPointF(-10, 12)) + view->viewport()->pos();
    // The grabbed image is in device pixels while the point is in widget pixels, so at a ratio of
    // 2 both coordinates double. The point lies 30 px below the row's top, under a one-line name,
    // and so falls on the background and not on a letter.
    const qreal ratio = shot.devicePixelRatio();
    QCOMPARE(QColor(shot.pixel(int(inRow.x() * ratio), int(inRow.y() * ratio))).name().toUpper(),
             QString("#01ACFE"));
}

QTEST_MAIN(TestDeviceList)
#include "tst_devicelist.moc"
