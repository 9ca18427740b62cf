#pragma once
// Runs blocking network work so that the GUI thread keeps handling its
// events meanwhile: called on the application's thread, the work runs on a
// thread of its own while a local event loop waits for it; on any other
// thread it simply runs. The caller must expect its own events (timers,
// clicks) to be handled before the call returns.
#include <functional>

void runWhileEventsFlow(const std::function<void()>& work);
