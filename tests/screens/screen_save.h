// Saving a window's picture for the screens helpers: the events waiting are
// handled first, so the picture shows the window as it stands. A window's
// frame is checked against its screen's work area as it is saved: one that
// reaches outside is named ("OUTSIDE THE SCREEN"). Run a helper on a laptop's
// screen with the offscreen platform's screen of that size:
//   QT_QPA_PLATFORM=offscreen:configfile=tests/screens/screen-1366x768.json
// or, to see the window manager's frames, on an X server of that size with a
// window manager (the screens test runs Xvfb with openbox).
#pragma once

#include <QApplication>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "tests/screens/desktop_frame_check.h"

namespace screens {

// The folder a helper saves its pictures into: its one argument, made
// absolute and created; nothing (after the usage line) without it.
inline std::optional<std::filesystem::path> outputFolder(int argc, char** argv,
                                                         const char* program) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", program);
    return std::nullopt;
  }
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  std::filesystem::create_directories(out);
  return out;
}

// The folder a helper saves its pictures into: its first argument, else
// "screens" in the working folder; made absolute and created.
inline std::filesystem::path outputFolderOr(int argc, char** argv) {
  const std::filesystem::path out = std::filesystem::absolute(argc > 1 ? argv[1] : "screens");
  std::filesystem::create_directories(out);
  return out;
}

// Runs the event loop for `ms` milliseconds.
inline void pause(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Whether `frame` lies inside `area`; names the picture when it does not.
inline bool reportedInside(const std::filesystem::path& file, const QRect& frame, const QRect& area,
                           const char* unit) {
  if (area.contains(frame)) return true;
  std::printf("OUTSIDE THE SCREEN %s: frame %d,%d %dx%d, work area %d,%d %dx%d%s\n", file.c_str(),
              frame.x(), frame.y(), frame.width(), frame.height(), area.x(), area.y(), area.width(),
              area.height(), unit);
  return false;
}

// Whether a shown window's frame lies wholly inside its screen's work area
// (a widget that is no window of its own: true); says so when it does not.
// On a desktop with a window manager the frame is the one it drew, as the X
// server has it, once drawn (waited for: a window may be placed again once
// its frame is known); elsewhere the frame the toolkit knows.
inline bool insideScreen(const QWidget* widget, const std::filesystem::path& file) {
  if (!widget->isWindow() || !widget->isVisible() || !widget->screen()) return true;
  const bool framed = widget->windowType() != Qt::Popup && widget->windowType() != Qt::ToolTip;
  if (framed && windowManagerRuns()) {
    const auto seen = waitUntilFramedInside(widget, std::chrono::seconds(10));
    if (seen) return reportedInside(file, seen->frame, seen->workArea, " (server pixels)");
    std::printf("OUTSIDE THE SCREEN %s: the window manager never framed it\n", file.c_str());
    return false;
  }
  return reportedInside(file, widget->frameGeometry(), widget->screen()->availableGeometry(), "");
}

// Saves the window's picture as it stands, as `file`, once its frame is
// checked (and, on a desktop with a window manager, drawn).
inline bool saveAs(QWidget* widget, const std::filesystem::path& file) {
  const bool inside = insideScreen(widget, file);
  const bool saved = widget->grab().save(QString::fromStdString(file.string()));
  std::printf("%s %s\n", saved ? "saved" : "NOT SAVED", file.c_str());
  return inside && saved;
}

inline bool save(QWidget* widget, const std::filesystem::path& folder, const char* name) {
  QApplication::processEvents();
  return saveAs(widget, folder / name);
}

}  // namespace screens
