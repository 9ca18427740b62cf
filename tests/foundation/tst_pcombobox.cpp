// The group multi-select combo box: display and key-form texts, the
// "全部分组" row, setSelectedText, the selection kept through a refill for
// awkward names, the popup's height and the edit line's mouse rules.
#include "foundation/widgets/PComboBox.h"
#include "simcloud/client/WaitFor.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Starts at item 1 because item 0 is the "全部分组" row, which allBoxOf reads. Index i here is
// therefore list row i + 1: with threeGroups, groupBoxes(box)[1] is B, while itemClicked(2)
// addresses the same row.
QList<QCheckBox*> groupBoxes(PComboBox& box)
{
    QList<QCheckBox*> rows;
    auto* list = box.findChild<QListWidget*>();
    for (int i = 1; i < list->count(); ++i)
        rows << qobject_cast<QCheckBox*>(list->itemWidget(list->item(i)));
    return rows;
}

QCheckBox* allBoxOf(PComboBox& box)
{
    auto* list = box.findChild<QListWidget*>();
    return qobject_cast<QCheckBox*>(list->itemWidget(list->item(0)));
}

// Gives the group rows' states in list order, without the "全部分组" row, so three groups yield three
// values and A with 未分组 reads as {true, false, true}.
QList<bool> checkedRows(PComboBox& box)
{
    QList<bool> states;
    for (QCheckBox* b : groupBoxes(box))
        states << b->isChecked();
    return states;
}

// Clears before adding. clearItems leaves one row, the "全部分组" one, so the added rows start at item
// 1 and three groups make a list of four items. The tests here rely on that offset.
void fill(PComboBox& box, const QStringList& rows)
{
    box.clearItems();
    for (const QString& row : rows)
        box.addItem(row, QVariant());
}

// The bracketed suffix is a count and belongs to no expected text: "A(2)" appears as "A". The last
// row has two spellings, "未分组" in the edit line and "noGroup" in the key.
const QStringList threeGroups{QStringLiteral("A(2)"), QStringLiteral("B(1)"), QStringLiteral("未分组(3)")};

} // namespace

// Each test builds its own box, so no state passes from one slot to the next. Selections go in
// through the check boxes, itemClicked, setSelectedText or mouse clicks, and are read back from
// three places that must agree: the edit line for the user, selectedText for the key, and
// selectionChange for listeners. The popup tests need a window system that exposes windows, and
// popupStaysOpenForClicksInside also needs xdotool on the path.
class TestPComboBox : public QObject {
    Q_OBJECT
private slots:
    void checkedRowsGiveTexts_data();
    void checkedRowsGiveTexts();
    void allRowTogglesEveryRow();
    void setSelectedTextChecksNamedRows_data();
    void setSelectedTextChecksNamedRows();
    void selectionSurvivesRefill_data();
    void selectionSurvivesRefill();
    void setSelectAllEndsWithAllGroups();
    void clearItemsIsSilent();
    void popupHeight_data();
    void popupHeight();
    void editLineMouseRules();
    void popupStaysOpenForClicksInside();
    void everyRowReachable_data();
    void everyRowReachable();
    void screenshot();
};

void TestPComboBox::checkedRowsGiveTexts_data()
{
    QTest::addColumn<QList<bool>>("checks");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("key");
    QTest::newRow("ungrouped only") << QList<bool>{false, false, true} << "未分组"
                                    << "noGroup";
    QTest::newRow("two names") << QList<bool>{true, true, false} << "A;B"
                               << "A;B";
    QTest::newRow("with ungrouped") << QList<bool>{true, false, true} << "A;未分组"
                                    << "A;noGroup";
    // With every row checked, both texts shrink to the one word "全部分组"; the key is not
    // "A;B;noGroup" and "noGroup" does not appear in it.
    QTest::newRow("every row") << QList<bool>{true, true, true} << "全部分组"
                               << "全部分组";
}

