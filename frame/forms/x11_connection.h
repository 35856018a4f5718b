// The application's connection to its X server, for what the toolkit does
// not tell of the desktop (the window manager's frames), and xcb's replies
// owned, so each is freed whatever path the code takes.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace frame::x11 {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The connection the application shows on; nothing off X11 (Wayland, the
// offscreen platform) or before the application object is made.
xcb_connection_t* applicationConnection();

// The root window of the connection's first screen.
xcb_window_t rootWindow(xcb_connection_t* x);

// The atom of `name`; XCB_ATOM_NONE when it cannot be had (or, with
// `onlyIfExists`, when the server knows no atom of that name yet).
xcb_atom_t atomNamed(xcb_connection_t* x, const char* name, bool onlyIfExists = false);

// Whether `window` is mapped and shows (its parents mapped too).
bool viewable(xcb_connection_t* x, xcb_window_t window);

}  // namespace frame::x11
