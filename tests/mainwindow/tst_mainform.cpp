// The main window's form and modes, on windows signed in from a token
// against simcloud: the form's widgets (name, class, place or fixed size,
// text) with and without a sibling program, the left-panel toggle, the list
// height on resize, the search over the fixture's rows, the device-type menu
// and "set.ini", the scaling warning, and the minimised flag on the tiles.
// Windows made here are never destroyed: the destructor ends the process.
#include "foundation/Options.h"
#include "foundation/SessionGlobals.h"
#include "mainwindow/MainWindow.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/list/PListView.h"
#include "phoneview/tile/Phone.h"
#include "simcloud/client/SimCloud.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// A file that is missing or can't be opened gives an empty array, so a comparison before and after
// an action also works while "set.ini" does not exist yet.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Filtering is judged by the items' own visibility in the scene, so a row scrolled out of view
// still counts, while a hidden row or one with an empty id does not.
int visibleRows(PListView* list)
{
    int n = 0;
    // The cast makes the call resolve to QGraphicsView's own scene(), whatever PListView declares
    // under that name.
    for (QGraphicsItem* item : static_cast<QGraphicsView*>(list)->scene()->items())
        if (auto* row = dynamic_cast<PListItem*>(item); row && row->isVisible() && !row->id().isEmpty())
            ++n;
    return n;
}

// Runs the type menu and, once it is open, picks the entry with that text or
// (empty text) closes it without a choice; returns the checked entry's text.
QString runTypeMenu(MainWindow* window, const QString& pick)
{
    QString checked;
    // The timer has to be set before the menu is opened, because the open menu holds up the code
    // below and its event loop runs this lambda. The lambda fills the local by reference, so the
    // result depends on the slot returning after the menu has closed.
    QTimer::singleShot(300, window, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // The loop goes on after a match because it collects two things: the entry checked when
        // the menu opened and the entry to pick. With "已投屏设备" to pick while "所有设备" is checked, the
        // caller gets "所有设备".
        for (QAction* a : menu->actions()) {
            if (a->isChecked())
                checked = a->text();
            if (a->text() == pick)
                menu->setActiveAction(a);
        }
        // Return triggers the entry made active in the loop above, so the choice goes through the
        // menu's own key handling as a user's would.
        if (pick.isEmpty())
            menu->close();
        else
            QTest::keyClick(menu, Qt::Key_Return);
    });
    // The slot is looked up by name at run time, so this spelling must match the slot's exactly;
    // the compiler does not check it.
    QMetaObject::invokeMethod(window, "showAllTpyeMenu");
    return checked;
}

} // namespace

// Qt Test runs these slots in the order declared, and they share the two windows, so the order
// matters. formWidgets expects the status line of zero devices and must come before the polled
// devices are awaited in searchFiltersAndClears. Tests that change the panel, the type option or
// the screen rate set them back for those that follow.
class TestMainForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void formWidgets_data();
    void formWidgets();
    void siblingPlacement_data();
    void siblingPlacement();
    void leftPanelToggle();
    void listFollowsTheWindowHeight();
    void searchFiltersAndClears();
    void typeMenuWritesTheOption();
    void screenRateWarning();
    void minimisedFlagReachesTiles();

private:
    // Finds a descendant at any depth by object name and type, in the plain window unless another
    // is given. The result is null when no descendant has both that name and that type.
    template <typename T = QWidget> T* child(const char* name, MainWindow* w = nullptr)
    {
        return (w ? w : plain)->findChild<T*>(QString::fromLatin1(name));
    }

    SimCloud sim;
    // Becomes the current folder in initTestCase, which is why "set.ini" is later looked for here
    // and not in the folder the test was started from.
    QTemporaryDir workDir;
    MainWindow* plain = nullptr;   // no sibling program
    MainWindow* sibling = nullptr; // with one
    QString shotDir;               // the test's own folder, for screenshots
};

