// Device groups in the main window against simcloud ("groups9": four groups
// with hot-keys, nine phones): the group box and its counts, "set_cloud.ini",
// the service requests of every edit and what a refusal leaves alone, the two
// filters, and the hot-keys pressed with xdotool on the test's own display.
// One window for the whole run; its destructor would end the process.
#include "device/DevicePhone.h"
#include "device/poll/ScanThread.h"
#include "device/records/DeviceFilter.h"
#include "device/registry/DeviceManager.h"
#include "foundation/GraphicsSetup.h"
#include "foundation/Options.h"
#include "foundation/SessionGlobals.h"
#include "foundation/widgets/MyMessageBox.h"
#include "foundation/widgets/PComboBox.h"
#include "foundation/widgets/SwitchButton.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/dialogs/GroupEdit.h"
#include "phoneview/list/PListItem.h"
#include "platform/QxtGlobalShortcut.h"
#include "simcloud/client/SimCloud.h"
#include "simcloud/client/WaitFor.h"
#include "tests/support/MainWindowTest.h"
#include "tests/support/OtherXClient.h"
#include "tests/support/OwnDisplay.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Goes into sessionToken before the window is built. The request checks read the token back
// through sessionToken.get() instead of using this constant, so they match whatever token is in
// force at that moment.
const QString fixtureToken = QStringLiteral("tok-demo-fixture");
// X keysyms of the Latin-1 letters equal their character codes, so the plain character serves as
// the keysym without a further X header.
constexpr xcb_keysym_t XK_k = 'k';
// Together with XK_k this is the chord the tests write as "Ctrl+Shift+K"; the two spellings have
// to stay in step, or the other client would hold a different key from the one the window asks
// for.
constexpr std::uint16_t ctrlShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;

// Filled by keepLog with trimmed lines. The tests mostly look for a whole line with contains(), so
// a longer line that merely includes the text does not count as a match.
QStringList logLines;
QtMessageHandler previousHandler = nullptr;

// Records first and then forwards, so the test log still gets every message once previousHandler
// is set. The null check covers messages that arrive between the installation of this handler and
// the assignment of the old one.
void keepLog(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    logLines << text.trimmed();
    if (previousHandler)
        previousHandler(type, context, text);
}

// The chord goes through the X server like a real key, so it reaches whichever client has grabbed
// it. execute() blocks until xdotool ends and gives a negative number if it could not be started,
// which also counts as false. The shortcut's own event is handled only when this process's event
// loop runs again, which is why callers follow up with QTRY_COMPARE or qWait.
bool press(const QString& chord)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), chord}) == 0;
}

// UTF-8 percent-encoding: a space becomes %20, never "+", and "&" becomes %26, so a group name
// cannot split the form body it is placed in.
QString encoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The path is relative, so it means the temporary directory only after initTestCase has changed
// into it. A file that cannot be opened reads as empty bytes, the same as an empty file.
QByteArray fileBytes()
{
    QFile file(QStringLiteral("set_cloud.ini"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QByteArray& bytes)
{
    QFile out(QStringLiteral("set_cloud.ini"));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(bytes);
}

struct FileGroup {
    int id;
    QString name;
    QString key;
};

// Array elements are numbered from 1 in the file and from 0 here: index 0 reads groups\1\id.
// Without a stored size the list is empty, and an absent key reads as an empty string. The file's
// order is kept, which lets a test take the group added last with last().
QList<FileGroup> fileGroups()
{
    QSettings settings(QStringLiteral("set_cloud.ini"), QSettings::IniFormat);
    QList<FileGroup> out;
    const int n = settings.beginReadArray(QStringLiteral("groups"));
    for (int i = 0; i < n; ++i) {
        settings.setArrayIndex(i);
        out.append({settings.value("id").toInt(), settings.value("name").toString(),
                    settings.value("key").toString()});
    }
    settings.endArray();
    return out;
}

QString fileKeyOf(int id)
{
    for (const FileGroup& g : fileGroups())
        if (g.id == id)
            return g.key;
    return QStringLiteral("<none>");
}

// What a GroupEdit showed and how the test answered it.
struct EditAnswer {
    EditAnswer(const QString& n, const QString& k) : name(n), key(k) {}
    QString name;
    QString key;
    bool accept = true;
    // Set only once a dialog was found and answered. Tests check it to tell an edit that was
    // refused later from a dialog that never opened.
    bool seen = false;
    // The shown values are copied out of the dialog before the answer overwrites its fields, so
    // they are what the window had filled in.
    QString shownName;
    QString shownKey;
    bool nameEnabled = true;
};

// Answers the next GroupEdit that opens, from inside its modal loop. The
// timer goes once it has answered; a caller that expects no dialog deletes it.
QTimer* answerNextEdit(EditAnswer* answer)
{
    // The call that opens the dialog does not return until the dialog closes, so the answer has to
    // be armed beforehand; the dialog's nested event loop then fires this timer. The lambda keeps
    // the raw pointer to the answer, so that object must live until the timer has answered or been
    // deleted.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* edit = qobject_cast<GroupEdit*>(w);
            if (!edit || !edit->isVisible())
                continue;
            answer->seen = true;
            answer->shownName = edit->lineEdit_name->text();
            answer->shownKey = edit->lineEdit_key->text();
            answer->nameEnabled = edit->lineEdit_name->isEnabled();
            edit->lineEdit_name->setText(answer->name);
            edit->lineEdit_key->setText(answer->key);
            (answer->accept ? edit->btn_ok : edit->btn_cancle)->click();
            // Stopped by hand because deleteLater acts only when control returns to an event loop;
            // until then another tick could answer a second dialog with the same data.
            timer->stop();
            timer->deleteLater();
            return;
        }
    });
    timer->start(20);
    return timer;
}

// Keeps the order in which sim.requests lists them, so last() is the latest request and a
// comparison with a one-element list also proves that nothing else was sent to that path.
QStringList requestBodies(SimCloud& sim, const QString& path)
{
    QStringList bodies;
    for (const QJsonValue& r : sim.requests(path))
        bodies << r.toObject().value("body").toString();
    return bodies;
}

// The "groupKey" value of the last UpdateConfig, as JSON.
QJsonObject lastUploadedKeys(SimCloud& sim)
{
    // No upload gives the same empty object as an upload without keys. Where the upload itself
    // matters, count the UpdateConfig requests too, as deleteGroupKeepsLaterKeys does.
    const QStringList bodies = requestBodies(sim, QStringLiteral("/api/user/UpdateConfig"));
    if (bodies.isEmpty())
        return {};
    // The client encodes "+" as %2B, so a plain "+" is not in its bodies.
    const QUrlQuery form(bodies.last());
    return QJsonDocument::fromJson(form.queryItemValue("value", QUrl::FullyDecoded).toUtf8()).object();
}

} // namespace

