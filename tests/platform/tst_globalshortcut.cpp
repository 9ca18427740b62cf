// System-wide hot-keys over X11 grabs: a registered chord pressed through
// XTest (xdotool) activates once, a chord another X client holds does not
// register, and destroying or re-keying a shortcut gives its grab back.
#include "platform/QxtGlobalShortcut.h"
#include "simcloud/client/WaitFor.h"
#include "tests/support/OtherXClient.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace {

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
    QTest::newRow("Ctrl+Shift+J") << "Ctrl+Shift+J"
                                  << "ctrl+shift+j";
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
    // Again: every press counts once.
    QVERIFY(press(xdotoolChord));
    QVERIFY(waitFor([&] { return spy.count() > 1; }, 5000));
    QTest::qWait(300);
    QCOMPARE(spy.count(), 2);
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
    OtherXClient other;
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
        OtherXClient blocked;
        QVERIFY(!blocked.grab(XK_F7, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
    }
    OtherXClient other;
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
    OtherXClient other;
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