void TestPComboBox::checkedRowsGiveTexts()
{
    QFETCH(QList<bool>, checks);
    QFETCH(QString, display);
    QFETCH(QString, key);
    PComboBox box;
    fill(box, threeGroups);
    QSignalSpy spy(&box, &PComboBox::selectionChange);
    const auto rows = groupBoxes(box);
    // setChecked on a box already in that state emits nothing, so just the true entries cause
    // changes. "two names" changes A and then B, and the last signal has to carry the full key,
    // "A;B".
    for (int i = 0; i < rows.size(); ++i)
        rows[i]->setChecked(checks[i]);
    QCOMPARE(box.lineEdit()->text(), display);
    QCOMPARE(box.lineEdit()->toolTip(), display);
    QCOMPARE(box.selectedText(), key);
    // Must stay ahead of last(), which may not be called on an empty list. It holds because each
    // data row checks at least one box.
    QVERIFY(!spy.isEmpty());
    QCOMPARE(spy.last().at(0).toString(), key);
    QCOMPARE(allBoxOf(box)->isChecked(), !checks.contains(false));
    // Leaving the full selection must bring the single names back: unchecking B turns "全部分组" into
    // "A;noGroup" and clears the "全部分组" box, though nobody clicked that box.
    if (!checks.contains(false)) {
        rows[1]->setChecked(false);
        QVERIFY(!allBoxOf(box)->isChecked());
        QCOMPARE(box.selectedText(), QStringLiteral("A;noGroup"));
    }
}

void TestPComboBox::allRowTogglesEveryRow()
{
    PComboBox box;
    fill(box, threeGroups);
    QSignalSpy spy(&box, &PComboBox::selectionChange);
    // Uses click() rather than setChecked() so that the box also emits clicked, as it does for a
    // user.
    allBoxOf(box)->click();
    QCOMPARE(checkedRows(box), (QList<bool>{true, true, true}));
    QVERIFY(allBoxOf(box)->isChecked());
    QCOMPARE(spy.last().at(0).toString(), QStringLiteral("全部分组"));
    allBoxOf(box)->click();
    QCOMPARE(checkedRows(box), (QList<bool>{false, false, false}));
    // Unchecking everything reports an empty key, which is how a listener tells "nothing" from
    // "全部分组".
    QCOMPARE(spy.last().at(0).toString(), QString());
    QVERIFY(box.lineEdit()->text().isEmpty());
    // The popup's row activation does the same for row 0 and toggles the others.
    box.itemClicked(0);
    // The second click left nothing checked, so activating row 0 checks all three groups.
    QCOMPARE(checkedRows(box), (QList<bool>{true, true, true}));
    // The argument is a list row that counts the "全部分组" row, so 2 means B, the second group. B
    // goes off and the others stay on.
    box.itemClicked(2);
    QCOMPARE(checkedRows(box), (QList<bool>{true, false, true}));
}

void TestPComboBox::setSelectedTextChecksNamedRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<bool>>("checks");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("key");
    // The entries may come in any order, but the results follow the rows: "noGroup;A" is shown as
    // "A;未分组" and given back as "A;noGroup".
    QTest::newRow("noGroup;A") << "noGroup;A" << QList<bool>{true, false, true} << "A;未分组"
                               << "A;noGroup";
    QTest::newRow("all") << "全部分组" << QList<bool>{true, true, true} << "全部分组"
                         << "全部分组";
    // An unknown name checks nothing and still drops the earlier selection, so both texts end up
    // empty.
    QTest::newRow("no such row") << "Z" << QList<bool>{false, false, false} << ""
                                 << "";
    // Blanks around an entry are ignored when it is matched with a row: " B " finds B. Names that
    // really hold blanks are covered by selectionSurvivesRefill.
    QTest::newRow("blanks around entries") << " B ;A" << QList<bool>{true, true, false} << "A;B"
                                           << "A;B";
    QTest::newRow("case matters") << "a;b" << QList<bool>{false, false, false} << ""
                                  << "";
}

void TestPComboBox::setSelectedTextChecksNamedRows()
{
    QFETCH(QString, text);
    QFETCH(QList<bool>, checks);
    QFETCH(QString, display);
    QFETCH(QString, key);
    PComboBox box;
    fill(box, threeGroups);
    groupBoxes(box)[1]->setChecked(true); // replaced by the text
    // Created after B is checked, so that the signal for that change is not counted.
    QSignalSpy spy(&box, &PComboBox::selectionChange);
    box.setSelectedText(text);
    QCOMPARE(checkedRows(box), checks);
    // One call gives one signal, however many boxes it moves. "noGroup;A" switches B off and A and
    // 未分组 on, three changes, yet listeners hear once and get the final key.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), key);
    QCOMPARE(box.lineEdit()->text(), display);
}

