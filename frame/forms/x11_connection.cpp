// The application's X connection (see x11_connection.h).
#include "frame/forms/x11_connection.h"

#include <QGuiApplication>

namespace frame::x11 {

xcb_connection_t* applicationConnection() {
  auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  auto* native =
      application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return native ? native->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* x) {
  const xcb_setup_t* setup = xcb_get_setup(x);
  return setup ? xcb_setup_roots_iterator(setup).data->root : xcb_window_t{XCB_WINDOW_NONE};
}

}  // namespace frame::x11
