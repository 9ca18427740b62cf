// The settings dialog: every widget loaded from its option and saved back,
// the widgets that are never seen, the two hot-keys (capture, status icons,
// failure when another client holds the key, pressed through xdotool), and
// the folder buttons. Works in a temporary folder, so "set.ini" starts empty.
#include "foundation/Options.h"
#include "foundation/SettingKeys.h"
#include "foundation/settings/Setting.h"
#include "foundation/settings/SettingForm.h"
#include "foundation/widgets/TitleBar.h"
#include "platform/QxtGlobalShortcut.h"
#include "simcloud/client/WaitFor.h"
#include "tests/support/OtherXClient.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Filled by recordLog() for the whole run and emptied in init(), so a case finds just the messages
// logged since its own start.
QStringList logged;

// Stands in for the message handler from initTestCase() on, so Qt messages land in `logged`
// instead of the test output. Type and context are dropped, which means a debug line and a warning
// with the same text look alike here.
void recordLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    logged << text;
}

// Reads one key as the file holds it now. A missing key gives an invalid QVariant, and the hot-key
// cases rely on that to tell a removed entry from an empty one.
QVariant stored(const QString& key)
{
    // The file name is relative, so it is resolved against the current directory on each call and
    // follows the folder that init() switches to. Values may come back as strings, so callers
    // convert before comparing.
    return QSettings(QStringLiteral("set.ini"), QSettings::IniFormat).value(key);
}

// Writes a key without going through any option object. The temporary QSettings is destroyed at
// the end of the statement, which flushes the value to disk.
void store(const QString& key, const QVariant& value)
{
    QSettings(QStringLiteral("set.ini"), QSettings::IniFormat).setValue(key, value);
}

// Blocks until xdotool has exited. A missing program or a crash gives a negative code and so
// counts as failure. The key event itself reaches this process later, through the event loop, so
// callers must wait before they look at its effect.
bool press(const QString& chord)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), chord}) == 0;
}

// What a widget shows, whatever its kind.
QVariant shown(QWidget* w)
{
    // The four types exclude one another, so the order of the casts doesn't matter.
    // QAbstractButton covers check boxes and radio buttons together; any other widget yields an
    // invalid QVariant.
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentIndex();
    if (auto* s = qobject_cast<QSlider*>(w))
        return s->value();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->isChecked();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    return {};
}

// The counterpart of shown(), with the same casts. It uses the setters, which emit
// currentIndexChanged, valueChanged, toggled and textChanged, but not the user-only signals
// activated and textEdited. Saving must therefore hang on the former for these cases to pass.
void edit(QWidget* w, const QVariant& v)
{
    if (auto* c = qobject_cast<QComboBox*>(w))
        c->setCurrentIndex(v.toInt());
    else if (auto* s = qobject_cast<QSlider*>(w))
        s->setValue(v.toInt());
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setChecked(v.toBool());
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(v.toString());
}

QImage iconImage(const QIcon& icon)
{
    // QIcon has no equality operator, so icons are compared as 16 x 16 images, pixel by pixel.
    return icon.pixmap(16, 16).toImage();
}

QImage resourceIcon(const char* name)
{
    return iconImage(QIcon(QStringLiteral(":/resource/same/%1").arg(QLatin1String(name))));
}

// Status as the two small buttons show it: -1 no icon yet, 0 hidden, 1 ok, 2 failed.
int statusOf(QPushButton* del, QPushButton* status)
{
    // isHidden() reports an explicit hide and not whether the widget is on screen, so this works
    // on a dialog that was never shown. Both buttons must be hidden to give 0; with one hidden the
    // icons decide.
    if (del->isHidden() && status->isHidden())
        return 0;
    if (del->icon().isNull() && status->icon().isNull())
        return -1;
    // The delete button carries error.png after success and after failure alike, so it can't tell
    // them apart; the second button does. The codes -2 and -3 match no expected state and show
    // which of the two buttons has an unexpected icon.
    if (iconImage(del->icon()) != resourceIcon("error.png"))
        return -2;
    if (iconImage(status->icon()) == resourceIcon("ok.png"))
        return 1;
    if (iconImage(status->icon()) == resourceIcon("del.png"))
        return 2;
    return -3;
}

