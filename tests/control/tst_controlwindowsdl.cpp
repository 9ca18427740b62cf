// The SDL control window through a test subclass that supplies the drawing
// calls and records what the event loop sends: the window's X properties,
// the software renderer fallback, the scale rule, SDL events reaching the
// targets (nothing outside the drawing rectangle), and activation giving the
// X input focus.
#include "control/sdl/ControlWindowSdl.h"
#include "foundation/OptionsFile.h"
#include "phoneview/tile/Phone.h"
#include "simcloud/client/WaitFor.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>
#include <memory>

namespace {

struct Sent {
    QString phone;
    QString what;
};

class TestWindow : public ControlWindowSdl {
public:
    using ControlWindowSdl::ControlWindowSdl;
    void clearFrame() override {}
    void renderTexture(AVFrame*, int) override {}
    void renderImage(QImage, int, int) override {}
    void onPlayInfo(QString) override {}
    void raiseControlWindow() override {}
    void closeControlSig() override {}

    QList<Sent> sent;

    // Runs the loop over what was pushed so far.
    void drain()
    {
        stopEventLoop();
        eventLoop();
    }

protected:
    void deliver(const std::shared_ptr<Phone>& phone, const InputCall& c) override
    {
        QString what;
        switch (c.kind) {
        case InputCall::Key:
            what = QStringLiteral("key %1 %2 %3 %4 %5")
                       .arg(c.type)
                       .arg(c.code)
                       .arg(c.scanCode)
                       .arg(c.modifiers)
                       .arg(c.repeat);
            break;
        case InputCall::Text:
            what = QStringLiteral("text ") + QString::fromUtf8(c.text);
            break;
        case InputCall::Move:
            what = QStringLiteral("move %1 %2 %3 %4 %5").arg(c.x).arg(c.y).arg(c.dx).arg(c.dy).arg(c.state);
            break;
        case InputCall::Button:
            what = QStringLiteral("button %1 %2 %3 %4").arg(c.x).arg(c.y).arg(c.type).arg(c.code);
            break;
        case InputCall::Wheel:
            what = QStringLiteral("wheel %1 %2 %3 %4").arg(c.x).arg(c.y).arg(c.dx).arg(c.dy);
            break;
        }
        sent.append({phone->getId(), what});
    }
};

std::shared_ptr<Phone> makePhone(int order, const QString& id)
{
    return std::make_shared<Phone>(order, id, id, QString(), QRectF(0, 0, 100, 190));
}

void push(SDL_Event e)
{
    QCOMPARE(SDL_PushEvent(&e), 1);
}

SDL_Event key(Uint32 type, SDL_Keycode sym, SDL_Scancode scan, Uint16 mod)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scan;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event motion(int x, int y, int dx, int dy)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    e.motion.state = SDL_BUTTON_LMASK;
    return e;
}

SDL_Event button(Uint32 type, int x, int y, Uint8 b)
{
    SDL_Event e{};
    e.type = type;
    e.button.x = x;
    e.button.y = y;
    e.button.button = b;
    return e;
}

QStringList whats(const QList<Sent>& sent, QString* phones = nullptr)
{
    QStringList list;
    for (const Sent& s : sent) {
        list << s.what;
        if (phones)
            *phones += s.phone + QLatin1Char(' ');
    }
    return list;
}

} // namespace

class TestControlWindowSdl : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void softwareFallback();
    void windowProperties();
    void scaleRule_data();
    void scaleRule();
    void scaleFollowsGeometry();
    void eventsReachTheTargets();
    void syncTargets();
    void activationGivesXFocus();

private:
    Display* display = nullptr;
    QWidget host;
    std::unique_ptr<QTemporaryDir> dir;
    QString oldCwd;
};

void TestControlWindowSdl::initTestCase()
{
    display = XOpenDisplay(nullptr);
    QVERIFY(display);
    host.resize(400, 700);
    host.move(50, 50);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
}

void TestControlWindowSdl::init()
{
    oldCwd = QDir::currentPath();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir::setCurrent(dir->path()));
}

void TestControlWindowSdl::cleanup()
{
    ControlWindowSdl::setSelectedPhonesSource(nullptr);
    QDir::setCurrent(oldCwd);
    dir.reset();
}

void TestControlWindowSdl::softwareFallback()
{
    // No OpenGL or EGL library can be loaded, so every accelerated driver
    // fails and the software renderer must take over.
    qputenv("SDL_OPENGL_LIBRARY", "/nonexistent/libGL.so");
    qputenv("SDL_VIDEO_EGL_DRIVER", "/nonexistent/libEGL.so");
    {
        TestWindow w(&host, 0, 40, 400, 660);
        QVERIFY(w.isReady());
        QVERIFY(w.setFrameSize(720, 1280));
        QCOMPARE(w.rendererName(), QStringLiteral("software"));
        QVERIFY(!w.setFrameSize(720, 1280));
        QVERIFY(w.setFrameSize(1280, 720));
    }
    qunsetenv("SDL_OPENGL_LIBRARY");
    qunsetenv("SDL_VIDEO_EGL_DRIVER");
}

