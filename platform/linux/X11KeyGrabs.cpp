/*
 * Holds key grabs on the X11 root window and routes their key presses to the owning shortcuts.
 * grab turns a Qt key into a keysym and that into a key code, takes it from the server once per
 * lock-key combination, and then records the owner in grabs. nativeEventFilter looks up presses in
 * the same list with the lock bits masked away, and ungrab releases the whole set again.
 */
#include "platform/linux/X11KeyGrabs.h"

#include "platform/QxtGlobalShortcut.h"

#include <QCoreApplication>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// Lock and NumLock change the reported state but not what the user means,
// so each chord is grabbed once for every combination of the two.
constexpr std::uint16_t lockMask = XCB_MOD_MASK_LOCK;
constexpr std::uint16_t numLockMask = XCB_MOD_MASK_2;
// The modifier bits that count when a press is matched. It must cover every bit xMods can produce,
// or a recorded chord would never match.
constexpr std::uint16_t chordMask =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
constexpr std::uint16_t ignoredVariants[] = {0, lockMask, numLockMask, lockMask | numLockMask};

// Takes Alt to be Mod1 and Meta to be Mod4; other Qt modifiers, such as the keypad flag, are
// dropped. Ctrl+Alt gives 0x04 | 0x08 = 0x0c.
std::uint16_t xMods(Qt::KeyboardModifiers modifiers)
{
    std::uint16_t mods = 0;
    if (modifiers & Qt::ShiftModifier)
        mods |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mods |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mods |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mods |= XCB_MOD_MASK_4;
    return mods;
}

// Gives the X keysym for a Qt key, or 0 when there is no mapping, which makes grab fail. Letters
// must be tested before the Latin-1 range, which would pass them through as capitals: Key_C
// becomes 'c', 0x63.
std::uint32_t keysymOf(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return std::uint32_t(qtKey - Qt::Key_A + 'a');
    if (qtKey >= 0x20 && qtKey <= 0xff)
        return std::uint32_t(qtKey); // Latin-1 keysyms equal their code points
    // Function keys have consecutive keysyms, so Key_F5 gives 0xffbe + 4 = 0xffc2.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35)
        return 0xffbe + std::uint32_t(qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Escape:
        return 0xff1b;
    case Qt::Key_Tab:
        return 0xff09;
    case Qt::Key_Backtab:
        return 0xfe20;
    case Qt::Key_Backspace:
        return 0xff08;
    // In Qt, Return is the main key and Enter the one on the keypad; they have separate keysyms.
    case Qt::Key_Return:
        return 0xff0d;
    case Qt::Key_Enter:
        return 0xff8d;
    case Qt::Key_Insert:
        return 0xff63;
    case Qt::Key_Delete:
        return 0xffff;
    case Qt::Key_Pause:
        return 0xff13;
    case Qt::Key_Print:
        return 0xff61;
    case Qt::Key_SysReq:
        return 0xff15;
    case Qt::Key_Home:
        return 0xff50;
    case Qt::Key_End:
        return 0xff57;
    case Qt::Key_Left:
        return 0xff51;
    case Qt::Key_Up:
        return 0xff52;
    case Qt::Key_Right:
        return 0xff53;
    case Qt::Key_Down:
        return 0xff54;
    case Qt::Key_PageUp:
        return 0xff55;
    case Qt::Key_PageDown:
        return 0xff56;
    case Qt::Key_Menu:
        return 0xff67;
    case Qt::Key_Help:
        return 0xff6a;
    case Qt::Key_ScrollLock:
        return 0xff14;
    default:
        return 0;
    }
}

