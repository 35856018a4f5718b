// The frame (title bar and borders) the desktop's window manager draws
// around a window, as an X11 window manager tells it in the window's
// _NET_FRAME_EXTENTS. A window manager that answers
// _NET_REQUEST_FRAME_EXTENTS tells it before the window shows, so a window
// can be placed with its frame inside the screen from its first show.
// Elsewhere (Wayland, where the toolkit draws the frame and knows it; the
// offscreen platform, where there is none; an X11 desktop without such a
// window manager) nothing is told here.
#pragma once

#include <QMargins>
#include <optional>

class QWidget;

namespace frame {

// Whether the desktop tells window frames (an X11 window manager that sets
// _NET_FRAME_EXTENTS).
bool desktopTellsFrames();

// The frame the window manager will give the top-level `window`, made but
// not shown yet: asked for afresh (what an earlier show left on the window
// is dropped first) and waited for briefly. Sizes are in the window's
// device-independent pixels, rounded up. Nothing when it does not answer.
std::optional<QMargins> askDesktopFrame(const QWidget* window);

// The frame around `window` while it shows on the desktop in it (mapped,
// framed by the window manager); nothing otherwise.
std::optional<QMargins> desktopFrameOf(const QWidget* window);

}  // namespace frame