void TestMainForm::initTestCase()
{
    QVERIFY(workDir.isValid());
    // Must be read before the current folder changes in the next step, or the screenshots would go
    // into the temporary folder and vanish with it.
    shotDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workDir.path()));
    // Set before a window exists, so that data paths Qt derives from this variable on Linux lie
    // inside the temporary folder too.
    qputenv("XDG_DATA_HOME", QDir(workDir.path()).filePath(QStringLiteral(".data")).toUtf8());
    QVERIFY(sim.start());
    // The token has to be there before the first window is made: with an empty one the constructor
    // would wait in the modal login page.
    sessionToken.set(QStringLiteral("tok-demo-fixture"));
    // The name is set around the two constructions because the form is laid out for it there:
    // empty for the first window, filled for the second, then empty again for the rest of the run.
    oppositeExeName.set(QString());
    plain = new MainWindow;
    oppositeExeName.set(QStringLiteral("siblingrir"));
    sibling = new MainWindow;
    oppositeExeName.set(QString());
    // The second window is never shown. Checks that cover both windows therefore can't use
    // isVisible(), which is false for all children of an unshown window.
    plain->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(plain));
}

void TestMainForm::formWidgets_data()
{
    // The rows below stream their values in this column order and with these types; formWidgets
    // fetches them by column name.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");  // null: not checked
    QTest::addColumn<QSize>("fixedSize"); // -1 in a dimension: not fixed there
    QTest::addColumn<QString>("text");
    // A default QRect has width and height 0, which isNull() reports, so formWidgets skips the
    // geometry check for it.
    const QRect any;
    const QSize free(-1, -1);
    // The text column matters for buttons, labels and line edits; for other classes, as here, it
    // is not compared.
    QTest::newRow("widget") << "widget"
                            << "QWidget" << any << free << QString();
    // One dimension can be checked alone: here minimum and maximum height must both be 60, and the
    // width is left open.
    QTest::newRow("CTitleBar") << "CTitleBar"
                               << "TitleBar" << any << QSize(-1, 60) << QString();
    QTest::newRow("frame_left") << "frame_left"
                                << "QFrame" << any << QSize(281, -1) << QString();
    QTest::newRow("widget_2") << "widget_2"
                              << "QWidget" << any << QSize(3, -1) << QString();
    // The window writes the status line for no devices over the form's placeholder.
    const QString zero =
        QStringLiteral("<span style='font-size:14px; font-weight:bold; color:#a0a0a4;'>0</span>");
    // The text is compared character for character, so a change to the window's markup must be
    // repeated here and in statusLineAndBadge of tst_mainwindow.cpp. The three zeros are the
    // selected, the cast and the total devices.
    QTest::newRow("label_sta")
        << "label_sta"
        << "QLabel" << any << QSize(-1, 40)
        << "<div style='text-align:center;'><span style='font-family:微软雅黑; font-size:13px;'>"
           "<span style='color:#808000;'>&#9679;</span><span style='color:#a0a0a4;'>选中：</span>" +
               zero +
               "&nbsp;&nbsp;&nbsp;<span style='color:#00ff00;'>&#9679;</span><span "
               "style='color:#a0a0a4;'>已投屏：</span>" +
               zero +
               "&nbsp;&nbsp;&nbsp;<span style='color:#0000ff;'>&#9679;</span><span "
               "style='color:#a0a0a4;'>总设备：</span>" +
               zero + "</span></div>";
    QTest::newRow("graphicsView_table") << "graphicsView_table"
                                        << "PhonePanel" << any << free << QString();
    QTest::newRow("frame_Control") << "frame_Control"
                                   << "ClickableFrame" << any << free << QString();
    // Positions are relative to the parent widget. This row spans x 10 to 281, which ends at the
    // fixed width of frame_left.
    QTest::newRow("layoutWidget") << "layoutWidget"
                                  << "QWidget" << QRect(10, 68, 271, 32) << free << QString();
    QTest::newRow("layoutWidget_2") << "layoutWidget_2"
                                    << "QWidget" << QRect(2, 0, 281, 61) << free << QString();
    // The four buttons share one expectation, and the name serves as both row title and first
    // value. Their empty text is compared, so a caption on one of them would fail.
    for (const char* b : {"btn_Fixed", "btn_add", "btn_del", "btn_wifi"})
        QTest::newRow(b) << b << "QPushButton" << any << QSize(25, 25) << QString();
    QTest::newRow("label_2") << "label_2"
                             << "QLabel" << any << free << QStringLiteral("多选分组");
    QTest::newRow("label") << "label"
                           << "QLabel" << any << free << QStringLiteral("鼠标同步");
    QTest::newRow("label_3") << "label_3"
                             << "QLabel" << any << free << QStringLiteral("键盘同步");
    QTest::newRow("SB_OnlySelected") << "SB_OnlySelected"
                                     << "SwitchButton" << any << QSize(50, -1) << QString();
    QTest::newRow("checkBox") << "checkBox"
                              << "QCheckBox" << QRect(10, 10, 16, 16) << free << QString();
    // The two buttons split the 271 pixels from x 10 without a gap: 10 + 135 = 145, where the next
    // one starts, and 145 + 136 = 281.
    QTest::newRow("pushButton_local")
        << "pushButton_local"
        << "QPushButton" << QRect(10, 101, 135, 23) << free << QStringLiteral("普通手机");
    QTest::newRow("pushButton_cloud")
        << "pushButton_cloud"
        << "QPushButton" << QRect(145, 101, 136, 23) << free << QStringLiteral("rir");
    QTest::newRow("btnContract") << "btnContract"
                                 << "QPushButton" << QRect(0, 330, 16, 101) << free << QStringLiteral("<");
    // The trailing spaces belong to the text and are compared with it.
    QTest::newRow("checkBox_all") << "checkBox_all"
                                  << "QCheckBox" << any << free << QStringLiteral("全选    ");
    QTest::newRow("lineEdit") << "lineEdit"
                              << "QLineEdit" << any << free << QString();
    QTest::newRow("pushButton_upload") << "pushButton_upload"
                                       << "QPushButton" << any << free << QStringLiteral("文件上传");
    QTest::newRow("pushButton_pan") << "pushButton_pan"
                                    << "QPushButton" << any << free << QStringLiteral("个人云盘");
    QTest::newRow("pushButton_shop") << "pushButton_shop"
                                     << "QPushButton" << any << free << QStringLiteral("购买与续费");
    QTest::newRow("pushButton_code") << "pushButton_code"
                                     << "QPushButton" << any << free << QStringLiteral("激活码");
    QTest::newRow("pushButton_transPhone") << "pushButton_transPhone"
                                           << "QPushButton" << any << free << QStringLiteral("转移云手机");
    QTest::newRow("pushButton_discount") << "pushButton_discount"
                                         << "QPushButton" << any << free << QStringLiteral("邀请返利");
    QTest::newRow("pushButton_help") << "pushButton_help"
                                     << "QPushButton" << any << QSize(-1, 25) << QStringLiteral("常见问题");
    QTest::newRow("pushButton_globalSet") << "pushButton_globalSet"
                                          << "QPushButton" << any << free << QStringLiteral("全局设置");
    QTest::newRow("pushButton_size") << "pushButton_size"
                                     << "QPushButton" << any << free << QString();
    QTest::newRow("pushButton_trans") << "pushButton_trans"
                                      << "QPushButton" << any << free << QString();
    QTest::newRow("menubar") << "menubar"
                             << "QMenuBar" << any << free << QString();
}