// QDesktopServices calls its handler by slot name through the meta-object, so this has to be a
// QObject with Q_OBJECT and a slot called `open`.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

} // namespace

class TestSetting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void emptyFileDefaults();
    void widgetsLoadAndSave_data();
    void widgetsLoadAndSave();
    void radioButtonsShareOneOption();
    void hiddenWidgets();
    void slidersFollowTheirOptions();
    void pasteHotKeyCapture();
    void syncHotKeyTogglesBoth();
    void hotKeyHeldElsewhere();
    void deleteButtonsClearHotKeys();
    void cancelAndReload();
    void folderButtonsOpenOnlyFolders();
    void folderChooser();
    void screenshot();

private:
    // Held by pointer so that init() can make a new folder for each case and cleanup() can delete
    // it at a chosen moment.
    std::unique_ptr<QTemporaryDir> dir;
    // The folder the program was started in. Screenshots go there because the temporary folder is
    // deleted after each case.
    QString runDir;
};

void TestSetting::initTestCase()
{
    // A skip in initTestCase() skips all the cases, since the key grabs and xdotool need a real X
    // server.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X11 display");
    // init() has not switched folders yet, so this looks at the starting folder. A set.ini lying
    // there stops the run before any case.
    QVERIFY(!QFile::exists(QStringLiteral("set.ini")));
    runDir = QDir::currentPath();
    qInstallMessageHandler(recordLog);
}

void TestSetting::init()
{
    dir = std::make_unique<QTemporaryDir>();
    // Must come before a case builds a Setting or calls store(), because set.ini is found through
    // the current directory. If it fails, QtTest doesn't run the case.
    QVERIFY(QDir::setCurrent(dir->path()));
    logged.clear();
}

// QtTest calls this after a failed case too, so a case that stops halfway doesn't hand its option
// values to the next one.
void TestSetting::cleanup()
{
    // The option objects outlive each case: back to their defaults, written
    // into the case's own folder.
    for (IntOption* o : {&cBox_main_p_cloud, &cBox_main_f_cloud, &cBox_min_p_cloud, &cBox_min_f_cloud,
                         &hs_main_cloud, &hs_min_cloud})
        o->set(0);
    // The one option in these lists whose default is true; emptied together with the others it
    // would start the next case on the wrong radio button.
    rb_main_float.set(true);
    for (BoolOption* o : {&cb_main_selected, &cb_trans, &cb_trans2, &cb_ControlTop, &cb_directOp,
                          &cb_displayInput, &cb_KIVinput, &cb_black, &cb_always, &cb_wifi, &cb_install})
        o->set(false);
    ed_jpg.set(QString());
    ed_mp4.set(QString());
    // Comes after the resets, which write to the current directory, and before the folder is
    // deleted, so the process doesn't stay in a directory that is gone.
    QDir::setCurrent(runDir);
    dir.reset();
}

// With nothing stored the two hot-keys differ: paste falls back to Ctrl+D and is registered at
// once, while the sync key has no default and stays unset.
void TestSetting::emptyFileDefaults()
{
    Setting dlg;
    SettingForm* ui = dlg.form();
    QCOMPARE(ui->ed_paste->text(), QStringLiteral("Ctrl+D"));
    QVERIFY(dlg.pasteHotKey() && dlg.pasteHotKey()->isEnabled());
    QCOMPARE(statusOf(ui->btn_del_2, ui->btn_ok_2), 1);
    QVERIFY(ui->ed_same->text().isEmpty());
    QCOMPARE(ui->ed_same->placeholderText(), QStringLiteral("按下快捷键"));
    QCOMPARE(ui->ed_paste->placeholderText(), QStringLiteral("按下快捷键"));
    QVERIFY(!dlg.syncShortcut());
    // -1 means no registration was tried, so no icon was set. After a key has been cleared the
    // buttons are hidden instead and statusOf() gives 0.
    QCOMPARE(statusOf(ui->btn_del, ui->btn_ok), -1);
    QVERIFY(ui->btn_del->text().isEmpty() && ui->btn_ok->text().isEmpty());
    // Building the dialog writes nothing.
    QVERIFY(!QFile::exists(QStringLiteral("set.ini")));
}