void TestControlWindowSdl::windowProperties()
{
    TestWindow w(&host, 10, 40, 300, 500);
    QVERIFY(w.isReady());
    const Window id = static_cast<Window>(w.nativeHandle());
    QVERIFY(id != 0);
    XWindowAttributes attributes;
    QVERIFY(XGetWindowAttributes(display, id, &attributes));
    QCOMPARE(attributes.map_state, IsUnmapped);
    QCOMPARE(attributes.width, 300);
    QCOMPARE(attributes.height, 500);

    {
        Atom actual;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        QCOMPARE(XGetWindowProperty(display, id, XInternAtom(display, "_NET_WM_NAME", False), 0, 64, False,
                                    XInternAtom(display, "UTF8_STRING", False), &actual, &format, &count,
                                    &after, &data),
                 Success);
        QVERIFY(data);
        QCOMPARE(QString::fromUtf8(reinterpret_cast<char*>(data), int(count)),
                 QStringLiteral("ControlWindow"));
        XFree(data);
    }

    auto property = [&](const char* atomName, Atom type, QVector<unsigned long>& values) {
        Atom actual;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        const Atom atom = XInternAtom(display, atomName, False);
        if (XGetWindowProperty(display, id, atom, 0, 64, False, type, &actual, &format, &count, &after,
                               &data) != Success ||
            !data)
            return false;
        const auto* longs = reinterpret_cast<unsigned long*>(data);
        values = QVector<unsigned long>(longs, longs + count);
        XFree(data);
        return true;
    };
    QVector<unsigned long> motif;
    QVERIFY(property("_MOTIF_WM_HINTS", AnyPropertyType, motif));
    QVERIFY(motif.size() >= 3);
    QVERIFY(motif[0] & 2);   // decorations field set...
    QCOMPARE(motif[2], 0ul); // ...to none
    QVector<unsigned long> state;
    QVERIFY(property("_NET_WM_STATE", XA_ATOM, state));
    QVERIFY(state.contains(XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False)));
}

void TestControlWindowSdl::scaleRule_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<double>("scale");
    QTest::newRow("fits") << QSize(720, 1280) << QSize(720, 1280) << 1.0;
    QTest::newRow("half") << QSize(720, 1280) << QSize(400, 640) << 0.5;
    QTest::newRow("width decides") << QSize(100, 100) << QSize(99, 1000) << 0.99;
    QTest::newRow("below 0.05 still fits") << QSize(1000, 1000) << QSize(33, 1000) << 0.03;
    QTest::newRow("never below 0.01") << QSize(1000, 1000) << QSize(5, 5) << 0.01;
    QTest::newRow("no area") << QSize(720, 1280) << QSize(0, 0) << 0.01;
}

void TestControlWindowSdl::scaleRule()
{
    QFETCH(QSize, frame);
    QFETCH(QSize, area);
    QFETCH(double, scale);
    const double s = ControlWindowSdl::fitScale(frame.width(), frame.height(), area.width(), area.height());
    QCOMPARE(s, scale);
    if (frame.width() * 0.01 <= area.width() && frame.height() * 0.01 <= area.height()) {
        QVERIFY(frame.width() * s <= area.width() + 1e-9);
        QVERIFY(frame.height() * s <= area.height() + 1e-9);
    }
}

void TestControlWindowSdl::scaleFollowsGeometry()
{
    TestWindow w(&host, 0, 60, 400, 640);
    w.textureWanted = true;
    QVERIFY(w.setFrameSize(720, 1280));
    // Area: the rectangle's width and the host's height less the offset.
    w.setGeometry(QRect(50, 110, 360, 640));
    QCOMPARE(w.drawingRect(), QRect(0, 0, 360, host.height() - 60));
    QCOMPARE(w.currentScale(), 0.5);
}

