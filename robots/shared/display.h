// Whether this program can show windows. A program started where no display
// exists (a service, a remote shell) runs windowless instead of failing: a
// window library that finds no display ends the program, and with it the
// command a caller handed in.
#pragma once

namespace robots {

// True when a window platform is named (QT_QPA_PLATFORM, "offscreen" too) or
// a desktop session is there (DISPLAY or WAYLAND_DISPLAY).
bool displayAvailable();

}  // namespace robots