void TestMainForm::formWidgets()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QFETCH(QSize, fixedSize);
    QFETCH(QString, text);
    // Both windows must meet the same row, so values that depend on the sibling program belong in
    // siblingPlacement instead. A failed check leaves the function, so the second window is not
    // looked at once the first has failed.
    for (MainWindow* w : {plain, sibling}) {
        QWidget* widget = w->findChild<QWidget*>(name);
        QVERIFY2(widget, qPrintable(name));
        // The lookup above accepts any QWidget, so the class is checked here by its exact
        // meta-object name: a plain QWidget in place of TitleBar would be found but fail.
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
        if (!geometry.isNull())
            QCOMPARE(widget->geometry(), geometry);
        // A fixed width means that minimum and maximum are equal; comparing both tells it from a
        // widget that merely has that width at the moment.
        if (fixedSize.width() >= 0) {
            QCOMPARE(widget->minimumWidth(), fixedSize.width());
            QCOMPARE(widget->maximumWidth(), fixedSize.width());
        }
        if (fixedSize.height() >= 0) {
            QCOMPARE(widget->minimumHeight(), fixedSize.height());
            QCOMPARE(widget->maximumHeight(), fixedSize.height());
        }
        // QCheckBox and QPushButton both come under QAbstractButton, so one branch covers them. A
        // widget that fits none of the three branches passes without a text check.
        if (auto* b = qobject_cast<QAbstractButton*>(widget))
            QCOMPARE(b->text(), text);
        else if (auto* l = qobject_cast<QLabel*>(widget))
            QCOMPARE(l->text(), text);
        else if (auto* e = qobject_cast<QLineEdit*>(widget))
            QCOMPARE(e->text(), text);
    }
}

