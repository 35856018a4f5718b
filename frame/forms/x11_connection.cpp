// The application's X connection (see x11_connection.h).
#include "frame/forms/x11_connection.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstring>

namespace frame::x11 {

// Answers a few questions about the X server over the toolkit's own connection. The atom and
// window queries send a request and wait for its reply at once, so each costs a round trip.
xcb_connection_t* applicationConnection() {
  auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  auto* native =
      application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return native ? native->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* x) {
  // xcb gives no setup for a connection in an error state; the caller then gets XCB_WINDOW_NONE.
  const xcb_setup_t* setup = xcb_get_setup(x);
  return setup ? xcb_setup_roots_iterator(setup).data->root : xcb_window_t{XCB_WINDOW_NONE};
}

xcb_atom_t atomNamed(xcb_connection_t* x, const char* name, bool onlyIfExists) {
  const auto length = static_cast<std::uint16_t>(std::strlen(name));
  Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(x, xcb_intern_atom(x, onlyIfExists ? 1 : 0, length, name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

bool viewable(xcb_connection_t* x, xcb_window_t window) {
  Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr));
  // A failed request, as for a window already destroyed, gives a null reply and counts as not
  // viewable.
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

}  // namespace frame::x11