// Qt Test runs the slots in the order they are declared, and the later ones build on what the
// earlier ones leave behind. groupBoxScreenshot shows the window, addGroupSendsSavesAndBindsItsKey
// creates group 106 with Ctrl+Shift+T, and changeAndClearKeys gives group 103 Ctrl+Shift+U and
// takes the key from "全部"; the delete and refresh tests then press those keys. Moving a slot or
// running one alone changes its starting state. Most tests end by putting the box back to index 0,
// which the next one may count on.
class TestGroups : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void startShowsTheServiceGroups();
    void groupBoxScreenshot();
    void entryTexts_data();
    void entryTexts();
    void loadFromFile_data();
    void loadFromFile();
    void filtersAndLogLines();
    void hotKeysSelectTheirEntries();
    void refusedNewName_data();
    void refusedNewName();
    void addGroupSendsSavesAndBindsItsKey();
    void refusedAddKeepsEverything();
    void keyHeldByAnotherClient();
    void clearingAFailedKeyIsKept();
    void refusedRename_data();
    void refusedRename();
    void renameGroup();
    void changeAndClearKeys();
    void deleteDefaultsRefused_data();
    void deleteDefaultsRefused();
    void refusedDeleteKeepsEverything();
    void deleteGroupKeepsLaterKeys();
    void moveAndClearSelectedPhones();
    void refusedMoveKeepsTheRegistry();
    void refreshReloadsAndRestoresIndex();
    void cleanupTestCase();

private:
    // Looked up by object name at each call, so it needs the window to exist and the name in the
    // form to stay "comboBox".
    QComboBox* combo() const { return window->findChild<QComboBox*>(QStringLiteral("comboBox")); }
    QStringList entries() const;
    // The group hot-keys: the window's own; the settings dialog holds one of its own.
    QList<QxtGlobalShortcut*> groupShortcuts() const
    {
        return window->findChildren<QxtGlobalShortcut*>(QString(), Qt::FindDirectChildrenOnly);
    }
    // Counts objects, not keys in the file. A key that fails to register leaves no object, so
    // keyHeldByAnotherClient expects this number unchanged after its group is added.
    int shortcutCount() const { return groupShortcuts().size(); }
    // Waits for the message box the window opens, closes it and gives its text.
    QString nextMessage(int timeoutMs = 8000);
    void clearMessages() { messages.clear(); }
    void selectIndexOf(const QString& name);
    QStringList visibleRowIds() const;
    bool keyFree(const QString& key) const;

    SimCloud sim{QStringLiteral("groups9")};
    QTemporaryDir workDir;
    // The directory the test was started in, noted before the change into workDir, so that the
    // screenshots outlive the temporary directory.
    QString runDir;
    MainWindow* window = nullptr;
    QTimer messageWatch;
    // A queue between messageWatch, which appends the text of each box it closes, and nextMessage,
    // which takes the oldest. Tests clear it before an action so that an earlier text cannot pass
    // for the new one.
    QStringList messages;
};

QStringList TestGroups::entries() const
{
    QStringList out;
    for (int i = 0; i < combo()->count(); ++i)
        out << combo()->itemText(i);
    return out;
}

// A box that was closed while the triggering click was still running is already in the queue and
// is returned at once. Taking one text per call lets a test check two refusals in turn. On a
// timeout the placeholder text makes the caller's comparison fail with a readable reason.
QString TestGroups::nextMessage(int timeoutMs)
{
    if (!waitFor([this] { return !messages.isEmpty(); }, timeoutMs))
        return QStringLiteral("<no message>");
    return messages.takeFirst();
}

// The "(" after the name keeps one name from matching another that merely begins with it, and
// names with brackets must be given in full: "备用(旧)" finds "备用(旧)(1)". Choosing the entry that is
// already current emits no change signal, so tests that watch the filter start from another entry.
void TestGroups::selectIndexOf(const QString& name)
{
    for (int i = 0; i < combo()->count(); ++i) {
        if (combo()->itemText(i).startsWith(name + "(")) {
            combo()->setCurrentIndex(i);
            return;
        }
    }
    QFAIL(qPrintable("no entry " + name));
}

// Asks for all devices regardless of the chosen group and then looks at the rows themselves, so it
// measures what the filter did to the view. isVisible() needs every parent shown as well, so the
// result is empty until the window has been shown. Devices without a row are passed over.
QStringList TestGroups::visibleRowIds() const
{
    QStringList ids;
    for (const auto& device : Device::DeviceManager::instance()->getDeviceList(FilterAll)) {
        const QSharedPointer<PListItem> row = device->getListItem();
        if (row && row->isVisible())
            ids << device->getId();
    }
    return ids;
}

// Tries to take the key and gives it back when the probe goes out of scope. The result is false
// while the window or another X client holds the key. The probe has no parent, so it never counts
// in shortcutCount().
bool TestGroups::keyFree(const QString& key) const
{
    QxtGlobalShortcut probe(QKeySequence(key, QKeySequence::PortableText));
    return probe.isRegistered();
}

void TestGroups::initTestCase()
{
    // A skip here skips every test of the class: the key grabs and xdotool both need an X server.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X11 display");
    QVERIFY2(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("version")}) == 0,
             "xdotool is missing");
    oppositeExeName.set(QString());
    QVERIFY(workDir.isValid());
    runDir = QDir::currentPath();
    // From here on the relative "set_cloud.ini" lies in the temporary directory. This has to
    // happen before the window is created, so that a file in the start directory is neither read
    // nor overwritten.
    QVERIFY(QDir::setCurrent(workDir.path()));
    QVERIFY(sim.start());
    previousHandler = qInstallMessageHandler(keepLog);
    // Polls only at the start: later scans come from the refresh button alone.
    ScanThread::instance()->setSleepFunction(
        [](int ms) { QThread::msleep(ms == ScanThread::tickMs ? ulong(ms) * 50 : ulong(ms)); });
    // The boxes are closed from a timer because a modal box holds up the click that opened it; the
    // timer still fires inside the box's own event loop. The text is read before close(), and a
    // closed box is no longer visible, so the next tick does not record it twice. A box without
    // the label is still recorded, as an empty text.
    connect(&messageWatch, &QTimer::timeout, this, [this] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<MyMessageBox*>(w);
            if (!box || !box->isVisible())
                continue;
            auto* content = box->findChild<QLabel*>(QStringLiteral("MessageContent"));
            messages << (content ? content->text() : QString());
            box->close();
        }
    });
    messageWatch.start(20);
    // The multi-select box at start: shown instead of the combo, every group chosen 1 s later.
    groupsSelect.set(true);
    // Set before the window is constructed, so the first sign-in and refresh already run with it.
    sessionToken.set(fixtureToken);
    window = new MainWindow;
}