void TestMainForm::siblingPlacement_data()
{
    QTest::addColumn<bool>("withSibling");
    QTest::addColumn<QRect>("list");
    QTest::addColumn<QPoint>("head");
    QTest::addColumn<QPoint>("cover");
    // With a sibling everything below the two list buttons moves down by 22: the head from 108 to
    // 130, the list from 110 to 132 and the cover from 150 to 172.
    QTest::newRow("no sibling") << false << QRect(0, 110, 281, 590) << QPoint(0, 108) << QPoint(10, 150);
    QTest::newRow("sibling") << true << QRect(0, 132, 281, 590) << QPoint(0, 130) << QPoint(10, 172);
}

void TestMainForm::siblingPlacement()
{
    QFETCH(bool, withSibling);
    QFETCH(QRect, list);
    QFETCH(QPoint, head);
    QFETCH(QPoint, cover);
    MainWindow* w = withSibling ? sibling : plain;
    // The list's height follows the window later; its place and width do not.
    QCOMPARE(child("graphicsView_list", w)->pos(), list.topLeft());
    QCOMPARE(child("graphicsView_list", w)->width(), list.width());
    QCOMPARE(child("headWidget", w)->pos(), head);
    QCOMPARE(child("headWidget", w)->size(), QSize(281, 30));
    QCOMPARE(child("label_cover", w)->pos(), cover);
    // isHidden() reads the widget's own hidden state, so it also gives an answer in the window
    // that was never shown.
    QVERIFY(child("label_cover", w)->isHidden());
    // The two buttons switch between the lists of the two programs and are hidden when there is no
    // sibling.
    QCOMPARE(child("pushButton_local", w)->isHidden(), !withSibling);
    QCOMPARE(child("pushButton_cloud", w)->isHidden(), !withSibling);
    // The wiring shows the single group box or the multi-select one as the
    // option says; a second window is not wired and keeps the form's state.
    if (w == plain)
        QCOMPARE(child("comboBox", w)->isHidden(), groupsSelect.get());
    else
        QVERIFY(child("comboBox", w)->isHidden());
    // The group box is reached by its place, as the first item of the row's layout, and recognised
    // by class name, so its header is not needed. widget() is null if that item is a spacer or a
    // nested layout.
    QWidget* groups = child("layoutWidget", w)->layout()->itemAt(0)->widget();
    QVERIFY(groups);
    QCOMPARE(QString::fromLatin1(groups->metaObject()->className()), QStringLiteral("PComboBox"));
    QCOMPARE(w->windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
}

// Two clicks bring the panel back, which the next test needs because it measures the panel's
// height. click() runs the connected slots at once on this thread, so no wait is needed before the
// checks.
void TestMainForm::leftPanelToggle()
{
    auto* toggle = child<QPushButton>("btnContract");
    QVERIFY(child("frame_left")->isVisible());
    toggle->click();
    QVERIFY(!child("frame_left")->isVisible());
    // isVisible() is also false when a parent is hidden, so this holds whether the label itself or
    // something around it was hidden.
    QVERIFY(!child("label_sta")->isVisible());
    QVERIFY(plain->grab().save(shotDir + QStringLiteral("/left-panel-hidden.png")));
    toggle->click();
    QVERIFY(child("frame_left")->isVisible());
    QVERIFY(child("label_sta")->isVisible());
}

// The list must stay 118 pixels shorter than the panel, both when the window grows and when it
// shrinks: a panel of 800 gives a list of 682.
void TestMainForm::listFollowsTheWindowHeight()
{
    plain->resize(1300, 900);
    // Waits for the panel to have grown first; otherwise the comparison below could already pass
    // on the sizes from before the resize.
    QTRY_VERIFY(child("frame_left")->height() > 700);
    QTRY_COMPARE(child("graphicsView_list")->height(), child("frame_left")->height() - 118);
    plain->resize(1274, 800);
    QTRY_COMPARE(child("graphicsView_list")->height(), child("frame_left")->height() - 118);
}

void TestMainForm::searchFiltersAndClears()
{
    auto* list = child<PListView>("graphicsView_list");
    // The fixture's devices come with the first poll.
    QTRY_VERIFY_WITH_TIMEOUT(visibleRows(list) >= 5, 20000);
    // Taken as found instead of as a fixed number, so that clearing the search is measured against
    // the same list.
    const int all = visibleRows(list);
    QVERIFY(plain->grab().save(shotDir + QStringLiteral("/mainwindow.png")));
    auto* edit = child<QLineEdit>("lineEdit");
    edit->setText(QStringLiteral("CP1003"));
    // setText() emits neither textEdited nor returnPressed, so the Return key is sent to start the
    // search as a user would.
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_COMPARE(visibleRows(list), 1);
    // An empty search text, confirmed with Return, must bring back all rows and not match nothing.
    edit->clear();
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_COMPARE(visibleRows(list), all);
}

void TestMainForm::typeMenuWritesTheOption()
{
    const QString ini = QDir(workDir.path()).filePath(QStringLiteral("set.ini"));
    // Gives a known start, the first entry, and comes before the file is read so that whatever
    // this write leaves in it is part of the "before" state.
    cBox_AllType.set(0);
    const QByteArray before = readFile(ini);
    // Closing the menu without a choice must change neither the file nor the option.
    QCOMPARE(runTypeMenu(plain, QString()), QStringLiteral("所有设备"));
    QCOMPARE(readFile(ini), before);
    QCOMPARE(cBox_AllType.get(), 0);
    // The returned text is the entry checked at opening, so it still names the old choice while
    // the option already holds the new one, 1. The next opening shows the check mark moved.
    QCOMPARE(runTypeMenu(plain, QStringLiteral("已投屏设备")), QStringLiteral("所有设备"));
    QCOMPARE(cBox_AllType.get(), 1);
    QVERIFY(readFile(ini).contains("cBox_AllType=1"));
    QCOMPARE(runTypeMenu(plain, QString()), QStringLiteral("已投屏设备"));
    QCOMPARE(cBox_AllType.get(), 1);
    // Goes back from 1 to 0, which tests the other direction and leaves the option as the test set
    // it at its start.
    QCOMPARE(runTypeMenu(plain, QStringLiteral("所有设备")), QStringLiteral("已投屏设备"));
    QCOMPARE(cBox_AllType.get(), 0);
}

void TestMainForm::screenRateWarning()
{
    // Counts visible top-level boxes by class name through the meta-object, which needs no header
    // of that class.
    auto boxes = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("MyMessageBox") && w->isVisible())
                ++n;
        return n;
    };
    // Other boxes may already be open, so the checks compare with this count instead of with zero.
    const int before = boxes();
    QVERIFY(QMetaObject::invokeMethod(plain, "screenRateCheck"));
    // That no box appears can't be waited for as a condition, so the test gives a late one 200 ms
    // to show up before it counts.
    QTest::qWait(200);
    QCOMPARE(boxes(), before);
    // Q_ARG must name the slot's parameter type exactly, since the call is matched by signature at
    // run time. At 125 the same check that was silent before must open one box more.
    QVERIFY(QMetaObject::invokeMethod(plain, "setScreenRate", Q_ARG(int, 125)));
    QVERIFY(QMetaObject::invokeMethod(plain, "screenRateCheck"));
    QTRY_COMPARE(boxes(), before + 1);
    QVERIFY(QMetaObject::invokeMethod(plain, "setScreenRate", Q_ARG(int, 100)));
}

