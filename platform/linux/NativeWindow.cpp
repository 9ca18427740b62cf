/*
 * Reaches through SDL to the X11 window underneath, to hand out its id or to raise and focus it.
 * Both public functions ask x11Info first and give 0 or false when the window is null or SDL does
 * not run on X11.
 */
#include "platform/NativeWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace platform {

namespace {

bool x11Info(SDL_Window* window, SDL_SysWMinfo& info)
{
    if (!window)
        return false;
    // SDL reads this version to learn which struct layout the caller was built with, so it must be
    // set before the query.
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11;
}

} // namespace

quintptr nativeWindowHandle(SDL_Window* window)
{
    SDL_SysWMinfo info;
    if (!x11Info(window, info))
        return 0;
    return static_cast<quintptr>(info.info.x11.window);
}

bool activateNativeWindow(SDL_Window* window)
{
    SDL_SysWMinfo info;
    if (!x11Info(window, info))
        return false;
    Display* display = info.info.x11.display;
    const Window id = info.info.x11.window;
    XWindowAttributes attributes;
    // Focus on a window that is not viewable is an X protocol error.
    if (!XGetWindowAttributes(display, id, &attributes) || attributes.map_state != IsViewable)
        return false;
    XRaiseWindow(display, id);
    XSetInputFocus(display, id, RevertToParent, CurrentTime);
    XFlush(display);
    return true;
}

} // namespace platform
