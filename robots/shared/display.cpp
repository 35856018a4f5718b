// Whether windows can be shown (see display.h).
#include "robots/shared/display.h"

#include <cstdlib>
#include <initializer_list>

namespace robots {

bool displayAvailable() {
  for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace robots