void TestGroups::startShowsTheServiceGroups()
{
    QVERIFY(window);
    auto* multi = window->findChild<PComboBox*>();
    QVERIFY(multi);
    // isHidden() tells whether the widget itself was hidden and does not depend on its parents, so
    // this choice between the two boxes can be checked even before the window is on screen.
    QVERIFY(combo()->isHidden());
    QVERIFY(!multi->isHidden());
    QVERIFY(window->findChild<SwitchButton*>(QStringLiteral("SB_OnlySelected"))->isChecked());
    QVERIFY(waitFor([this] { return !window->refreshPending(); }, 15000));
    QTRY_COMPARE_WITH_TIMEOUT(multi->selectedText(), QStringLiteral("全部分组"), 5000);
    // The boxes must swap within this call, as the checks that follow do not wait.
    groupsSelect.set(false);
    QVERIFY(!combo()->isHidden());
    QVERIFY(multi->isHidden());
    QVERIFY(!window->findChild<SwitchButton*>(QStringLiteral("SB_OnlySelected"))->isChecked());

    // The counts add up: 3 + 3 + 2 + 1 + 0 gives the 9 of "全部". They arrive with the service's
    // answers, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(
        entries(), (QStringList{"全部(9)", "未分组(3)", "工作室A(3)", "测试组(2)", "备用(旧)(1)", "空组(0)"}),
        5000);
    QList<int> data;
    for (int i = 0; i < combo()->count(); ++i)
        data << combo()->itemData(i).toInt();
    // 0 and 1 are the two built-in entries, the rest are the service's group ids. Later tests find
    // groups by this item data because an index shifts when a group is deleted.
    QCOMPARE(data, (QList<int>{0, 1, 101, 102, 103, 104}));
    // The sign-in brought the service's keys into the file; three groups and "全部" hold one.
    QCOMPARE(QSettings("set_cloud.ini", QSettings::IniFormat).value("groupAllKey").toString(),
             QStringLiteral("Ctrl+Shift+Q"));
    QCOMPARE(fileKeyOf(101), QStringLiteral("Ctrl+Shift+W"));
    QCOMPARE(shortcutCount(), 4);
    // The multi-select box mirrors the entries from "未分组" on.
    QCOMPARE(multi->rowCount(), 6);
}

// Besides the pictures this puts the window on the screen, which visibleRowIds() in the later
// tests depends on. The directory is created first because save() does not create one.
void TestGroups::groupBoxScreenshot()
{
    window->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::qWait(300);
    QDir(runDir).mkpath(QStringLiteral("screenshots"));
    QWidget* box = combo()->parentWidget();
    QVERIFY(box->grab().save(runDir + QStringLiteral("/screenshots/groupbox.png")));
    combo()->showPopup();
    QTest::qWait(300);
    // The open list is a top-level window of its own, so it would not appear in a picture of the
    // box's parent.
    QWidget* popup = combo()->view()->window();
    QVERIFY(popup->grab().save(runDir + QStringLiteral("/screenshots/groupbox_popup.png")));
    combo()->hidePopup();
}

// "noGroup" is the internal name of the entry shown as "未分组", and both directions are covered:
// text to name and name to text. A count of -1 means keep what is there, so renaming "A(12)" to
// "B" gives "B(12)"; 0 is a real count and gives "C(0)".
void TestGroups::entryTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("afterSet");
    QTest::newRow("ungrouped") << "未分组(3)"
                               << "noGroup"
                               << "noGroup" << 7 << "未分组(7)";
    QTest::newRow("bracket in name") << "A(b)(2)"
                                     << "A(b)"
                                     << "A(b)" << 5 << "A(b)(5)";
    QTest::newRow("count kept") << "A(12)"
                                << "A"
                                << "B" << -1 << "B(12)";
    QTest::newRow("no bracket") << "plain"
                                << "plain"
                                << "C" << 0 << "C(0)";
}

// groupNameAt cuts at the last "(", setGroupItemText keeps or sets the count.
void TestGroups::entryTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, newName);
    QFETCH(int, count);
    QFETCH(QString, afterSet);
    // A scratch entry with an id that no group of the fixture has. It goes to the end, so the
    // indexes of the real entries stay as they are, and it is removed again below.
    window->addGroupItem(QStringLiteral("x"), 9999);
    const int index = combo()->count() - 1;
    QCOMPARE(combo()->itemText(index), QStringLiteral("x(0)"));
    combo()->setItemText(index, text);
    QCOMPARE(window->groupNameAt(index), name);
    combo()->setCurrentIndex(index);
    // An index of -1 stands for the current entry, which was just set to the scratch one.
    QCOMPARE(window->groupNameAt(-1), name);
    window->setGroupItemText(index, newName, count);
    QCOMPARE(combo()->itemText(index), afterSet);
    // The selection leaves the scratch entry before it is removed, so the box does not have to
    // pick a new current entry by itself.
    combo()->setCurrentIndex(0);
    combo()->removeItem(index);
}

// The next id comes from maxGroupId and not from the groups listed: 7 in the file gives 8, while
// the last row has no maxGroupId and gives 3 although its group has id 3. The shortcut count
// covers only keys of entries that were loaded, so the Ctrl+Shift+W of the nameless group in the
// second row adds nothing, and the groupAllKey of the last row counts as one.
void TestGroups::loadFromFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("nextId");
    QTest::addColumn<int>("shortcuts");
    QTest::newRow("empty file") << QByteArray() << QStringList{"全部(0)", "未分组(0)"} << 3 << 0;
    QTest::newRow("empty name skipped")
        << QByteArray("[General]\nmaxGroupId=7\ngroupAllKey=\n"
                      "groups\\1\\id=5\ngroups\\1\\name=\ngroups\\1\\key=Ctrl+Shift+W\n"
                      "groups\\2\\id=7\ngroups\\2\\name=B\ngroups\\2\\key=Ctrl+Shift+E\n"
                      "groups\\size=2\n")
        << QStringList{"全部(0)", "未分组(0)", "B(0)"} << 8 << 1;
    QTest::newRow("all key and a keyless group")
        << QByteArray("[General]\ngroupAllKey=Ctrl+Shift+Q\n"
                      "groups\\1\\id=3\ngroups\\1\\name=C\ngroups\\1\\key=\ngroups\\size=1\n")
        << QStringList{"全部(0)", "未分组(0)", "C(0)"} << 3 << 1;
}

