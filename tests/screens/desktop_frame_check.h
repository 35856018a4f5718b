// What the X server says of a window's frame, for the screens helpers'
// check on a real desktop: on an X11 desktop with a window manager, the
// frame window the window manager put around a shown window (as
// `xwininfo -frame` shows it) and the work area it publishes
// (_NET_WORKAREA), both in the server's pixels, read from the server itself
// rather than from what the toolkit believes.
#pragma once

#include <QRect>
#include <chrono>
#include <optional>

class QWidget;

namespace screens {

// Whether a window manager runs on the X11 desktop the application shows
// on (_NET_SUPPORTING_WM_CHECK on the root window).
bool windowManagerRuns();

struct DesktopFrame {
  QRect frame;     // the frame window, borders included
  QRect workArea;  // the work area of the desktop (the whole screen without one)
};

// The frame around the shown top-level `window` once its window manager
// framed it; nothing before, off X11, or for a window the window manager
// does not frame (a menu).
std::optional<DesktopFrame> desktopFrameOf(const QWidget* window);

// Runs the event loop until the window manager has framed `window` and its
// frame lies inside the work area, at most `wait`; the frame last seen
// (nothing: never framed).
std::optional<DesktopFrame> waitUntilFramedInside(const QWidget* window,
                                                  std::chrono::milliseconds wait);

}  // namespace screens