void TestPComboBox::selectionSurvivesRefill_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<bool>>("checks");
    // These names clash with the key's own syntax. "a;b" holds the separator while "a" and "b"
    // exist too, so a plain join could not tell the first case from the second. "noGroup" is a
    // real group beside 未分组, whose key is that same word, "noGroupX" merely begins with it, and "
    // C " has blanks that belong to the name.
    const QStringList awkward{QStringLiteral("a;b(1)"),    QStringLiteral("a(2)"),
                              QStringLiteral("b(3)"),      QStringLiteral("noGroupX(4)"),
                              QStringLiteral(" C (5)"),    QStringLiteral("未分组(6)"),
                              QStringLiteral("noGroup(7)")};
    QTest::newRow("name with ;") << awkward << QList<bool>{true, false, false, false, false, false, false};
    QTest::newRow("its halves") << awkward << QList<bool>{false, true, true, false, false, false, false};
    QTest::newRow("holding noGroup") << awkward
                                     << QList<bool>{false, false, false, true, false, false, false};
    QTest::newRow("blanks around") << awkward << QList<bool>{false, false, false, false, true, false, false};
    QTest::newRow("ungrouped") << awkward << QList<bool>{false, false, false, false, false, true, false};
    QTest::newRow("named noGroup") << awkward << QList<bool>{false, false, false, false, false, false, true};
    QTest::newRow("mixed") << awkward << QList<bool>{true, false, true, true, true, true, false};
    QTest::newRow("all") << awkward << QList<bool>{true, true, true, true, true, true, true};
    QTest::newRow("plain") << threeGroups << QList<bool>{true, false, true};
}

void TestPComboBox::selectionSurvivesRefill()
{
    QFETCH(QStringList, rows);
    QFETCH(QList<bool>, checks);
    PComboBox box;
    fill(box, rows);
    for (int i = 0; i < rows.size(); ++i)
        groupBoxes(box)[i]->setChecked(checks[i]);
    // The key is kept as an opaque string and handed back unchanged. No spelling is expected here,
    // so the way awkward names are written in it may change as long as setSelectedText still
    // understands it.
    const QString selection = box.selectedText();
    const QString display = box.lineEdit()->text();

    // The owner's refill: new counts, same names, previous selection handed back.
    QStringList refilled;
    // Cuts at the last bracket, so a name with brackets of its own would stay whole and blanks are
    // kept: " C (5)" becomes " C (9)". Only the count differs, which shows that rows are matched
    // by name.
    for (const QString& row : rows)
        refilled << row.left(row.lastIndexOf(QLatin1Char('('))) + QStringLiteral("(9)");
    fill(box, refilled);
    // The refill itself has to drop the selection; otherwise the checks compared below could be
    // left over instead of restored by setSelectedText.
    QVERIFY(box.selectedText().isEmpty());
    box.setSelectedText(selection);
    QCOMPARE(checkedRows(box), checks);
    QCOMPARE(box.selectedText(), selection);
    QCOMPARE(box.lineEdit()->text(), display);
}

// Unlike setSelectedText, this path lets each row's change be heard. Starting from nothing
// checked, three rows give three signals and a closing one makes four, so a listener sees partial
// selections before the last key.
void TestPComboBox::setSelectAllEndsWithAllGroups()
{
    PComboBox box;
    fill(box, threeGroups);
    QSignalSpy spy(&box, &PComboBox::selectionChange);
    box.setSelectAll();
    QCOMPARE(checkedRows(box), (QList<bool>{true, true, true}));
    QVERIFY(allBoxOf(box)->isChecked());
    QCOMPARE(spy.count(), 4); // one per row that changed, then the final one
    QCOMPARE(spy.last().at(0).toString(), QStringLiteral("全部分组"));
}

void TestPComboBox::clearItemsIsSilent()
{
    PComboBox box;
    fill(box, threeGroups);
    groupBoxes(box)[0]->setChecked(true);
    // The spy starts after a row is checked, so clearItems has a real selection to drop and must
    // do so without a signal. An owner can then refill the box without its listeners reacting to
    // an empty selection.
    QSignalSpy spy(&box, &PComboBox::selectionChange);
    box.clearItems();
    QCOMPARE(spy.count(), 0);
    QVERIFY(box.lineEdit()->text().isEmpty());
    QCOMPARE(box.lineEdit()->placeholderText(), QStringLiteral("请选中要显示的分组"));
    QVERIFY(box.selectedText().isEmpty());
    // The row left over is the "全部分组" one, which is why fill can add groups straight after
    // clearing.
    QCOMPARE(box.rowCount(), 1);
    QVERIFY(box.lineEdit()->isReadOnly());
}