// Each row needs a fromFile value that differs from the default, or the check before the reload
// fails, and a fromUser value that differs from fromFile, or the edit changes nothing. Combo boxes
// and sliders have the key's name without `_cloud`; the other widgets share the key's name.
void TestSetting::widgetsLoadAndSave_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QVariant>("fromFile");
    QTest::addColumn<QVariant>("fromUser");
    // Traced: the box starts at 0, the file gets 2, the reload shows 2, the edit picks 1, the file
    // then holds 1, and a second reload still shows 1.
    QTest::newRow("cBox_main_p_cloud") << "cBox_main_p_cloud"
                                       << "cBox_main_p" << QVariant(2) << QVariant(1);
    QTest::newRow("cBox_main_f_cloud") << "cBox_main_f_cloud"
                                       << "cBox_main_f" << QVariant(1) << QVariant(2);
    QTest::newRow("cBox_min_p_cloud") << "cBox_min_p_cloud"
                                      << "cBox_min_p" << QVariant(3) << QVariant(1);
    QTest::newRow("cBox_min_f_cloud") << "cBox_min_f_cloud"
                                      << "cBox_min_f" << QVariant(2) << QVariant(3);
    QTest::newRow("hs_main_cloud") << "hs_main_cloud"
                                   << "hs_main" << QVariant(40) << QVariant(100);
    // 349 is the top of this slider's range, as 100 is for hs_main, so the edit also shows that
    // the end value is not clipped.
    QTest::newRow("hs_min_cloud") << "hs_min_cloud"
                                  << "hs_min" << QVariant(300) << QVariant(349);
    // The default is true, so the file value has to be false to be told from it.
    QTest::newRow("rb_main_float") << "rb_main_float"
                                   << "rb_main_float" << QVariant(false) << QVariant(true);
    for (const char* box : {"cb_main_selected", "cb_trans", "cb_wifi", "cb_install", "cb_black", "cb_always",
                            "cb_directOp", "cb_trans2", "cb_displayInput", "cb_KIVinput", "cb_ControlTop"})
        QTest::newRow(box) << box << box << QVariant(true) << QVariant(false);
    QTest::newRow("ed_jpg") << "ed_jpg"
                            << "ed_jpg" << QVariant(QStringLiteral("/tmp/截图"))
                            << QVariant(QStringLiteral("/srv/jpg"));
    // The edit goes back to an empty path, so clearing the field has to be saved like any other
    // text.
    QTest::newRow("ed_mp4") << "ed_mp4"
                            << "ed_mp4" << QVariant(QStringLiteral("/tmp/录屏")) << QVariant(QString());
}

void TestSetting::widgetsLoadAndSave()
{
    QFETCH(QString, key);
    QFETCH(QString, widget);
    QFETCH(QVariant, fromFile);
    QFETCH(QVariant, fromUser);
    Setting dlg;
    auto* w = dlg.findChild<QWidget*>(widget);
    QVERIFY(w);

    // Written behind the program's back: seen only after a reload.
    store(key, fromFile);
    // The dialog was built before the key was written, so it must still show the default. Without
    // this check a row could pass although the reload did nothing.
    QVERIFY(shown(w) != fromFile);
    dlg.reLoadSetting();
    QCOMPARE(shown(w), fromFile);
    // The reload wrote nothing else.
    QCOMPARE(QSettings(QStringLiteral("set.ini"), QSettings::IniFormat).allKeys(), QStringList{key});

    edit(w, fromUser);
    // Compared as text because the stored value may be a string or the original type: a false
    // becomes "false" and a 1 becomes "1" on both sides.
    QCOMPARE(stored(key).toString(), fromUser.toString());
    // The option object holds it too, and a reload keeps it.
    dlg.reLoadSetting();
    // A reload takes the value from the file again, so an edit that had reached the widget alone
    // would be lost here.
    QCOMPARE(shown(w), fromUser);
}