// The first key code whose keyboard mapping carries the keysym; 0 for none.
std::uint8_t keycodeOf(xcb_connection_t* conn, std::uint32_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(conn);
    const int first = setup->min_keycode;
    // X11 key codes lie between 8 and 255, so the count is at most 248 and fits the byte the
    // request takes.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        conn, xcb_get_keyboard_mapping(conn, setup->min_keycode, std::uint8_t(count)), nullptr);
    if (!reply)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    const int perCode = reply->keysyms_per_keycode;
    const int total = xcb_get_keyboard_mapping_keysyms_length(reply);
    std::uint8_t found = 0;
    // The table is flat, with perCode keysyms for each key code in turn: with first 8 and perCode
    // 7, index 212 belongs to key code 8 + 212 / 7 = 38. A match in any column counts, shifted
    // ones included.
    for (int i = 0; i < total && perCode > 0; ++i) {
        if (syms[i] == keysym) {
            found = std::uint8_t(first + i / perCode);
            break;
        }
    }
    // The reply is the caller's to free, and syms points into it, so it goes only after the
    // search.
    std::free(reply);
    return found;
}

} // namespace

X11KeyGrabs& X11KeyGrabs::instance()
{
    static X11KeyGrabs grabs;
    return grabs;
}

bool X11KeyGrabs::grab(QxtGlobalShortcut* owner, int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (!QX11Info::isPlatformX11())
        return false;
    xcb_connection_t* conn = QX11Info::connection();
    const xcb_window_t root = QX11Info::appRootWindow();
    const std::uint32_t keysym = keysymOf(qtKey);
    const std::uint8_t keycode = keysym ? keycodeOf(conn, keysym) : 0;
    if (!conn || !keycode)
        return false;
    const std::uint16_t mods = xMods(modifiers);
    for (const Grab& g : grabs) {
        if (g.keycode == keycode && g.mods == mods)
            return false; // the server would let us take it twice; the first owner keeps it
    }

    int taken = 0;
    bool refused = false;
    for (std::uint16_t variant : ignoredVariants) {
        // The checked call waits for the server's answer, so a chord held by another client shows
        // up here and not later as a stray error. The asynchronous modes keep keyboard and pointer
        // events flowing while the grab is active.
        xcb_generic_error_t* error =
            xcb_request_check(conn, xcb_grab_key_checked(conn, 1, root, mods | variant, keycode,
                                                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (error) {
            std::free(error);
            refused = true;
            break;
        }
        ++taken;
    }
    // A chord is held in all four variants or not at all: a refusal at the third leaves taken at
    // 2, and the first two are released by the same array order.
    if (refused) {
        for (int i = 0; i < taken; ++i)
            xcb_ungrab_key(conn, keycode, root, mods | ignoredVariants[i]);
        xcb_flush(conn);
        return false;
    }
    grabs.push_back({keycode, mods, owner});
    // Installing again only moves the filter to the front, and it follows a
    // new application object.
    QCoreApplication::instance()->installNativeEventFilter(this);
    return true;
}

void X11KeyGrabs::ungrab(QxtGlobalShortcut* owner)
{
    xcb_connection_t* conn = QX11Info::isPlatformX11() ? QX11Info::connection() : nullptr;
    for (auto it = grabs.begin(); it != grabs.end();) {
        if (it->owner != owner) {
            ++it;
            continue;
        }
        if (conn) {
            for (std::uint16_t variant : ignoredVariants)
                xcb_ungrab_key(conn, it->keycode, QX11Info::appRootWindow(), it->mods | variant);
        }
        // The entry goes even when there is no connection, so no pointer to the owner stays
        // behind.
        it = grabs.erase(it);
    }
    if (conn)
        xcb_flush(conn);
}

// Returning true stops Qt from handling the press any further; a grabbed chord is swallowed this
// way even while its shortcut is disabled.
bool X11KeyGrabs::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit only marks events that a client sent with SendEvent, so it is masked before
    // comparing.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    // state also carries lock and mouse button bits. Ctrl with NumLock on arrives as 0x14 and is
    // reduced to 0x04, the value grab recorded.
    const std::uint16_t mods = press->state & chordMask;
    QxtGlobalShortcut* target = nullptr;
    for (const Grab& g : grabs) {
        if (g.keycode == press->detail && g.mods == mods) {
            target = g.owner;
            break;
        }
    }
    if (!target)
        return false;
    // The receiver may delete the shortcut, so nothing of the list is used after this.
    if (target->isEnabled())
        emit target->activated();
    return true;
}
