#pragma once
// The native side of an SDL window: its window-system handle and bringing it
// to the front with the input focus. Call from the thread that created the
// window.
#include <QtGlobal>

struct SDL_Window;

namespace platform {

// The window-system id of the window (the X11 window id here); 0 when SDL
// cannot tell.
quintptr nativeWindowHandle(SDL_Window* window);
// Raises the window and gives it the input focus; false when it is not
// shown (the window system refuses focus to an unmapped window).
bool activateNativeWindow(SDL_Window* window);

} // namespace platform
