// A window destroyed by another program (`xdotool windowclose`, a window
// manager's "destroy" without a close request) sends no close event: Qt goes
// on as if the window were still there, and a program whose main window is
// gone would run on with nothing to show. This watch tells the program when
// that happens, so that it can end as a close would end it.
#pragma once

#include <functional>

class QWidget;

// Calls gone() once the native window of `window` has been destroyed behind
// Qt's back. Only X11 (xcb) reports this; elsewhere nothing is watched.
void WatchForDestroyedWindow(QWidget *window, std::function<void()> gone);
