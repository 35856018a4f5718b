// A window's frame as the X server has it (see desktop_frame_check.h).
#include "tests/screens/desktop_frame_check.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "frame/forms/x11_connection.h"

namespace screens {
namespace {

// Asks the X server, over the application's own connection, where a window's outermost frame and
// the desktop's work area lie. desktopFrameOf climbs from the widget's native window to the child
// of the root, measures that child and reads the root's properties; waitUntilFramedInside repeats
// this while events run. A failed reply becomes an empty or null result, not an error.
constexpr xcb_window_t kNoWindow = XCB_WINDOW_NONE;

using frame::x11::Reply;
using frame::x11::rootWindow;
using frame::x11::viewable;

// The 32-bit values of the root window's property `name` (at most `most`).
std::vector<std::uint32_t> rootValues(xcb_connection_t* x, const char* name, std::uint32_t most) {
  const xcb_atom_t atom = frame::x11::atomNamed(x, name, true);
  if (atom == XCB_ATOM_NONE) return {};
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      x, xcb_get_property(x, 0, rootWindow(x), atom, XCB_GET_PROPERTY_TYPE_ANY, 0, most), nullptr));
  if (!reply || reply->format != 32) return {};
  const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  // The length is in bytes: a work area's four values give 16, and 16 / 4 = 4 entries.
  return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

// X reports the size without the border and the position relative to the parent, so the result is
// in screen coordinates only for the root or its children. Width 100 with border 2 gives 104.
QRect geometryOf(xcb_connection_t* x, xcb_window_t window) {
  Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr));
  if (!geometry) return {};
  const int border = geometry->border_width;
  return QRect(geometry->x, geometry->y, geometry->width + 2 * border,
               geometry->height + 2 * border);
}

// The work area of the current desktop, else the whole root window.
QRect workArea(xcb_connection_t* x) {
  const std::vector<std::uint32_t> current = rootValues(x, "_NET_CURRENT_DESKTOP", 1);
  const std::size_t desktop = current.empty() ? 0 : current.front();
  const std::vector<std::uint32_t> areas = rootValues(x, "_NET_WORKAREA", 4 * (desktop + 1));
  // Each desktop has four values (x, y, width, height): desktop 1 needs eight and starts at index
  // 4.
  if (areas.size() >= 4 * (desktop + 1)) {
    const std::uint32_t* area = areas.data() + 4 * desktop;
    return QRect(static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
                 static_cast<int>(area[3]));
  }
  return geometryOf(x, rootWindow(x));
}

// The child of the root window that holds `window`: the window manager's
// frame, or the window itself while it has none.
xcb_window_t topAncestor(xcb_connection_t* x, xcb_window_t window) {
  // The bound ends the climb even if the window tree changes between queries.
  for (int depth = 0; depth < 32; ++depth) {
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x, xcb_query_tree(x, window), nullptr));
    if (!tree || tree->parent == kNoWindow) return kNoWindow;
    if (tree->parent == tree->root) return window;
    window = tree->parent;
  }
  return kNoWindow;
}

}  // namespace

bool windowManagerRuns() {
  xcb_connection_t* x = frame::x11::applicationConnection();
  return x && !rootValues(x, "_NET_SUPPORTING_WM_CHECK", 1).empty();
}

std::optional<DesktopFrame> desktopFrameOf(const QWidget* window) {
  xcb_connection_t* x = frame::x11::applicationConnection();
  // internalWinId() creates no native window; it gives 0, which equals kNoWindow, until one
  // exists.
  const auto id = static_cast<xcb_window_t>(window ? window->internalWinId() : 0);
  if (!x || id == kNoWindow) return std::nullopt;
  const xcb_window_t frame = topAncestor(x, id);
  if (frame == kNoWindow || frame == id || !viewable(x, id)) return std::nullopt;
  return DesktopFrame{geometryOf(x, frame), workArea(x)};
}

std::optional<DesktopFrame> waitUntilFramedInside(const QWidget* window,
                                                  std::chrono::milliseconds wait) {
  const QDeadlineTimer deadline(wait);
  std::optional<DesktopFrame> seen;
  while (true) {
    seen = desktopFrameOf(window);
    // Looked at before the deadline is tested, so a zero wait still checks once. After a timeout
    // the frame may lie outside the work area.
    if ((seen && seen->workArea.contains(seen->frame)) || deadline.hasExpired()) return seen;
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
  }
}

}  // namespace screens