// The entries, maxGroupId and hot-keys from a file alone; every object of
// the earlier load is gone, so its keys are free again.
void TestGroups::loadFromFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, entries);
    QFETCH(int, nextId);
    QFETCH(int, shortcuts);
    const QByteArray original = fileBytes();
    // Back to the service's groups, in the file and on the service, however the row ends.
    auto restore = qScopeGuard([this, original] {
        // The order matters: the file must be back before loadGroups reads it, and saveGroups then
        // uploads those keys over whatever the row had sent. A load starts every entry at 0, so
        // the counts are worked out again last.
        writeFile(original);
        window->loadGroups();
        window->saveGroups();
        window->refreshGroupCounts();
    });
    writeFile(file);
    window->loadGroups();
    // The fetched column has the same name as the method, so this-> is needed to reach the method.
    QCOMPARE(this->entries(), entries);
    QCOMPARE(window->nextGroupId(), nextId);
    QCOMPARE(shortcutCount(), shortcuts);
    if (shortcuts == 0)
        QVERIFY(keyFree(QStringLiteral("Ctrl+Shift+W")));
    if (QTest::currentDataTag() == QLatin1String("empty name skipped")) {
        // The next save drops the element without a name.
        sim.clearRequests();
        window->saveGroups();
        // The file started with two elements and maxGroupId=7. After the save one element is left
        // and the number is the 8 that nextGroupId() gave out above. The upload holds group 7
        // alone, since the empty key of "全部" is left out.
        const QList<FileGroup> saved = fileGroups();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved[0].name, QStringLiteral("B"));
        QCOMPARE(QSettings("set_cloud.ini", QSettings::IniFormat).value("maxGroupId").toInt(), 8);
        QCOMPARE(lastUploadedKeys(sim), QJsonObject({{"7", "Ctrl+Shift+E"}}));
    }
}

// Both filters with their log lines; the multi-select texts for nothing and for all.
void TestGroups::filtersAndLogLines()
{
    logLines.clear();
    selectIndexOf(QStringLiteral("测试组"));
    // The log line is written during the selection itself and is checked at once; the rows follow
    // later, so they are waited for.
    QVERIFY(logLines.contains(QStringLiteral("切换分组：测试组")));
    QTRY_COMPARE(visibleRowIds(), (QStringList{"CP2004", "CP2005"}));
    QCOMPARE(combo()->count(), 6);
    selectIndexOf(QStringLiteral("未分组"));
    // The log uses the internal name for "未分组", and for "全部" it writes no name at all.
    QVERIFY(logLines.contains(QStringLiteral("切换分组：noGroup")));
    QTRY_COMPARE(visibleRowIds(), (QStringList{"CP2007", "CP2008", "CP2009"}));
    combo()->setCurrentIndex(0);
    QVERIFY(logLines.contains(QStringLiteral("切换分组：")));
    QTRY_COMPARE(visibleRowIds().size(), 9);

    auto* multi = window->findChild<PComboBox*>();
    groupsSelect.set(true);
    QVERIFY(combo()->isHidden());
    logLines.clear();
    // An empty selection has its own log text and hides every row. That differs from choosing all
    // groups, which logs an empty name and shows all nine.
    multi->setSelectedText(QString());
    QVERIFY(logLines.contains(QStringLiteral("切换多选分组：...未选中任何分组...")));
    QTRY_VERIFY(visibleRowIds().isEmpty());
    multi->setSelectedText(QStringLiteral("测试组;备用(旧)"));
    QVERIFY(logLines.contains(QStringLiteral("切换多选分组：测试组;备用(旧)")));
    QTRY_COMPARE(visibleRowIds(), (QStringList{"CP2004", "CP2005", "CP2006"}));
    // The same selection again is not handled twice.
    logLines.clear();
    // Called directly with an unchanged selection, as a repeated signal from the box would do; the
    // missing log line shows that the filter was not run again.
    window->changeGroupSelected();
    QVERIFY(!logLines.join('\n').contains(QStringLiteral("切换多选分组")));
    multi->setSelectAll();
    QVERIFY2(logLines.contains(QStringLiteral("切换多选分组：")), qPrintable(logLines.join('|')));
    QTRY_COMPARE(visibleRowIds().size(), 9);
    // Off again: the single box's current entry filters.
    selectIndexOf(QStringLiteral("工作室A"));
    groupsSelect.set(false);
    QVERIFY(!combo()->isHidden());
    QTRY_COMPARE(visibleRowIds(), (QStringList{"CP2001", "CP2002", "CP2003"}));
    combo()->setCurrentIndex(0);
}

// Pressed on the display: a group's key selects its entry and the views
// show that group; "全部"'s key selects index 0.
void TestGroups::hotKeysSelectTheirEntries()
{
    // Starts away from the entry to be selected, so the change can come only from the key. In the
    // fixture Ctrl+Shift+E belongs to group 102 at index 3 and Ctrl+Shift+R to group 103 at index
    // 4.
    combo()->setCurrentIndex(0);
    QVERIFY(press(QStringLiteral("ctrl+shift+e")));
    QTRY_COMPARE(combo()->currentIndex(), 3);
    QTRY_COMPARE(visibleRowIds(), (QStringList{"CP2004", "CP2005"}));
    QVERIFY(press(QStringLiteral("ctrl+shift+r")));
    QTRY_COMPARE(combo()->currentIndex(), 4);
    QVERIFY(press(QStringLiteral("ctrl+shift+q")));
    QTRY_COMPARE(combo()->currentIndex(), 0);
    QTRY_COMPARE(visibleRowIds().size(), 9);
}

void TestGroups::refusedNewName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("existing group") << "测试组";
    QTest::newRow("the ungrouped entry") << "未分组";
}

