#pragma once
// A second X client on the test's display, standing for another program that
// holds a hot-key. Owns its own connection.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

class OtherXClient {
public:
    OtherXClient() : conn(xcb_connect(nullptr, nullptr))
    {
        root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    }
    ~OtherXClient() { xcb_disconnect(conn); }
    OtherXClient(const OtherXClient&) = delete;
    OtherXClient& operator=(const OtherXClient&) = delete;

    // Grabs keysym with mods on the root window; true when the server agreed.
    bool grab(xcb_keysym_t keysym, std::uint16_t mods)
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
