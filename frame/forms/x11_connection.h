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

}  // namespace frame::x11
