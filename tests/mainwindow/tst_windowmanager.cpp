// The client's windows under a window manager (Openbox, started by the test
// on a display of its own): message boxes stand above the window that asked,
// a stay-on-top control window included, and answer Enter and Esc typed on
// the keyboard; the control window's side panels and the paste window are
// tool windows of it that stay above it; windows carry their own titles.
// Stacking and properties are read from the X server with xprop, keys are
// typed with xdotool, as a user's would be.
#include "control/clipboard/Clips.h"
#include "control/panels/AppList.h"
#include "control/panels/MoreButtons.h"
#include "control/panels/ShortMsg.h"
#include "control/window/ControlWindowDialog.h"
#include "control/window/MyButton.h"
#include "control/window/Ui_ControlWindow.h"
#include "foundation/Options.h"
#include "foundation/SessionGlobals.h"
#include "foundation/settings/Setting.h"
#include "foundation/widgets/MyMessageBox.h"
#include "mainwindow/MainWindow.h"
#include "simcloud/client/SimCloud.h"
#include "simcloud/client/WaitFor.h"
#include "tests/support/MainWindowTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <csignal>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The X window of a widget's window now: a widget whose flags changed has a new one.
WId xid(QWidget* w)
{
    w->winId();
    return w->windowHandle() ? w->windowHandle()->winId() : w->winId();
}

QString xprop(WId id, const QString& property)
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id), property});
}

// The client windows bottom to top, as the window manager stacks them.
QList<WId> stacking()
{
    const QString out =
        run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QList<WId> ids;
    const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(out); it.hasNext();)
        ids << WId(it.next().captured(0).toULongLong(nullptr, 16));
    return ids;
}

bool above(QWidget* upper, QWidget* lower)
{
    const QList<WId> ids = stacking();
    const int u = ids.indexOf(xid(upper));
    const int l = ids.indexOf(xid(lower));
    return u >= 0 && l >= 0 && u > l;
}

WId transientFor(QWidget* w)
{
    const QString out = xprop(xid(w), QStringLiteral("WM_TRANSIENT_FOR"));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("0x[0-9a-fA-F]+")).match(out);
    return m.hasMatch() ? WId(m.captured(0).toULongLong(nullptr, 16)) : 0;
}

QString netName(QWidget* w)
{
    const QString out = xprop(xid(w), QStringLiteral("_NET_WM_NAME"));
    const int q = out.indexOf(QLatin1Char('"'));
    return q < 0 ? QString() : out.mid(q + 1, out.lastIndexOf(QLatin1Char('"')) - q - 1);
}

MyMessageBox* openBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<MyMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

void typeKey(const char* key)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(key)});
}

pid_t openboxPid = 0;

// Starts `command` in the background with a watchdog that ends it when this
// process ends (the test ends with _Exit, past any exit handler); returns
// the first number the command prints (when `readNumber`), 0, or -1.
int startWatched(const std::string& command, pid_t& pid, bool readNumber)
{
    const std::string wrapper = "sh -c '" + command + " & c=$!; echo $c; while kill -0 " +
                                std::to_string(getpid()) + " 2>/dev/null; do sleep 1; done; kill $c' &";
    FILE* out = popen(wrapper.c_str(), "r");
    int first = -1;
    if (!out || std::fscanf(out, "%d", &pid) != 1)
        return -1;
    if (!readNumber)
        return 0;
    if (std::fscanf(out, "%d", &first) != 1)
        return -1;
    return first;
}

// A display of its own that outlives its short-lived clients (xprop), unlike
// the one of OwnDisplay.h, which ends with its last client.
bool startDisplay()
{
    pid_t server = 0;
    const int display = startWatched(
        "Xvfb -displayfd 1 -screen 0 1920x1080x24 -dpi 96 -nolisten tcp 2>/dev/null", server, true);
    if (display < 0)
        return false;
    setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
    return true;
}

// Openbox on the test's own display, before the application connects to it.
bool startOpenbox()
{
    startWatched("openbox --sm-disable >/dev/null 2>&1 </dev/null", openboxPid, false);
    for (int i = 0; i < 200; ++i) {
        if (std::system("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'") == 0)
            return true;
        usleep(50 * 1000);
    }
    return false;
}

} // namespace