void TestPComboBox::popupHeight_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("height");
    // The row number includes the "全部分组" row, and the height is rows times 22 pixels: 20 * 22 =
    // 440 and 3 * 22 = 66.
    QTest::newRow("20 rows") << 20 << 440;
    QTest::newRow("3 rows") << 3 << 66;
}

void TestPComboBox::popupHeight()
{
    QFETCH(int, rows);
    QFETCH(int, height);
    PComboBox box;
    box.clearItems();
    // Begins at 1 because clearItems has already left one row, so rows = 3 adds just G1 and G2.
    for (int i = 1; i < rows; ++i)
        box.addItem(QStringLiteral("G%1(1)").arg(i), QVariant());
    auto* list = box.findChild<QListWidget*>();
    // Fixing the hint at 22 pixels makes the sum independent of font and style. It has to happen
    // before showPopup, whose resulting height is measured below.
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSizeHint(QSize(100, 22));
    box.resize(200, 24);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.showPopup();
    // The rows and the list's frame, up to the cap.
    QCOMPARE(list->height(), std::min(height + 2 * list->frameWidth(), 342));
    QTest::mouseClick(box.window(), Qt::LeftButton, {}, QPoint(-50, -50));
    box.hidePopup();
}

void TestPComboBox::editLineMouseRules()
{
    PComboBox box;
    fill(box, threeGroups);
    box.resize(200, 24);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto* list = box.findChild<QListWidget*>();
    QTest::mouseClick(box.lineEdit(), Qt::RightButton);
    // Nothing can be waited for when the popup is meant to stay shut, so a fixed pause gives a
    // late one time to appear before the check. The cases that expect a change use waitFor
    // instead.
    QTest::qWait(100);
    QVERIFY(!list->isVisible());
    QTest::mouseClick(box.lineEdit(), Qt::LeftButton);
    QVERIFY(waitFor([&] { return list->isVisible(); }, 3000));
    box.hidePopup();
    // The popup must be gone before the box is disabled, or the last check would see the one
    // opened above.
    QVERIFY(waitFor([&] { return !list->isVisible(); }, 3000));
    box.setEnabled(false);
    QTest::mouseClick(box.lineEdit(), Qt::LeftButton);
    QTest::qWait(100);
    QVERIFY(!list->isVisible());
}

void TestPComboBox::popupStaysOpenForClicksInside()
{
    QWidget host;
    host.setGeometry(100, 100, 400, 300);
    PComboBox box(&host);
    box.setGeometry(20, 20, 220, 26);
    fill(box, threeGroups);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto* list = box.findChild<QListWidget*>();
    box.showPopup();
    QVERIFY(waitFor([&] { return list->isVisible(); }, 3000));
    // isVisible is Qt's own flag and can be set before the X server has put the window on screen,
    // so the pause comes before a real click is sent to it.
    QTest::qWait(200);
    // Real clicks through the X server, so the popup's own handling runs.
    auto click = [](QPoint global) {
        // Takes screen coordinates. execute blocks until xdotool ends and gives a negative value
        // if it cannot start, so a machine without it fails at the QVERIFY. The click's events are
        // handled afterwards, while waitFor runs.
        return QProcess::execute(QStringLiteral("xdotool"),
                                 {QStringLiteral("mousemove"), QString::number(global.x()),
                                  QString::number(global.y()), QStringLiteral("click"),
                                  QStringLiteral("1")}) == 0;
    };
    QCheckBox* second = groupBoxes(box)[1];
    QVERIFY(click(second->mapToGlobal(QPoint(10, second->height() / 2))));
    QVERIFY(waitFor([&] { return second->isChecked(); }, 3000));
    // The check mark may change before a popup closes, so a closing that follows the click gets
    // time to show.
    QTest::qWait(200);
    QVERIFY(list->isVisible());
    QCOMPARE(box.selectedText(), QStringLiteral("B"));
    // A click elsewhere closes it.
    QVERIFY(click(host.mapToGlobal(QPoint(380, 280))));
    QVERIFY(waitFor([&] { return !list->isVisible(); }, 3000));
    QCOMPARE(box.selectedText(), QStringLiteral("B"));
}

