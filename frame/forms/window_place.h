// Where the suite's windows appear and how they are framed. Every window a
// program opens has a parent and shows on its parent's screen, wholly inside
// that screen's work area, so its title bar can always be reached (also at
// 2x scaling, where a screen holds half as many logical pixels); a program's
// main window, which has no parent, shows on the primary screen. A dialog of
// fixed size has only the buttons that fit it: a title bar with its close
// box, no minimise or maximise, no sizing.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace frame {

enum class Place {
  OverParent,      // centred over the parent's window (a window without one:
                   // centred in the work area)
  ScreenCentre,    // centred in the work area of the parent's screen
  ScreenTopRight,  // in the top right corner of that work area
};

// The screen area a window of `size` takes at `wanted` (its frame's top
// left), moved into `area`: where it is bigger than the area it takes the
// area's top or left edge, so its title bar stays inside.
QRect fitIntoArea(QPoint wanted, QSize size, const QRect& area);

// The work area (the screen less panels and docks) of the screen that holds
// the centre of `reference`'s window, or of the primary screen without a
// reference (or when no screen holds it).
QRect workAreaOf(const QWidget* reference);

// Places the top-level `window` as `place` says, relative to its parent
// window (parentWidget()), kept inside the parent's screen. Call it before
// showing the window; its frame as the desktop draws it is used once known.
void placeWindow(QWidget* window, Place place = Place::OverParent);

// Places `window` with its frame's top left at `topLeft`, kept inside the
// work area of the screen of its parent (or of the screen that holds the
// point, for a window without parent).
void placeWindowAt(QWidget* window, QPoint topLeft);

// Before a window shows (from its showEvent): the place asked for with
// move() kept inside its parent's screen, else centred over its parent.
void placeAsAsked(QWidget* window);

// From now on every window and dialog of the application shows wholly
// inside the work area of its screen, with the frame (title bar and
// borders) its window manager draws: one larger than the area is made
// smaller to fit, one placed (by its program or by its saved place) partly
// outside is moved in, and one that was not placed shows centred over its
// parent (a window without parent: centred in the work area) the first
// time. The frame is asked of the window manager before the window shows
// (desktop_frame.h), so it shows there at once, and the window is fitted
// again once framed, should the frame differ. Menus and tips are left to
// Qt. Call once, after the application object is made (every program's
// main does).
void keepWindowsOnScreen();

// What keepWindowsOnScreen does to `window` as it shows: its size fitted to
// the work area less its frame, then its place (`firstShow`: centred unless
// its program placed it).
void fitWindowOnScreen(QWidget* window, bool firstShow);

// Makes `window` a dialog of the fixed client size `size`: a dialog window
// with a title bar, the close box when `closeBox`, and no other window
// buttons. Keeps its parent.
void makeFixedDialog(QWidget* window, QSize size, bool closeBox = true);

}  // namespace frame