class TestWindowManager : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(openboxPid > 0, "openbox did not start");
        // Before the first request: the service's address is read once.
        QVERIFY(sim.start());
        oppositeExeName.set(QString());
        sessionToken.set(QStringLiteral("tok-demo-fixture"));
        QVERIFY(workDir.isValid());
        QVERIFY(QDir::setCurrent(workDir.path()));
        rb_main_float.set(true);
        hs_main_cloud.set(0);
    }

    void cleanupTestCase()
    {
        cb_ControlTop.set(false);
        sim.stop();
        kill(openboxPid, SIGTERM);
    }

    // "重启" and every other confirmation of a stay-on-top control window:
    // the box is transient for it, stacked above it, and has the keyboard.
    void boxAboveStayOnTopWindow()
    {
        cb_ControlTop.set(true);
        ControlWindowDialog window(nullptr, true);
        QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        window.show();
        window.moveToCenter();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(300);
        bool checked = false;
        QTimer::singleShot(0, this, [&] {
            QVERIFY(waitFor([] { return openBox() != nullptr; }, 5000));
            MyMessageBox* box = openBox();
            QVERIFY(QTest::qWaitForWindowExposed(box));
            QVERIFY(waitFor([&] { return above(box, &window); }, 3000));
            QCOMPARE(transientFor(box), xid(&window));
            QCOMPARE(netName(box), QStringLiteral("重启"));
            QVERIFY(waitFor([&] { return QApplication::activeWindow() == box; }, 3000));
            checked = true;
            typeKey("Return");
        });
        QTimer::singleShot(8000, [] {
            if (MyMessageBox* box = openBox())
                box->close();
        });
        const int result = MyMessageBox::showMessage(&window, QStringLiteral("重启"),
                                                     QStringLiteral("确定要重启吗？"), 2, 1, true, -1);
        QVERIFY(checked);
        QCOMPARE(result, 0);
        cb_ControlTop.set(false);
    }

    void enterAndEscape_data()
    {
        QTest::addColumn<int>("iconType");
        QTest::addColumn<int>("buttonType");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("two buttons, Enter") << 2 << 1 << "Return" << 0;
        QTest::newRow("two buttons, keypad Enter") << 2 << 1 << "KP_Enter" << 0;
        QTest::newRow("two buttons, Esc") << 2 << 1 << "Escape" << 1;
        QTest::newRow("one button, Enter") << 1 << 0 << "Return" << 0;
        QTest::newRow("one button, Esc closes") << 1 << 0 << "Escape" << 1;
        QTest::newRow("input line, Enter") << 3 << 1 << "Return" << 0;
        QTest::newRow("input line, Esc") << 3 << 1 << "Escape" << 1;
    }
    void enterAndEscape()
    {
        QFETCH(int, iconType);
        QFETCH(int, buttonType);
        QFETCH(QString, key);
        QFETCH(int, result);
        QWidget owner;
        owner.setWindowTitle(QStringLiteral("owner"));
        owner.resize(600, 400);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QTimer::singleShot(0, this, [&] {
            QVERIFY(waitFor([] { return openBox() && QApplication::activeWindow() == openBox(); }, 5000));
            QTest::qWait(100);
            typeKey(key.toLatin1().constData());
        });
        QTimer::singleShot(8000, [] {
            if (MyMessageBox* box = openBox())
                box->close();
        });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(MyMessageBox::showMessage(&owner, QStringLiteral("提示"), QStringLiteral("text"), iconType,
                                           buttonType, true, -1),
                 result);
        QVERIFY2(clock.elapsed() < 7000, "the key did not reach the box");
    }

    // The side panels and the paste window: tool windows of the control
    // window, above it when another window comes between, titled.
    void panelsAreToolWindowsOfTheControlWindow()
    {
        cb_ControlTop.set(true);
        QWidget mainWindow;
        mainWindow.setWindowTitle(QStringLiteral("main"));
        mainWindow.setGeometry(0, 0, 1900, 1000);
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        ControlWindowDialog window(nullptr, true);
        window.show();
        window.move(200, 100);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Ui_ControlWindow* form = window.form();
        window.setInputVisible(true);
        QMetaObject::invokeMethod(form->btn_app, "clicked");
        QMetaObject::invokeMethod(form->btn_shortMsg, "clicked");
        QMetaObject::invokeMethod(form->btn_tTop, "clicked");
        Clips clips;
        clips.PosMoveC(&window);
        clips.show();
        const QList<QPair<QWidget*, QString>> panels{{window.appListPanel(), QStringLiteral("应用列表")},
                                                     {window.shortMsgPanel(), QStringLiteral("快捷话术")},
                                                     {window.moreButtonsPanel(), QStringLiteral("更多")},
                                                     {&clips, QStringLiteral("剪切粘贴窗口")}};
        for (const auto& p : panels)
            QVERIFY(QTest::qWaitForWindowExposed(p.first));
        QTest::qWait(300);
        for (const auto& p : panels) {
            const QString name = p.second;
            QVERIFY2(xprop(xid(p.first), QStringLiteral("_NET_WM_WINDOW_TYPE"))
                         .contains("_NET_WM_WINDOW_TYPE_UTILITY"),
                     qPrintable(name));
            QCOMPARE(transientFor(p.first), xid(&window));
            QCOMPARE(netName(p.first), name);
        }
        // A click on the main window activates it; the control window stays
        // on top, and its panels with it.
        mainWindow.raise();
        mainWindow.activateWindow();
        QVERIFY(waitFor([&] { return QApplication::activeWindow() == &mainWindow; }, 3000));
        QTest::qWait(300);
        for (const auto& p : panels)
            QVERIFY2(waitFor([&] { return above(p.first, &mainWindow); }, 3000), qPrintable(p.second));
        QVERIFY(above(&window, &mainWindow));
        // "更多" toggles its panel in one click each way.
        QMetaObject::invokeMethod(form->btn_tTop, "clicked");
        QVERIFY(!window.moreButtonsPanel()->isVisible());
        QMetaObject::invokeMethod(form->btn_tTop, "clicked");
        QVERIFY(window.moreButtonsPanel()->isVisible());
        QVERIFY(
            QGuiApplication::primaryScreen()->grabWindow(0).save(shotDir() + "/panels_under_openbox.png"));
        clips.hide();
        window.close();
        cb_ControlTop.set(false);
    }

    // Ticking "主控窗口置顶" makes the control window again, on top: the
    // settings dialog where it was ticked stays in front and keeps the keys.
    void settingsStayInFront()
    {
        cb_ControlTop.set(false);
        // Its destructor would end the process: it lives to the end.
        main = new MainWindow;
        ControlWindowDialog* control = main->mainControlWindow();
        control->moveToCenter();
        control->show();
        QVERIFY(QTest::qWaitForWindowExposed(control));
        auto* settings = main->findChild<Setting*>();
        QVERIFY(settings);
        settings->show();
        settings->raise();
        settings->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QVERIFY(waitFor([&] { return QApplication::activeWindow() == settings; }, 3000));
        QCOMPARE(netName(settings), QStringLiteral("全局设置"));
        auto* tick = settings->findChild<QCheckBox*>(QStringLiteral("cb_ControlTop"));
        QVERIFY(tick);
        tick->click();
        QVERIFY(cb_ControlTop.get());
        QVERIFY(control->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QTest::qWait(500);
        QVERIFY(waitFor([&] { return QApplication::activeWindow() == settings; }, 3000));
        QVERIFY(waitFor([&] { return above(settings, control); }, 3000));
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(shotDir() + "/settings_in_front.png"));
        settings->hide();
        control->hide();
        cb_ControlTop.set(false);
    }

    // "粘贴" opens the paste window beside its control window, whole on the
    // screen, a tool window of it; "粘贴" again closes it.
    void pasteOpensAndCloses()
    {
        QVERIFY(main);
        ControlWindowDialog* control = main->mainControlWindow();
        control->show();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        control->move(screen.right() + 1 - control->width(), 100);
        QVERIFY(QTest::qWaitForWindowExposed(control));
        Clips* clips = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* c = qobject_cast<Clips*>(w))
                clips = c;
        QVERIFY(clips);
        QVERIFY(!clips->isVisible());
        QMetaObject::invokeMethod(control, "paste");
        QVERIFY(clips->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(clips));
        QVERIFY(screen.contains(clips->frameGeometry()));
        QVERIFY(!clips->frameGeometry().intersects(control->frameGeometry()));
        QCOMPARE(transientFor(clips), xid(control));
        QMetaObject::invokeMethod(control, "paste");
        QVERIFY(!clips->isVisible());
        control->hide();
    }

private:
    // The test's run folder beside the rooms' binaries; the test itself works in a temporary one.
    static QString shotDir()
    {
        return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../run/tst_windowmanager");
    }
    QTemporaryDir workDir;
    SimCloud sim;
    MainWindow* main = nullptr;
};

int main(int argc, char** argv)
{
    if (!startDisplay())
        std::fprintf(stderr, "no private Xvfb\n");
    else if (!startOpenbox())
        std::fprintf(stderr, "openbox did not start\n");
    runMainWindowTest<TestWindowManager>(argc, argv, false, [](QApplication& app) {
        // Closing the last visible window must not end the test's own loops.
        app.setQuitOnLastWindowClosed(false);
    });
}

#include "tst_windowmanager.moc"