// The duplicate is found by the window itself: no AddGroup request leaves it, and the file stays
// the same byte for byte. The text "未分组" is refused although no service group has that name.
void TestGroups::refusedNewName()
{
    QFETCH(QString, name);
    sim.clearRequests();
    clearMessages();
    const QStringList before = entries();
    const QByteArray file = fileBytes();
    EditAnswer answer{name, QStringLiteral("Ctrl+Shift+T")};
    answerNextEdit(&answer);
    window->findChild<QPushButton*>(QStringLiteral("btn_add"))->click();
    QVERIFY(answer.seen);
    QCOMPARE(answer.shownName, QString());
    QCOMPARE(nextMessage(), name + QStringLiteral("已经存在！"));
    QCOMPARE(entries(), before);
    QCOMPARE(fileBytes(), file);
    QVERIFY(sim.requests(QStringLiteral("/api/user/AddGroup")).isEmpty());
    QVERIFY(sim.requests(QStringLiteral("/api/user/UpdateConfig")).isEmpty());
    // The key of a refused name was never taken.
    QVERIFY(keyFree(QStringLiteral("Ctrl+Shift+T")));
}

void TestGroups::addGroupSendsSavesAndBindsItsKey()
{
    // A group before the one under test, deleted again at the end.
    EditAnswer earlier{QStringLiteral("临时组"), QString()};
    answerNextEdit(&earlier);
    window->findChild<QPushButton*>(QStringLiteral("btn_add"))->click();
    QCOMPARE(entries().last(), QStringLiteral("临时组(0)"));
    sim.clearRequests();
    EditAnswer answer{QStringLiteral("新 组&1"), QStringLiteral("Ctrl+Shift+T")};
    answerNextEdit(&answer);
    window->findChild<QPushButton*>(QStringLiteral("btn_add"))->click();
    QVERIFY(answer.seen);
    // The encoded name is written out by hand here rather than made with encoded(), so the test
    // fixes the exact bytes: the space is %20, and "&1" is %261, that is %26 followed by the digit
    // 1.
    QCOMPARE(requestBodies(sim, QStringLiteral("/api/user/AddGroup")),
             QStringList{"token=" + encoded(sessionToken.get()) + "&name=%E6%96%B0%20%E7%BB%84%261"});
    QCOMPARE(entries().last(), QStringLiteral("新 组&1(0)"));
    const int newId = combo()->itemData(combo()->count() - 1).toInt();
    // The fixture's ids end at 104 and the temporary group took 105, so this one gets 106.
    // deleteGroupKeepsLaterKeys looks the group up by that id.
    QCOMPARE(newId, 106);
    const QList<FileGroup> saved = fileGroups();
    QCOMPARE(saved.last().id, 106);
    QCOMPARE(saved.last().name, QStringLiteral("新 组&1"));
    QCOMPARE(saved.last().key, QStringLiteral("Ctrl+Shift+T"));
    QCOMPARE(lastUploadedKeys(sim).value("106").toString(), QStringLiteral("Ctrl+Shift+T"));
    QCOMPARE(lastUploadedKeys(sim).value("groupAllKey").toString(), QStringLiteral("Ctrl+Shift+Q"));
    combo()->setCurrentIndex(0);
    QVERIFY(press(QStringLiteral("ctrl+shift+t")));
    QTRY_COMPARE(combo()->currentIndex(), combo()->count() - 1);
    // The earlier group goes: the key follows its group to the entry before.
    combo()->setCurrentIndex(combo()->count() - 2);
    window->deleteGroup();
    QCOMPARE(combo()->currentIndex(), 0);
    QCOMPARE(entries().last(), QStringLiteral("新 组&1(0)"));
    QVERIFY(press(QStringLiteral("ctrl+shift+t")));
    QTRY_COMPARE(combo()->currentIndex(), combo()->count() - 1);
    combo()->setCurrentIndex(0);
}

void TestGroups::refusedAddKeepsEverything()
{
    sim.clearRequests();
    clearMessages();
    const QStringList before = entries();
    const QByteArray file = fileBytes();
    const int objects = shortcutCount();
    // The refusal comes with status 200, so the window has to recognise it from the JSON body and
    // show its message.
    sim.setCanned(QStringLiteral("/api/user/AddGroup"), 200, R"({"message":"分组数量已达上限"})", 0, 1);
    EditAnswer answer{QStringLiteral("被拒组"), QStringLiteral("Ctrl+Shift+Y")};
    answerNextEdit(&answer);
    window->findChild<QPushButton*>(QStringLiteral("btn_add"))->click();
    QCOMPARE(nextMessage(), QStringLiteral("分组数量已达上限"));
    QCOMPARE(sim.requests(QStringLiteral("/api/user/AddGroup")).size(), 1);
    QCOMPARE(entries(), before);
    QCOMPARE(fileBytes(), file);
    QVERIFY(sim.requests(QStringLiteral("/api/user/UpdateConfig")).isEmpty());
    QCOMPARE(shortcutCount(), objects);
    // The key was given back at once: it selects nothing and registers again.
    combo()->setCurrentIndex(2);
    QVERIFY(press(QStringLiteral("ctrl+shift+y")));
    // A fixed wait, because something that must not happen cannot be polled for: an immediate
    // comparison would pass before a late shortcut event had been handled.
    QTest::qWait(500);
    QCOMPARE(combo()->currentIndex(), 2);
    QVERIFY(keyFree(QStringLiteral("Ctrl+Shift+Y")));
    combo()->setCurrentIndex(0);
}

// A key another X client holds is logged, not taken, and the group comes without it.
void TestGroups::keyHeldByAnotherClient()
{
    // X lets only one client grab a given key combination, so the window's attempt fails while
    // this object holds it. The grab must come before the group is added, and the object has to
    // last to the end of the test.
    OtherXClient other;
    QVERIFY(other.grab(XK_k, ctrlShift));
    logLines.clear();
    sim.clearRequests();
    const int objects = shortcutCount();
    EditAnswer answer{QStringLiteral("外键组"), QStringLiteral("Ctrl+Shift+K")};
    answerNextEdit(&answer);
    window->findChild<QPushButton*>(QStringLiteral("btn_add"))->click();
    QVERIFY(logLines.contains(QStringLiteral("注册分组切换热键(Ctrl+Shift+K)失败！")));
    QCOMPARE(entries().last(), QStringLiteral("外键组(0)"));
    QCOMPARE(shortcutCount(), objects);
    const int id = combo()->itemData(combo()->count() - 1).toInt();
    QCOMPARE(fileKeyOf(id), QString());
    QVERIFY(!lastUploadedKeys(sim).contains(QString::number(id)));
    combo()->setCurrentIndex(0);
    QVERIFY(press(QStringLiteral("ctrl+shift+k")));
    QTest::qWait(500);
    QCOMPARE(combo()->currentIndex(), 0);
}

