// System-wide hot-keys over X11 grabs: a registered chord pressed through
// XTest (xdotool) activates once, a chord another X client holds does not
// register, and destroying or re-keying a shortcut gives its grab back.
#include "platform/QxtGlobalShortcut.h"
#include "tests/support/WaitFor.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// A second X client on the same display, standing for another program that
// holds a hot-key.
class OtherClient {
public:
    OtherClient() : conn(xcb_connect(nullptr, nullptr))
    {
        root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    }
    ~OtherClient() { xcb_disconnect(conn); }

    // Grabs keysym with mods on the root window; true when the server agreed.
    bool grab(xcb_keysym_t keysym, uint16_t mods)
    {
        const xcb_keycode_t code = keycodeOf(keysym);
        if (!code)
            return false;
        xcb_generic_error_t* error = xcb_request_check(
            conn, xcb_grab_key_checked(conn, 1, root, mods, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return !error;
    }

private:
    xcb_keycode_t keycodeOf(xcb_keysym_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(conn);
        auto* reply = xcb_get_keyboard_mapping_reply(
            conn,
            xcb_get_keyboard_mapping(conn, setup->min_keycode, setup->max_keycode - setup->min_keycode + 1),
            nullptr);
        if (!reply)
            return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        xcb_keycode_t found = 0;
        for (int i = 0; i < xcb_get_keyboard_mapping_keysyms_length(reply); ++i) {
            if (syms[i] == keysym) {
                found = xcb_keycode_t(setup->min_keycode + i / reply->keysyms_per_keycode);
                break;
            }
        }
        std::free(reply);
        return found;
    }

    xcb_connection_t* conn;
    xcb_window_t root;
};

constexpr xcb_keysym_t XK_F7 = 0xffc4;
constexpr xcb_keysym_t XK_F8 = 0xffc5;
constexpr xcb_keysym_t XK_d = 'd';

bool press(const QString& chord)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), chord}) == 0;
}

} // namespace

class TestGlobalShortcut : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pressActivatesOnce_data();
    void pressActivatesOnce();
    void otherChordDoesNotActivate();
    void heldElsewhereFailsToRegister();
    void destructionReleasesTheGrab();
    void secondShortcutOfTheSameChordFails();
    void rekeyingReleasesTheOldChord();
    void disabledShortcutStaysSilent();
};

void TestGlobalShortcut::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X11 display");
    QVERIFY2(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("version")}) == 0,
             "xdotool is missing");
}

void TestGlobalShortcut::pressActivatesOnce_data()
{
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QString>("xdotoolChord");
    QTest::newRow("Ctrl+D") << "Ctrl+D"
                            << "ctrl+d";
    // Ctrl+Alt+F<n> is the keymap's console switch, which the server eats.
    QTest::newRow("Ctrl+Alt+K") << "Ctrl+Alt+K"
                                << "ctrl+alt+k";
    QTest::newRow("Shift+Meta+K") << "Shift+Meta+K"
                                  << "shift+super+k";
    QTest::newRow("F9 alone") << "F9"
                              << "F9";
}

void TestGlobalShortcut::pressActivatesOnce()
{
    QFETCH(QString, sequence);
    QFETCH(QString, xdotoolChord);
    QxtGlobalShortcut shortcut(QKeySequence(sequence, QKeySequence::PortableText));
    QVERIFY(shortcut.isEnabled());
    QSignalSpy spy(&shortcut, &QxtGlobalShortcut::activated);
    QVERIFY(press(xdotoolChord));
    QVERIFY(waitFor([&] { return spy.count() > 0; }, 5000));
    QTest::qWait(300);
    QCOMPARE(spy.count(), 1);
}

void TestGlobalShortcut::otherChordDoesNotActivate()
{
    QxtGlobalShortcut shortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    QVERIFY(shortcut.isEnabled());
    QSignalSpy spy(&shortcut, &QxtGlobalShortcut::activated);
    // Same key with another modifier, and the modifier with another key.
    QVERIFY(press(QStringLiteral("ctrl+shift+d")));
    QVERIFY(press(QStringLiteral("ctrl+e")));
    QTest::qWait(400);
    QCOMPARE(spy.count(), 0);
}

void TestGlobalShortcut::heldElsewhereFailsToRegister()
{
    OtherClient other;
    QVERIFY(other.grab(XK_F8, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT));
    QxtGlobalShortcut shortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F8")));
    QVERIFY(!shortcut.isEnabled());
    QVERIFY(!shortcut.isRegistered());
    QSignalSpy spy(&shortcut, &QxtGlobalShortcut::activated);
    QVERIFY(press(QStringLiteral("ctrl+shift+F8")));
    QTest::qWait(400);
    QCOMPARE(spy.count(), 0);
}

void TestGlobalShortcut::destructionReleasesTheGrab()
{
    {
        QxtGlobalShortcut shortcut(QKeySequence(QStringLiteral("Ctrl+Alt+F7")));
        QVERIFY(shortcut.isEnabled());
        OtherClient blocked;
        QVERIFY(!blocked.grab(XK_F7, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
    }
    OtherClient other;
    QVERIFY(other.grab(XK_F7, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
    // NumLock and CapsLock variants are released too.
    QVERIFY(other.grab(XK_F7, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK));
}

void TestGlobalShortcut::secondShortcutOfTheSameChordFails()
{
    auto first = std::make_unique<QxtGlobalShortcut>(QKeySequence(QStringLiteral("Ctrl+D")));
    QVERIFY(first->isEnabled());
    QxtGlobalShortcut second(QKeySequence(QStringLiteral("Ctrl+D")));
    QVERIFY(!second.isEnabled());
    QSignalSpy firstSpy(first.get(), &QxtGlobalShortcut::activated);
    QVERIFY(press(QStringLiteral("ctrl+d")));
    QVERIFY(waitFor([&] { return firstSpy.count() == 1; }, 5000));
    first.reset();
    QVERIFY(second.setShortcut(QKeySequence(QStringLiteral("Ctrl+D"))));
    QVERIFY(second.isEnabled());
}

void TestGlobalShortcut::rekeyingReleasesTheOldChord()
{
    QxtGlobalShortcut shortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    QVERIFY(shortcut.isEnabled());
    QVERIFY(shortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+F7"))));
    QCOMPARE(shortcut.shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+F7")));
    OtherClient other;
    QVERIFY(other.grab(XK_d, XCB_MOD_MASK_CONTROL));
    QVERIFY(!shortcut.setShortcut(QKeySequence()));
    QVERIFY(!shortcut.isEnabled());
}

void TestGlobalShortcut::disabledShortcutStaysSilent()
{
    QxtGlobalShortcut shortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    shortcut.setEnabled(false);
    QVERIFY(shortcut.isRegistered());
    QVERIFY(!shortcut.isEnabled());
    QSignalSpy spy(&shortcut, &QxtGlobalShortcut::activated);
    QVERIFY(press(QStringLiteral("ctrl+d")));
    QTest::qWait(400);
    QCOMPARE(spy.count(), 0);
}

QTEST_MAIN(TestGlobalShortcut)
#include "tst_globalshortcut.moc"