void TestSetting::radioButtonsShareOneOption()
{
    Setting dlg;
    SettingForm* ui = dlg.form();
    QVERIFY(ui->rb_main_float->isChecked());
    QVERIFY(!ui->rb_main_fixed->isChecked());
    // Choosing the fixed button toggles two widgets, one off and one on, yet the option must
    // report one change. A count of 2 would mean that both toggles were passed on.
    QSignalSpy spy(&rb_main_float, &BoolOption::valueChanged);
    ui->rb_main_fixed->setChecked(true);
    QVERIFY(!ui->rb_main_float->isChecked());
    QCOMPARE(stored(QStringLiteral("rb_main_float")).toString(), QStringLiteral("false"));
    QCOMPARE(spy.count(), 1);
    ui->rb_main_float->setChecked(true);
    QCOMPARE(stored(QStringLiteral("rb_main_float")).toString(), QStringLiteral("true"));
    // Choosing "不限" stores index 2.
    ui->cBox_main_f->setCurrentText(QStringLiteral("不限"));
    // Selecting by text finds the third entry, and it is the zero-based index that is stored, so
    // reordering the entries would change the meaning of saved files.
    QCOMPARE(stored(QStringLiteral("cBox_main_f_cloud")).toInt(), 2);
    dlg.setDirectOp(true);
    QCOMPARE(stored(QStringLiteral("cb_directOp")).toString(), QStringLiteral("true"));
    dlg.setDirectOp(false);
    dlg.setSame(true);
    // One call sets both options. They are read back by key rather than from the dialog's members,
    // which shows that the values went beyond the object.
    QVERIFY(readBoolOption(SettingKeys::same_key) && readBoolOption(SettingKeys::same_mouse));
    dlg.setSame(false);
    QVERIFY(!readBoolOption(SettingKeys::same_key) && !readBoolOption(SettingKeys::same_mouse));
}

void TestSetting::hiddenWidgets()
{
    Setting dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    SettingForm* ui = dlg.form();
    QCOMPARE(dlg.objectName(), QStringLiteral("Setting"));
    QCOMPARE(dlg.size(), QSize(454, 595));
    QVERIFY(dlg.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(ui->cb_displayInput->isHidden());
    // The dialog's full area in its own coordinates. geometry() is relative to the parent, so the
    // comparison is meant for widgets placed directly in the dialog.
    const QRect area(0, 0, 454, 595);
    // These widgets are kept out of sight by position, not by hiding. They stay loaded and saved,
    // but none may overlap the dialog by even a pixel.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->label_7, ui->label_8, ui->label_10, ui->cBox_min_p, ui->label_9, ui->cBox_min_f,
             ui->label_14, ui->ed_mp4, ui->btn_changeMp4, ui->btn_openMp4, ui->label_18, ui->cb_always,
             ui->cb_wifi, ui->cb_install, ui->cb_black, ui->cb_KIVinput})
        QVERIFY2(!area.intersects(w->geometry()), qPrintable(w->objectName()));
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->cBox_main_p, ui->cBox_main_f, ui->hs_main, ui->hs_min, ui->rb_main_float, ui->cb_trans2,
             ui->ed_paste, ui->ed_same, ui->ed_jpg, ui->btn_openJpg, ui->label_19})
        QVERIFY2(area.contains(w->geometry()) && w->isVisible(), qPrintable(w->objectName()));
    QCOMPARE(ui->cBox_main_f->itemText(1), QStringLiteral("30(中)(推荐)"));
    QCOMPARE(ui->hs_main->maximum(), 100);
    QCOMPARE(ui->hs_min->maximum(), 349);
    QCOMPARE(ui->title->title, QStringLiteral("全局设置"));
    QVERIFY(ui->title->closeOnly);
    QCOMPARE(ui->title->height(), 40);
    // Closing only hides it.
    dlg.close();
    // The dialog is a stack object that outlives close(), so it can be shown again with its
    // shortcuts still held.
    QVERIFY(dlg.isHidden());
}

