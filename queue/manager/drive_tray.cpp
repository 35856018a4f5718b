// The tray cycle after an erase (see drive_tray.h).
#include "queue/manager/drive_tray.h"

#include <chrono>
#include <thread>

#include "devices/drives/drives.h"
#include "platform/core/timescale.h"

namespace kestrin {

int cycleDriveTray(char letter) {
  if (drives::mediaState(letter) == drives::MediaState::NoDevice) return -1;
  std::this_thread::sleep_for(plat::scaled(300));
  const auto start = std::chrono::steady_clock::now();
  if (drives::ejectTray(letter) == drives::EjectResult::Failed) return -1;
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  // A tray that opened at once did not move, at the time scale of the drives.
  // The upper bound is real time: a loaded machine can take far longer than
  // the scaled motion to carry the ejection out, and a tray left open would
  // never report the erased disc.
  if (took.count() > 10 * plat::timeScale() && took.count() < 20000) {
    std::this_thread::sleep_for(plat::scaled(1000));
    drives::closeTray(letter);
  }
  return static_cast<int>(took.count());
}

}  // namespace kestrin