// A loaded key that could not be registered is still cleared for good.
void TestGroups::clearingAFailedKeyIsKept()
{
    OtherXClient other;
    QVERIFY(other.grab(XK_k, ctrlShift));
    {
        // The inner block matters: the settings object writes its changes out when it is
        // destroyed, and loadGroups must find them in the file. The array is opened for reading
        // only to learn its size, which is passed on so that the write keeps all elements. Group
        // 104 had no key until now.
        QSettings settings(QStringLiteral("set_cloud.ini"), QSettings::IniFormat);
        const int n = settings.beginReadArray(QStringLiteral("groups"));
        settings.endArray();
        settings.beginWriteArray(QStringLiteral("groups"), n);
        for (int i = 0; i < n; ++i) {
            settings.setArrayIndex(i);
            if (settings.value("id").toInt() == 104)
                settings.setValue("key", QStringLiteral("Ctrl+Shift+K"));
        }
        settings.endArray();
    }
    logLines.clear();
    window->loadGroups();
    QVERIFY(logLines.contains(QStringLiteral("注册分组切换热键(Ctrl+Shift+K)失败！")));
    selectIndexOf(QStringLiteral("空组"));
    EditAnswer answer{QStringLiteral("空组"), QString()};
    answerNextEdit(&answer);
    window->modifyGroup();
    QVERIFY(answer.seen);
    // The dialog offers the key from the loaded data although no shortcut object exists for it.
    // Clearing it must therefore be saved even with no registered key to remove.
    QCOMPARE(answer.shownKey, QStringLiteral("Ctrl+Shift+K"));
    QCOMPARE(fileKeyOf(104), QString());
    window->loadGroups();
    QCOMPARE(fileKeyOf(104), QString());
    combo()->setCurrentIndex(0);
}

// An empty canned reply marks the rows that the window refuses by itself, without any request. In
// the last row "message" is empty and the text stands in "data", so the box must fall back to that
// field.
void TestGroups::refusedRename_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QByteArray>("canned");
    QTest::addColumn<QString>("message");
    QTest::newRow("existing name") << "工作室A" << QByteArray() << "修改失败，此名称已经存在";
    QTest::newRow("the ungrouped entry") << "未分组" << QByteArray() << "修改失败，此名称已经存在";
    QTest::newRow("service refuses") << "测试三组" << QByteArray(R"({"message":"","data":"分组不存在"})")
                                     << "分组不存在";
}

void TestGroups::refusedRename()
{
    QFETCH(QString, newName);
    QFETCH(QByteArray, canned);
    QFETCH(QString, message);
    selectIndexOf(QStringLiteral("测试组"));
    const int index = combo()->currentIndex();
    sim.clearRequests();
    clearMessages();
    const QStringList before = entries();
    const QByteArray file = fileBytes();
    if (!canned.isEmpty())
        sim.setCanned(QStringLiteral("/api/user/UpdateGroup"), 200, canned, 0, 1);
    // The key is the one the group already has, so the name is the only change under test.
    EditAnswer answer{newName, QStringLiteral("Ctrl+Shift+E")};
    answerNextEdit(&answer);
    window->findChild<QPushButton*>(QStringLiteral("btn_Fixed"))->click();
    QVERIFY(answer.seen);
    QCOMPARE(answer.shownName, QStringLiteral("测试组"));
    QVERIFY(answer.nameEnabled);
    QCOMPARE(nextMessage(), message);
    QCOMPARE(sim.requests(QStringLiteral("/api/user/UpdateGroup")).size(), canned.isEmpty() ? 0 : 1);
    QCOMPARE(entries(), before);
    QCOMPARE(combo()->currentIndex(), index);
    QCOMPARE(fileBytes(), file);
    QVERIFY(sim.requests(QStringLiteral("/api/user/UpdateConfig")).isEmpty());
    // The phones are filed under the group's name in the registry, so a rename applied too early
    // would show up here as an empty list.
    QCOMPARE(Device::DeviceManager::instance()->getDeviceList(FilterGroup, QStringLiteral("测试组")).size(),
             2);
    combo()->setCurrentIndex(0);
}

void TestGroups::renameGroup()
{
    selectIndexOf(QStringLiteral("测试组"));
    const int index = combo()->currentIndex();
    sim.clearRequests();
    EditAnswer answer{QStringLiteral("测试二组"), QStringLiteral("Ctrl+Shift+E")};
    answerNextEdit(&answer);
    window->findChild<QPushButton*>(QStringLiteral("btn_Fixed"))->click();
    // The service is told the group's id and the new name; the old name is not sent.
    QCOMPARE(
        requestBodies(sim, QStringLiteral("/api/user/UpdateGroup")),
        QStringList{"token=" + encoded(sessionToken.get()) + "&groupID=102&newName=" + encoded("测试二组")});
    QCOMPARE(combo()->itemText(index), QStringLiteral("测试二组(2)"));
    // The group's two phones must be found under the new name and none under the old, or the
    // filter for the renamed entry would come up empty.
    QCOMPARE(Device::DeviceManager::instance()->getDeviceList(FilterGroup, QStringLiteral("测试二组")).size(),
             2);
    QVERIFY(
        Device::DeviceManager::instance()->getDeviceList(FilterGroup, QStringLiteral("测试组")).isEmpty());
    bool found = false;
    for (const FileGroup& g : fileGroups())
        found = found || (g.id == 102 && g.name == QStringLiteral("测试二组"));
    QVERIFY(found);
    QCOMPARE(sim.requests(QStringLiteral("/api/user/UpdateConfig")).size(), 1);
    // Same key: no second save.
    combo()->setCurrentIndex(0);
    QVERIFY(press(QStringLiteral("ctrl+shift+e")));
    QTRY_COMPARE(combo()->currentIndex(), index);
    combo()->setCurrentIndex(0);
}