void TestSetting::slidersFollowTheirOptions()
{
    Setting dlg;
    SettingForm* ui = dlg.form();
    // Counts changes in both directions. One set() must give one signal even though the slider
    // moves and could write the value back: 1 after set(60), then 3 after the slider goes to 61
    // and 62.
    QSignalSpy spy(&hs_main_cloud, &IntOption::valueChanged);
    hs_main_cloud.set(60);
    QCOMPARE(ui->hs_main->value(), 60);
    QCOMPARE(spy.count(), 1);
    ui->hs_main->setValue(61);
    ui->hs_main->setValue(62);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(stored(QStringLiteral("hs_main_cloud")).toInt(), 62);
    hs_min_cloud.set(120);
    QCOMPARE(ui->hs_min->value(), 120);
    hs_main_cloud.set(0);
    hs_min_cloud.set(0);
}

void TestSetting::pasteHotKeyCapture()
{
    Setting dlg;
    SettingForm* ui = dlg.form();
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.activateWindow();
    ui->ed_paste->setFocus();
    // Activation is up to the window manager and comes later. The field has the focus once its
    // window is active, hence the wait of up to three seconds.
    QVERIFY(waitFor([&] { return ui->ed_paste->hasFocus(); }, 3000));
    QSignalSpy paste(&dlg, &Setting::pasteSig);

    // Ctrl alone clears the field and removes the key.
    store(QStringLiteral("hotkeyPaste"), QStringLiteral("Ctrl+D"));
    // The default Ctrl+D is active without being stored, so the key was written first; otherwise
    // its removal from the file could not be seen.
    QTest::keyPress(ui->ed_paste, Qt::Key_Control);
    QVERIFY(ui->ed_paste->text().isEmpty());
    QVERIFY(!stored(QStringLiteral("hotkeyPaste")).isValid());
    QVERIFY(!dlg.pasteHotKey());
    QCOMPARE(statusOf(ui->btn_del_2, ui->btn_ok_2), 0);

    // Then D with Ctrl held sets, stores and registers Ctrl+D again.
    QTest::keyPress(ui->ed_paste, Qt::Key_D, Qt::ControlModifier);
    // The text comes from the key event plus its modifiers, so Ctrl held with D gives the whole
    // chord although the field was just emptied.
    QCOMPARE(ui->ed_paste->text(), QStringLiteral("Ctrl+D"));
    QCOMPARE(stored(QStringLiteral("hotkeyPaste")).toString(), QStringLiteral("Ctrl+D"));
    QCOMPARE(statusOf(ui->btn_del_2, ui->btn_ok_2), 1);
    // Pressed while the capture field has the focus, the chord would be
    // captured again; the user presses it elsewhere.
    ui->cb_trans->setFocus();
    QVERIFY(press(QStringLiteral("ctrl+d")));
    QVERIFY(waitFor([&] { return paste.count() > 0; }, 5000));
    QTest::qWait(300);
    // The wait above ends with the first signal. The further 300 ms leave time for a second one,
    // so a chord that fires twice is caught.
    QCOMPARE(paste.count(), 1);

    // Nothing can be typed into the field, and Backspace clears it.
    ui->ed_paste->setFocus();
    // The key is captured, not typed: the field shows the key's name "X", replacing the old text.
    // Ordinary typing would have given "Ctrl+Dx".
    QTest::keyClicks(ui->ed_paste, QStringLiteral("x"));
    QCOMPARE(ui->ed_paste->text(), QStringLiteral("X"));
    QTest::keyPress(ui->ed_paste, Qt::Key_Backspace);
    QVERIFY(ui->ed_paste->text().isEmpty());
    QVERIFY(!stored(QStringLiteral("hotkeyPaste")).isValid());
}

