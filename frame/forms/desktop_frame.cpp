// The window manager's frames on an X11 desktop (see desktop_frame.h).
#include "frame/forms/desktop_frame.h"

#include <QWidget>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>

#include "frame/forms/x11_connection.h"

namespace frame {
namespace {

// How long a window manager asked for a frame has to answer.
constexpr std::chrono::milliseconds kAnswerWait{500};

constexpr xcb_atom_t kNoAtom = XCB_ATOM_NONE;
constexpr xcb_window_t kNoWindow = XCB_WINDOW_NONE;
using x11::atomNamed;
using x11::Reply;

struct Atoms {
  xcb_atom_t supported, frameExtents, requestFrameExtents;
};

// An application has one X connection for its life.
const Atoms& atoms(xcb_connection_t* x) {
  static const Atoms named{atomNamed(x, "_NET_SUPPORTED"), atomNamed(x, "_NET_FRAME_EXTENTS"),
                           atomNamed(x, "_NET_REQUEST_FRAME_EXTENTS")};
  return named;
}

// Whether the running window manager lists `wanted` among what it supports.
bool supports(xcb_connection_t* x, xcb_atom_t wanted) {
  if (wanted == kNoAtom) return false;
  constexpr std::uint32_t kMostAtoms = 4096;
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      x,
      xcb_get_property(x, 0, x11::rootWindow(x), atoms(x).supported, XCB_ATOM_ATOM, 0, kMostAtoms),
      nullptr));
  if (!reply || reply->format != 32 || reply->type != XCB_ATOM_ATOM) return false;
  const auto* listed = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  return std::find(listed, listed + count, wanted) != listed + count;
}

// The window's _NET_FRAME_EXTENTS in the server's pixels: left, right, top,
// bottom.
std::optional<std::array<std::uint32_t, 4>> frameExtents(xcb_connection_t* x, xcb_window_t window) {
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      x, xcb_get_property(x, 0, window, atoms(x).frameExtents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
  if (!reply || reply->format != 32 || reply->type != XCB_ATOM_CARDINAL ||
      xcb_get_property_value_length(reply.get()) != 16)
    return std::nullopt;
  std::array<std::uint32_t, 4> sides{};
  std::memcpy(sides.data(), xcb_get_property_value(reply.get()), sizeof sides);
  return sides;
}

// Asks the window manager to set the frame it would give `window` on it.
void requestFrameExtents(xcb_connection_t* x, xcb_window_t window) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = atoms(x).requestFrameExtents;
  xcb_send_event(x, 0, x11::rootWindow(x),
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(x);
}

xcb_window_t nativeWindow(const QWidget* window) {
  return window ? static_cast<xcb_window_t>(window->internalWinId()) : kNoWindow;
}

// Server pixels to the window's device-independent ones, rounded up.
int toWindowPixels(std::uint32_t pixels, qreal ratio) {
  return static_cast<int>(std::ceil(static_cast<qreal>(pixels) / ratio - 1e-9));
}

QMargins inWindowPixels(const std::array<std::uint32_t, 4>& sides, const QWidget* window) {
  const qreal ratio = std::max<qreal>(window->devicePixelRatioF(), 1e-3);
  const auto& [left, right, top, bottom] = sides;
  return QMargins(toWindowPixels(left, ratio), toWindowPixels(top, ratio),
                  toWindowPixels(right, ratio), toWindowPixels(bottom, ratio));
}

}  // namespace

bool desktopTellsFrames() {
  xcb_connection_t* x = x11::applicationConnection();
  return x && supports(x, atoms(x).frameExtents);
}

std::optional<QMargins> askDesktopFrame(const QWidget* window) {
  xcb_connection_t* x = x11::applicationConnection();
  const xcb_window_t id = nativeWindow(window);
  if (!x || id == kNoWindow || !supports(x, atoms(x).requestFrameExtents)) return std::nullopt;
  // A window manager leaves a stale frame (or none, as zeros) on a window
  // it no longer shows: only a fresh answer counts.
  xcb_delete_property(x, id, atoms(x).frameExtents);
  requestFrameExtents(x, id);
  const auto end = std::chrono::steady_clock::now() + kAnswerWait;
  std::optional<std::array<std::uint32_t, 4>> sides;
  while (!(sides = frameExtents(x, id)) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  if (!sides) return std::nullopt;
  return inWindowPixels(*sides, window);
}

std::optional<QMargins> desktopFrameOf(const QWidget* window) {
  xcb_connection_t* x = x11::applicationConnection();
  const xcb_window_t id = nativeWindow(window);
  if (!x || id == kNoWindow || !x11::viewable(x, id)) return std::nullopt;
  const auto sides = frameExtents(x, id);
  if (!sides) return std::nullopt;
  return inWindowPixels(*sides, window);
}

}  // namespace frame