// A changed key frees the old one at once; a cleared key leaves none; "全部" the same.
void TestGroups::changeAndClearKeys()
{
    selectIndexOf(QStringLiteral("备用(旧)"));
    const int index = combo()->currentIndex();
    sim.clearRequests();
    EditAnswer change{QStringLiteral("备用(旧)"), QStringLiteral("Ctrl+Shift+U")};
    answerNextEdit(&change);
    window->modifyGroup();
    QCOMPARE(change.shownKey, QStringLiteral("Ctrl+Shift+R"));
    // Only the key differs, so the service's rename call is not made; the new key travels with
    // UpdateConfig alone.
    QVERIFY(sim.requests(QStringLiteral("/api/user/UpdateGroup")).isEmpty());
    QCOMPARE(fileKeyOf(103), QStringLiteral("Ctrl+Shift+U"));
    QCOMPARE(lastUploadedKeys(sim).value("103").toString(), QStringLiteral("Ctrl+Shift+U"));
    combo()->setCurrentIndex(0);
    QVERIFY(press(QStringLiteral("ctrl+shift+r")));
    QTest::qWait(500);
    QCOMPARE(combo()->currentIndex(), 0);
    QVERIFY(keyFree(QStringLiteral("Ctrl+Shift+R")));
    QVERIFY(press(QStringLiteral("ctrl+shift+u")));
    QTRY_COMPARE(combo()->currentIndex(), index);

    // "全部": the name is fixed, only the key changes.
    combo()->setCurrentIndex(0);
    // The dialog's name field is disabled for "全部", but setText still works on it, so this text
    // does reach the field.
    EditAnswer all{QStringLiteral("ignored"), QStringLiteral("Ctrl+Shift+A")};
    answerNextEdit(&all);
    window->modifyGroup();
    QCOMPARE(all.shownName, QStringLiteral("全部"));
    QVERIFY(!all.nameEnabled);
    QCOMPARE(all.shownKey, QStringLiteral("Ctrl+Shift+Q"));
    QCOMPARE(QSettings("set_cloud.ini", QSettings::IniFormat).value("groupAllKey").toString(),
             QStringLiteral("Ctrl+Shift+A"));
    QVERIFY(keyFree(QStringLiteral("Ctrl+Shift+Q")));
    // Leaves index 0 first, since the key of "全部" leads there and would otherwise change nothing
    // that can be seen.
    combo()->setCurrentIndex(index);
    QVERIFY(press(QStringLiteral("ctrl+shift+a")));
    QTRY_COMPARE(combo()->currentIndex(), 0);

    const int objects = shortcutCount();
    // The key press has just made "全部" the current entry, so modifyGroup edits that one. With an
    // empty key its entry vanishes from the upload instead of being sent empty, and its shortcut
    // object is destroyed.
    EditAnswer clearAll{QString(), QString()};
    answerNextEdit(&clearAll);
    window->modifyGroup();
    QCOMPARE(QSettings("set_cloud.ini", QSettings::IniFormat).value("groupAllKey").toString(), QString());
    QVERIFY(!lastUploadedKeys(sim).contains("groupAllKey"));
    QCOMPARE(shortcutCount(), objects - 1);
    QVERIFY(keyFree(QStringLiteral("Ctrl+Shift+A")));

    // "未分组" offers nothing to edit.
    combo()->setCurrentIndex(1);
    EditAnswer none{QStringLiteral("x"), QStringLiteral("Ctrl+Shift+Z")};
    QTimer* unanswered = answerNextEdit(&none);
    window->modifyGroup();
    QTest::qWait(200);
    QVERIFY(!none.seen);
    // No dialog came, so the timer is still polling with a pointer to a local object; it has to go
    // before that object does.
    delete unanswered;
    combo()->setCurrentIndex(0);
}

void TestGroups::deleteDefaultsRefused_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("message");
    QTest::newRow("all") << 0 << "全部 为默认，无法删除!";
    QTest::newRow("ungrouped") << 1 << "未分组 为默认，无法删除!";
}

// Both built-in entries are turned down before anything is sent, so the service never sees their
// ids 0 and 1 in a delete request.
void TestGroups::deleteDefaultsRefused()
{
    QFETCH(int, index);
    QFETCH(QString, message);
    combo()->setCurrentIndex(index);
    sim.clearRequests();
    clearMessages();
    const QStringList before = entries();
    window->findChild<QPushButton*>(QStringLiteral("btn_del"))->click();
    QCOMPARE(nextMessage(), message);
    QVERIFY(sim.requests(QStringLiteral("/api/user/DeleteGroup")).isEmpty());
    QCOMPARE(entries(), before);
    combo()->setCurrentIndex(0);
}

void TestGroups::refusedDeleteKeepsEverything()
{
    selectIndexOf(QStringLiteral("工作室A"));
    const int index = combo()->currentIndex();
    sim.clearRequests();
    clearMessages();
    const QStringList before = entries();
    const QByteArray file = fileBytes();
    sim.setCanned(QStringLiteral("/api/user/DeleteGroup"), 200, R"({"message":"","data":"分组不存在"})", 0,
                  1);
    window->findChild<QPushButton*>(QStringLiteral("btn_del"))->click();
    QCOMPARE(nextMessage(), QStringLiteral("分组不存在"));
    QCOMPARE(entries(), before);
    QCOMPARE(combo()->currentIndex(), index);
    QCOMPARE(fileBytes(), file);
    QCOMPARE(Device::DeviceManager::instance()->getDeviceList(FilterGroup, QStringLiteral("工作室A")).size(),
             3);
    // The window still holds the key, so the probe fails: a refused delete must not release it.
    QVERIFY(!keyFree(QStringLiteral("Ctrl+Shift+W")));
    combo()->setCurrentIndex(0);
}

// Deleting the first group: the box goes to "全部", its phones to "未分组",
// its key is free, and a later group's key still selects that group.
void TestGroups::deleteGroupKeepsLaterKeys()
{
    selectIndexOf(QStringLiteral("工作室A"));
    sim.clearRequests();
    window->findChild<QPushButton*>(QStringLiteral("btn_del"))->click();
    QCOMPARE(requestBodies(sim, QStringLiteral("/api/user/DeleteGroup")),
             QStringList{"token=" + encoded(sessionToken.get()) + "&groupID=101"});
    QCOMPARE(combo()->currentIndex(), 0);
    QCOMPARE(combo()->findData(101), -1);
    // The three phones of the deleted group join the three that had none, which makes 6.
    QTRY_COMPARE(combo()->itemText(1), QStringLiteral("未分组(6)"));
    QCOMPARE(Device::DeviceManager::instance()->getDeviceList(FilterGroup, QStringLiteral("noGroup")).size(),
             6);
    for (const FileGroup& g : fileGroups())
        QVERIFY(g.id != 101);
    QCOMPARE(sim.requests(QStringLiteral("/api/user/UpdateConfig")).size(), 1);
    QVERIFY(!lastUploadedKeys(sim).contains("101"));
    QVERIFY(keyFree(QStringLiteral("Ctrl+Shift+W")));
    QVERIFY(press(QStringLiteral("ctrl+shift+w")));
    QTest::qWait(500);
    QCOMPARE(combo()->currentIndex(), 0);
    // The group loaded with id 103 moved up one entry; its key follows it.
    QVERIFY(press(QStringLiteral("ctrl+shift+u")));
    // The index is looked up through the id because every entry after the deleted one has moved up
    // by one.
    QTRY_COMPARE(combo()->currentIndex(), combo()->findData(103));
    QVERIFY(combo()->itemText(combo()->currentIndex()).startsWith(QStringLiteral("备用(旧)(")));
    // So does the key of the group added in this run (bound to its id, not its old index).
    QVERIFY(press(QStringLiteral("ctrl+shift+t")));
    QTRY_COMPARE(combo()->currentIndex(), combo()->findData(106));
    QVERIFY(combo()->itemText(combo()->currentIndex()).startsWith(QStringLiteral("新 组&1(")));
    combo()->setCurrentIndex(0);
}