void TestSetting::syncHotKeyTogglesBoth()
{
    Setting dlg;
    SettingForm* ui = dlg.form();
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.activateWindow();
    ui->ed_same->setFocus();
    QVERIFY(waitFor([&] { return ui->ed_same->hasFocus(); }, 3000));
    QTest::keyPress(ui->ed_same, Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(ui->ed_same->text(), QStringLiteral("Ctrl+Shift+J"));
    QCOMPARE(stored(QStringLiteral("hotkey")).toString(), QStringLiteral("Ctrl+Shift+J"));
    QCOMPARE(statusOf(ui->btn_del, ui->btn_ok), 1);
    dlg.hide(); // pressed while another program has the focus

    // Starts with the two options unequal to show which way they go: mouse on and key off become
    // both on after the first press and both off after the second. A toggle taken from same_mouse
    // would switch both off first.
    dlg.same_mouse.set(true);
    dlg.same_key.set(false);
    QSignalSpy keySpy(&dlg.same_key, &BoolOption::valueChanged);
    QVERIFY(press(QStringLiteral("ctrl+shift+j")));
    // Waits for exactly one change of same_key, so the second press is not sent before the first
    // has been handled.
    QVERIFY(waitFor([&] { return keySpy.count() == 1; }, 5000));
    QVERIFY(dlg.same_key.get() && dlg.same_mouse.get());
    QVERIFY(press(QStringLiteral("ctrl+shift+j")));
    QVERIFY2(waitFor([&] { return keySpy.count() == 2; }, 5000), qPrintable(QString::number(keySpy.count())));
    QTest::qWait(300);
    QCOMPARE(keySpy.count(), 2);
    QVERIFY(!dlg.same_key.get() && !dlg.same_mouse.get());
    QVERIFY(!readBoolOption(SettingKeys::same_mouse));

    // A new dialog registers the stored key at once.
    dlg.cancelHotKey();
    Setting again;
    // cancelHotKey() gave back the grabs of `dlg`, which is still alive, so the second dialog can
    // take the chord. The stored text was not removed by it.
    QCOMPARE(again.form()->ed_same->text(), QStringLiteral("Ctrl+Shift+J"));
    QVERIFY(again.syncShortcut() && again.syncShortcut()->isEnabled());
}

void TestSetting::hotKeyHeldElsewhere()
{
    store(QStringLiteral("hotkey"), QStringLiteral("Ctrl+Alt+J"));
    // The X server lets one client hold a given key grab, so this client must take both chords
    // before the dialog is built. It is declared first and so outlives the dialog.
    OtherXClient other;
    QVERIFY(other.grab('d', XCB_MOD_MASK_CONTROL));
    // XCB_MOD_MASK_1 is the modifier that normally carries Alt, which makes this the Ctrl+Alt+J
    // stored above.
    QVERIFY(other.grab('j', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
    Setting dlg;
    SettingForm* ui = dlg.form();
    QCOMPARE(ui->ed_paste->text(), QStringLiteral("Ctrl+D"));
    QCOMPARE(ui->ed_same->text(), QStringLiteral("Ctrl+Alt+J"));
    // A failed registration keeps the chord in its field and shows the failure icon; the key is
    // not cleared.
    QCOMPARE(statusOf(ui->btn_del_2, ui->btn_ok_2), 2);
    QCOMPARE(statusOf(ui->btn_del, ui->btn_ok), 2);
    // contains() matches whole messages, so the line break at the end is part of what must be
    // logged.
    QVERIFY2(logged.contains(QStringLiteral("注册粘贴热键失败！\n")),
             qPrintable(logged.join(QLatin1Char('|'))));
    QVERIFY(logged.contains(QStringLiteral("注册同步开关切换热键失败！\n")));
    QSignalSpy paste(&dlg, &Setting::pasteSig);
    QVERIFY(press(QStringLiteral("ctrl+d")));
    QTest::qWait(300);
    // The press goes to the client that holds the grab, so the dialog must stay silent.
    QCOMPARE(paste.count(), 0);

    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QDir::setCurrent(runDir);
    QDir().mkpath(QStringLiteral("shots"));
    QVERIFY(dlg.grab().save(QStringLiteral("shots/setting-failed-hotkeys.png")));
    // Back to the temporary folder, because cleanup() writes the option defaults into the current
    // directory.
    QDir::setCurrent(dir->path());
}

void TestSetting::deleteButtonsClearHotKeys()
{
    store(QStringLiteral("hotkey"), QStringLiteral("Ctrl+Alt+J"));
    {
        // The inner scope destroys this dialog before the next one is built, so the second must
        // register on its own.
        Setting dlg;
        SettingForm* ui = dlg.form();
        QVERIFY(dlg.syncShortcut());
        ui->btn_del->click();
        QVERIFY(!dlg.syncShortcut());
        QVERIFY(ui->ed_same->text().isEmpty());
        QCOMPARE(statusOf(ui->btn_del, ui->btn_ok), 0);
        QVERIFY(!stored(QStringLiteral("hotkey")).isValid());
        ui->btn_del_2->click();
        QVERIFY(!dlg.pasteHotKey());
        QVERIFY(!stored(QStringLiteral("hotkeyPaste")).isValid());
    }
    // The next start registers Ctrl+D again; the grabs were given back.
    Setting next;
    // Deleting the paste key lasts for the life of the dialog: with no stored entry the next one
    // falls back to Ctrl+D. The sync key has no such default and stays unset.
    QVERIFY(next.pasteHotKey() && next.pasteHotKey()->isEnabled());
    QVERIFY(!next.syncShortcut());
}

void TestSetting::cancelAndReload()
{
    Setting dlg;
    QSignalSpy paste(&dlg, &Setting::pasteSig);
    dlg.cancelHotKey();
    QVERIFY(!dlg.pasteHotKey());
    // Cancelling drops the shortcut object and its grab but leaves the text, so a reload can
    // register the same chord again.
    QCOMPARE(dlg.form()->ed_paste->text(), QStringLiteral("Ctrl+D"));
    QVERIFY(press(QStringLiteral("ctrl+d")));
    QTest::qWait(300);
    QCOMPARE(paste.count(), 0);
    dlg.reLoadSetting();
    dlg.reLoadSetting(); // replaces the shortcut it holds
    QVERIFY(dlg.pasteHotKey() && dlg.pasteHotKey()->isEnabled());
    // After two reloads one shortcut object may remain. A leftover from the first would hold the
    // grab or fire as well; the sync key is unset and adds none.
    QCOMPARE(dlg.findChildren<QxtGlobalShortcut*>().size(), 1);
    QVERIFY(press(QStringLiteral("ctrl+d")));
    QVERIFY(waitFor([&] { return paste.count() > 0; }, 5000));
    QTest::qWait(300);
    QCOMPARE(paste.count(), 1);
}

void TestSetting::folderButtonsOpenOnlyFolders()
{
    UrlRecorder recorder;
    // Takes over all "file" URLs of the process, so the buttons report to the recorder and no file
    // manager is started.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    Setting dlg;
    SettingForm* ui = dlg.form();
    QDir().mkpath(QStringLiteral("shots folder"));
    QFile file(QStringLiteral("run-me.sh"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The space in the name shows that the path goes through a proper conversion to a URL.
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("shots folder"));

    ui->ed_jpg->setText(folder);
    ui->btn_openJpg->click();
    QCOMPARE(recorder.urls, QList<QUrl>{QUrl::fromLocalFile(folder)});
    ui->ed_mp4->setText(folder);
    ui->btn_openMp4->click();
    QCOMPARE(recorder.urls.size(), 2);
    // A file, a missing path and an empty path open nothing.
    for (const QString& path : {QDir::current().absoluteFilePath(QStringLiteral("run-me.sh")),
                                QStringLiteral("/no/such/folder"), QString()}) {
        ui->ed_jpg->setText(path);
        ui->btn_openJpg->click();
        ui->ed_mp4->setText(path);
        ui->btn_openMp4->click();
    }
    // Still the two from before: six further clicks, two for each path, added nothing.
    QCOMPARE(recorder.urls.size(), 2);
    // The handler is process-wide while the recorder is local to this case, so it is taken out
    // before the case ends.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestSetting::folderChooser()
{
    Setting dlg;
    SettingForm* ui = dlg.form();
    const QString folder = QDir::currentPath();
    QString caption;
    // Must be called before the click, which blocks in the chooser's own event loop; the timer
    // fires inside that loop. `accept` is captured by value because the parameter is gone by then,
    // while caption and folder live in the case.
    auto answer = [&](bool accept) {
        QTimer::singleShot(300, this, [&, accept] {
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!chooser)
                return;
            caption = chooser->windowTitle();
            chooser->setDirectory(folder);
            // QFileDialog redeclares accept() as protected, so the call goes through the base
            // class, where it is public. Being virtual, it still runs the file dialog's version.
            QDialog* asDialog = chooser;
            accept ? asDialog->accept() : asDialog->reject();
        });
    };
    answer(true);
    ui->btn_changeJpg->click();
    QCOMPARE(caption, QStringLiteral("Select Folder"));
    QCOMPARE(ui->ed_jpg->text(), folder);
    QCOMPARE(ed_jpg.get(), folder);
    answer(false);
    ui->btn_changeMp4->click();
    // A rejected chooser must leave the field as it was, here empty.
    QVERIFY(ui->ed_mp4->text().isEmpty());
    answer(true);
    ui->btn_changeMp4->click();
    QCOMPARE(stored(QStringLiteral("ed_mp4")).toString(), folder);
    ui->ed_jpg->clear();
    ui->ed_mp4->clear();
}

void TestSetting::screenshot()
{
    store(QStringLiteral("hotkey"), QStringLiteral("Ctrl+Shift+J"));
    Setting dlg;
    dlg.form()->ed_jpg->setText(QStringLiteral("/home/用户/截图"));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::qWait(200);
    QDir::setCurrent(runDir);
    QDir().mkpath(QStringLiteral("shots"));
    QVERIFY(dlg.grab().save(QStringLiteral("shots/setting.png")));
    QDir::setCurrent(dir->path());
    // Every part seen in the dialog lies whole inside it (some unused ones lie
    // wholly outside, never seen).
    for (QWidget* w : dlg.findChildren<QWidget*>()) {
        // Windows of their own, such as a combo box's popup, are skipped since their place has
        // nothing to do with the dialog's area.
        if (!w->isVisibleTo(&dlg) || w->isWindow())
            continue;
        const QRect at(w->mapTo(&dlg, QPoint()), w->size());
        // Wholly inside or wholly outside passes, cut off fails. In a dialog 454 wide, a widget at
        // x 440 with width 30 reaches past the edge and fails; one at x 500 passes.
        QVERIFY2(!dlg.rect().intersects(at) || dlg.rect().contains(at),
                 qPrintable(QStringLiteral("%1 %2 at %3,%4 %5x%6")
                                .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                                .arg(at.x())
                                .arg(at.y())
                                .arg(at.width())
                                .arg(at.height())));
    }
    dlg.form()->ed_jpg->clear();
}

QTEST_MAIN(TestSetting)
#include "tst_setting.moc"
