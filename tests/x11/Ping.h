#pragma once
// Kept apart from the tests: Xlib's macros (None, Bool, Status) clash with Qt's and
// GoogleTest's names.
#include <string>

// Sends the window manager's ping to window and waits for the answer; the milliseconds it
// took, or -1 when none came within limit.
int PingMs(const std::string& window, int limit);