void TestGroups::moveAndClearSelectedPhones()
{
    combo()->setCurrentIndex(0);
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    QSharedPointer<Device::DevicePhone> a;
    QSharedPointer<Device::DevicePhone> b;
    QVERIFY(registry->getDeviceById(QStringLiteral("CP2008"), a));
    QVERIFY(registry->getDeviceById(QStringLiteral("CP2002"), b));
    // Clears any selection left from before; the request lists every selected phone, so a stray
    // one would end up in the body.
    window->NotSelectAll();
    b->getListItem()->pSetSelected(true);
    a->getListItem()->pSetSelected(true);
    sim.clearRequests();
    // The caller gives the name and the request carries the id, here 104 for "空组".
    window->moveToGroup(QStringLiteral("空组"));
    const QString token = "token=" + encoded(sessionToken.get());
    // Ascending order number: CP2002 first.
    QCOMPARE(requestBodies(sim, QStringLiteral("/api/user/ChangeDevicesGroup")),
             QStringList{token + "&groupID=104&devicesID[]=CP2002&devicesID[]=CP2008"});
    QCOMPARE(a->getGroup(), QStringLiteral("空组"));
    QTRY_COMPARE(combo()->itemText(combo()->findData(104)), QStringLiteral("空组(2)"));
    for (const QJsonValue& d : sim.devices())
        if (d.toObject().value("id") == "CP2008")
            QCOMPARE(d.toObject().value("group").toString(), QStringLiteral("空组"));

    sim.clearRequests();
    // Works on the same two phones, since the move left them selected. Group id 0 in the request
    // means no group.
    window->clearGroup();
    QCOMPARE(requestBodies(sim, QStringLiteral("/api/user/ChangeDevicesGroup")),
             QStringList{token + "&groupID=0&devicesID[]=CP2002&devicesID[]=CP2008"});
    // The registry marks a phone without group with its own placeholder.
    QCOMPARE(DeviceFilter::groupKey(a->getGroup()), QStringLiteral("noGroup"));
    QCOMPARE(DeviceFilter::groupKey(b->getGroup()), QStringLiteral("noGroup"));
    QTRY_COMPARE(combo()->itemText(combo()->findData(104)), QStringLiteral("空组(0)"));
    window->NotSelectAll();
}

void TestGroups::refusedMoveKeepsTheRegistry()
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    QSharedPointer<Device::DevicePhone> a;
    QVERIFY(registry->getDeviceById(QStringLiteral("CP2004"), a));
    const QString group = a->getGroup();
    window->NotSelectAll();
    a->getListItem()->pSetSelected(true);
    clearMessages();
    const QStringList before = entries();
    // The last argument is 2 because both the move and the clear below are to be refused; the
    // tests with a single request pass 1.
    sim.setCanned(QStringLiteral("/api/user/ChangeDevicesGroup"), 200,
                  R"({"message":"设备不存在","data":""})", 0, 2);
    window->moveToGroup(QStringLiteral("空组"));
    QCOMPARE(nextMessage(), QStringLiteral("设备不存在"));
    window->clearGroup();
    QCOMPARE(nextMessage(), QStringLiteral("设备不存在"));
    QCOMPARE(a->getGroup(), group);
    // The counts are updated with a delay, so the entries are compared only after a pause in which
    // a wrong change would have appeared.
    QTest::qWait(200);
    QCOMPARE(entries(), before);
    window->NotSelectAll();
}

// The refresh reloads the groups (the earlier objects gone, the keys working
// again) and brings back the entry chosen before it.
void TestGroups::refreshReloadsAndRestoresIndex()
{
    selectIndexOf(QStringLiteral("备用(旧)"));
    const int index = combo()->currentIndex();
    // QPointer turns null when its object is deleted. Comparing plain addresses would not do, as a
    // new shortcut may be created where an old one was.
    QList<QPointer<QxtGlobalShortcut>> old;
    for (QxtGlobalShortcut* s : groupShortcuts())
        old << s;
    // Without at least one old shortcut the loop below would check nothing. Three are expected by
    // now: the keys of groups 102, 103 and 106, as group 101 is deleted and "全部" has lost its key.
    QVERIFY(!old.isEmpty());
    window->findChild<QPushButton*>(QStringLiteral("btn_wifi"))->click();
    QVERIFY(waitFor([this] { return !window->refreshPending(); }, 15000));
    QCOMPARE(combo()->currentIndex(), index);
    for (const QPointer<QxtGlobalShortcut>& s : old)
        QVERIFY(s.isNull());
    QCOMPARE(shortcutCount(), old.size());
    combo()->setCurrentIndex(0);
    QVERIFY(press(QStringLiteral("ctrl+shift+u")));
    QTRY_COMPARE(combo()->currentIndex(), index);
}

void TestGroups::cleanupTestCase()
{
    // Puts the old handler back first, so messages logged during the rest of the shutdown no
    // longer touch logLines, a global that is destroyed when the process ends.
    qInstallMessageHandler(previousHandler);
    sim.stop();
}

int main(int argc, char** argv)
{
    // Chromium, on which Qt WebEngine is built, refuses to start as root with its sandbox on. The
    // variable has to be set before the application starts the engine.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Fixing the resolution at 96 dpi keeps font sizes, and with them the screenshots, independent
    // of what the display reports.
    runMainWindowTest<TestGroups>(argc, argv, true,
                                  [](QApplication& app) { app.setAttribute(Qt::AA_Use96Dpi, true); });
}

#include "tst_groups.moc"