void TestPComboBox::everyRowReachable_data()
{
    QTest::addColumn<int>("groups");
    QTest::addColumn<bool>("scrolls");
    // The number leaves out the "全部分组" row, so the popup holds 4, 6, 7 and 41 rows.
    QTest::newRow("3 groups") << 3 << false;
    QTest::newRow("5 groups") << 5 << false;
    QTest::newRow("6 groups") << 6 << false;
    QTest::newRow("40 groups") << 40 << true;
}

// Every row whole inside the popup: at once while they fit, else after
// scrolling to it; no row squeezed below its check box's own height.
void TestPComboBox::everyRowReachable()
{
    QFETCH(int, groups);
    QFETCH(bool, scrolls);
    QWidget host;
    host.setGeometry(100, 100, 400, 300);
    PComboBox box(&host);
    box.setGeometry(20, 20, 220, 26);
    QStringList rows;
    for (int i = 1; i <= groups; ++i)
        rows << QStringLiteral("分组%1(%2)").arg(i).arg(i * 3);
    fill(box, rows);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto* list = box.findChild<QListWidget*>();
    box.showPopup();
    QVERIFY(waitFor([&] { return list->isVisible(); }, 3000));
    QTest::qWait(100);
    QWidget* popup = list->window();
    if (groups == 6) {
        QDir().mkpath(QStringLiteral("shots"));
        QVERIFY(popup->grab().save(QStringLiteral("shots/pcombobox-six-groups.png")));
    }
    // mapTo brings the list's corner into the popup's coordinates, so this compares like with
    // like: a list larger than its popup would have its edge cut off.
    QVERIFY(QRect(QPoint(), popup->size()).contains(QRect(list->mapTo(popup, QPoint()), list->size())));
    QCOMPARE(list->verticalScrollBar()->maximum() > 0, scrolls);
    // The viewport is the area rows are drawn in, without the list's frame, and visualItemRect
    // uses its coordinates.
    const QRect inside = list->viewport()->rect();
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        auto* row = qobject_cast<QCheckBox*>(list->itemWidget(item));
        QVERIFY(row);
        // Scrolling is done just for the long list. In the short ones a row out of view must fail
        // here, not be brought into view first.
        if (scrolls)
            list->scrollToItem(item);
        const QRect at = list->visualItemRect(item);
        QVERIFY2(inside.contains(at), qPrintable(QStringLiteral("row %1 at y %2 to %3 of %4")
                                                     .arg(i)
                                                     .arg(at.top())
                                                     .arg(at.bottom())
                                                     .arg(inside.height())));
        QVERIFY2(at.height() >= row->sizeHint().height(), qPrintable(QStringLiteral("row %1: %2 of %3 pixels")
                                                                         .arg(i)
                                                                         .arg(at.height())
                                                                         .arg(row->sizeHint().height())));
    }
    QTest::mouseClick(box.window(), Qt::LeftButton, {}, QPoint(-50, -50));
    box.hidePopup();
}

void TestPComboBox::screenshot()
{
    QWidget host;
    host.resize(260, 220);
    PComboBox box(&host);
    box.setGeometry(20, 20, 220, 26);
    fill(box, {QStringLiteral("工作室(12)"), QStringLiteral("测试组(3)"), QStringLiteral("未分组(5)")});
    box.setSelectedText(QStringLiteral("noGroup;工作室"));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    box.showPopup();
    auto* list = box.findChild<QListWidget*>();
    QVERIFY(waitFor([&] { return list->isVisible(); }, 3000));
    QTest::qWait(200);
    QDir().mkpath(QStringLiteral("shots"));
    // The popup is a window of its own and does not appear in a grab of the host, hence the second
    // picture.
    QVERIFY(host.grab().save(QStringLiteral("shots/pcombobox.png")));
    QVERIFY(list->window()->grab().save(QStringLiteral("shots/pcombobox-popup.png")));
    QCOMPARE(box.lineEdit()->text(), QStringLiteral("工作室;未分组"));
}

// Creates the application object that widgets need before the slots run. The moc include follows
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestPComboBox)
#include "tst_pcombobox.moc"