void TestMainForm::minimisedFlagReachesTiles()
{
    auto* grid = child<PhonePanel>("graphicsView_table");
    // The ids are made up for this test, so the two tiles stand for no device of the fixture.
    const auto a = grid->addPhone(QStringLiteral("T1"), 1, QStringLiteral("a"), QString(), smallTileRect());
    const auto b = grid->addPhone(QStringLiteral("T2"), 2, QStringLiteral("b"), QString(), smallTileRect());
    plain->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(a->windowMinimized());
    // Checked without another wait: once the first tile has the flag, the second must have it too,
    // so the tiles have to be told in one pass.
    QVERIFY(b->windowMinimized());
    // A tile that was told otherwise meanwhile is not told again while the
    // window's flag does not change.
    b->setWindowMinimized(false);
    // Changes the window's state while the minimised bit stays set, so a state change arrives that
    // must not be passed on to the tiles.
    plain->setWindowState(Qt::WindowMinimized | Qt::WindowMaximized);
    QTest::qWait(200);
    QVERIFY(!b->windowMinimized());
    plain->setWindowState(Qt::WindowNoState);
    // Only the first tile can show this change, because the second was already set to false by
    // hand.
    QTRY_VERIFY(!a->windowMinimized());
    plain->showNormal();
}

// Creates the QApplication before the test object and its run, as widgets can't exist without one.
// The moc output is included below because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