void TestControlWindowSdl::eventsReachTheTargets()
{
    TestWindow w(&host, 0, 40, 400, 640);
    w.textureWanted = true;
    QVERIFY(w.setFrameSize(720, 1280));
    w.setGeometry(QRect(50, 90, 400, 640)); // area 400 x 660: scale 0.51
    const double s = w.currentScale();
    QCOMPARE(s, 0.51);

    // No phone: nothing is sent.
    push(key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, 0));
    w.drain();
    QCOMPARE(w.sent.size(), 0);

    auto phone = makePhone(1, QStringLiteral("CP1001"));
    w.setControlPhone(phone);
    QVERIFY(w.hasControlPhone());
    QCOMPARE(w.controlPhoneId(), QStringLiteral("CP1001"));
    push(key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT));
    push(key(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A, 0));
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "你好");
    push(text);
    push(motion(102, 204, 3, -4));
    push(motion(401, 10, 1, 1)); // right of the rectangle
    push(button(SDL_MOUSEBUTTONDOWN, 51, 102, SDL_BUTTON_LEFT));
    push(button(SDL_MOUSEBUTTONUP, 10, 700, SDL_BUTTON_LEFT)); // below it
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.x = 0;
    wheel.wheel.y = -1;
    push(wheel);
    w.drain();
    QString phones;
    const QStringList got = whats(w.sent, &phones);
    QCOMPARE(got, (QStringList{
                      QStringLiteral("key 768 %1 %2 %3 0").arg(SDLK_a).arg(SDL_SCANCODE_A).arg(KMOD_LSHIFT),
                      QStringLiteral("key 769 %1 %2 0 0").arg(SDLK_a).arg(SDL_SCANCODE_A),
                      QStringLiteral("text 你好"),
                      QStringLiteral("move %1 %2 3 -4 1").arg(float(102 / s)).arg(float(204 / s)),
                      QStringLiteral("button %1 %2 1025 1").arg(float(51 / s)).arg(float(102 / s)),
                      QStringLiteral("wheel 0 0 0 -1")}));
    QCOMPARE(phones.trimmed(), QStringLiteral("CP1001 CP1001 CP1001 CP1001 CP1001 CP1001"));

    // Hiding releases the phone.
    w.showWindow(false);
    QVERIFY(!w.hasControlPhone());
    QCOMPARE(w.controlPhoneId(), QString());
}

void TestControlWindowSdl::syncTargets()
{
    TestWindow w(&host, 0, 40, 400, 640);
    QVERIFY(w.setFrameSize(400, 660));
    w.setGeometry(QRect(50, 90, 400, 640));
    auto controlled = makePhone(2, QStringLiteral("CP1002"));
    auto a = makePhone(1, QStringLiteral("CP1001"));
    auto b = makePhone(3, QStringLiteral("CP1003"));
    ControlWindowSdl::setSelectedPhonesSource([a, controlled, b] {
        return QVector<std::shared_ptr<Phone>>{a, controlled, b};
    });
    w.setControlPhone(controlled);
    // The sync list the OpenGL view keeps is not used here.
    w.appendControlPhone(b);

    OptionsFile::write(QStringLiteral("same_mouse"), true);
    push(button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT));
    push(key(SDL_KEYDOWN, SDLK_b, SDL_SCANCODE_B, 0));
    w.drain();
    QString phones;
    whats(w.sent, &phones);
    QCOMPARE(phones.trimmed(), QStringLiteral("CP1001 CP1002 CP1003 CP1002"));

    // Read at every event: same_key on, same_mouse off.
    w.sent.clear();
    OptionsFile::write(QStringLiteral("same_mouse"), false);
    OptionsFile::write(QStringLiteral("same_key"), true);
    push(button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT));
    push(key(SDL_KEYDOWN, SDLK_b, SDL_SCANCODE_B, 0));
    w.drain();
    phones.clear();
    whats(w.sent, &phones);
    QCOMPARE(phones.trimmed(), QStringLiteral("CP1002 CP1001 CP1002 CP1003"));
    w.releaseControlPhone();
    QVERIFY(!controlled->isInControl());
}

void TestControlWindowSdl::activationGivesXFocus()
{
    TestWindow w(&host, 0, 40, 300, 500);
    w.setControlPhone(makePhone(1, QStringLiteral("CP1001")));
    const Window id = static_cast<Window>(w.nativeHandle());
    QVERIFY(waitFor([&] {
        SDL_PumpEvents();
        XWindowAttributes a;
        return XGetWindowAttributes(display, id, &a) && a.map_state == IsViewable;
    }));
    host.activateWindow();
    w.activate();
    XSync(display, False);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    QCOMPARE(focus, id);

    // The SDL window gaining the focus hands activation back to the host.
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    QVERIFY(waitFor([&] { return other.isActiveWindow(); }));
    SDL_Event focusEvent{};
    focusEvent.type = SDL_WINDOWEVENT;
    focusEvent.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    focusEvent.window.windowID = SDL_GetWindowID(w.sdlWindow());
    push(focusEvent);
    w.drain();
    QVERIFY(waitFor([&] { return host.isActiveWindow(); }));
    w.releaseControlPhone();
}

QTEST_MAIN(TestControlWindowSdl)
#include "tst_controlwindowsdl.moc"
