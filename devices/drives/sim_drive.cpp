// Optical drives that are writers of the simulated world: the disc and tray
// of drives/<L>/ in the world folder stand for the drive's media. A printer
// of the world seen as a drive shows the disc that lies in it.
#include <optional>
#include <thread>

#include "devices/drives/backends.h"
#include "devices/drives/drives.h"
#include "devices/sim/printing.h"
#include "devices/sim/world.h"
#include "platform/core/timescale.h"

namespace drives::detail {
namespace {

// Each query below opens the world again, so nothing is cached between calls and a change made by
// another process shows at the next one.
std::optional<sim::World> openWorld(std::string* error = nullptr) {
  return sim::World::open(error);
}

// A drive with the "DriveSilent.<L>" fault never reports its disc.
bool silent(const sim::World& world, char letter) {
  // A missing, empty or "0" value leaves the fault off; any other text turns it on.
  const auto value = world.fault(std::string(sim::faults::kDriveSilent) + letter);
  return value && !value->empty() && *value != "0";
}

// Shared by the label and free-space queries, so an open tray or a silent drive hides both at
// once.
std::optional<sim::Medium> mediumIn(const sim::World& world, char letter) {
  if (world.driveState(letter) != sim::DriveState::DiscPresent || silent(world, letter)) {
    return std::nullopt;
  }
  // The drive state and the disc are read separately, so a missing disc is still handled here
  // after DiscPresent.
  const auto disc = world.topDisc(sim::Place::writer(letter));
  if (!disc) return std::nullopt;
  return sim::readMedium(disc->folder);
}

}  // namespace

MediaState simMediaState(char letter) {
  const auto world = openWorld();
  if (!world) return MediaState::NoDevice;
  // A writer takes precedence over a printer with the same letter. A printer has no tray here, so
  // it shows a disc or none, and the silent fault does not apply to it.
  if (!world->drive(letter)) {
    const auto printer = sim::printerDrive(*world, letter);
    if (!printer) return MediaState::NoDevice;
    return world->topDisc(printer->place) ? MediaState::DiscPresent : MediaState::NoDisc;
  }
  switch (world->driveState(letter)) {
    case sim::DriveState::NoDevice:
      return MediaState::NoDevice;
    case sim::DriveState::NoDisc:
      return MediaState::NoDisc;
    case sim::DriveState::TrayOpen:
      return MediaState::TrayOpen;
    case sim::DriveState::DiscPresent:
      // A silent drive still exists, so it looks empty rather than absent.
      return silent(*world, letter) ? MediaState::NoDisc : MediaState::DiscPresent;
  }
  return MediaState::NoDevice;
}

// A letter that belongs only to a printer fails here, since just the world's drives have a tray to
// move.
EjectResult simEject(char letter, std::string* error) {
  const auto world = openWorld(error);
  if (!world) return EjectResult::Failed;
  if (!world->drive(letter)) {
    if (error) *error = std::string("no drive ") + letter + ":";
    return EjectResult::Failed;
  }
  if (world->trayOpen(letter)) return EjectResult::AlreadyOpen;
  // The pause blocks the calling thread and comes before the change, so others see the tray closed
  // until the motion ends. A tray already open costs no wait.
  std::this_thread::sleep_for(plat::scaled(kSimTrayMotionMs));
  return world->setTrayOpen(letter, true, error) ? EjectResult::Moved : EjectResult::Failed;
}

bool simClose(char letter, std::string* error) {
  const auto world = openWorld(error);
  if (!world) return false;
  // Only an open tray takes time to close. The state is set either way, and that call's result is
  // the answer, also for an unknown letter.
  if (world->trayOpen(letter)) std::this_thread::sleep_for(plat::scaled(kSimTrayMotionMs));
  return world->setTrayOpen(letter, false, error);
}

// No value means no readable disc, while a blank disc gives an empty label; callers can tell the
// two apart.
std::optional<std::string> simVolumeLabel(char letter) {
  const auto world = openWorld();
  if (!world) return std::nullopt;
  const auto medium = mediumIn(*world, letter);
  if (!medium) return std::nullopt;
  return medium->volumeLabel;
}

std::optional<std::uint64_t> simFreeBytes(char letter) {
  const auto world = openWorld();
  if (!world) return std::nullopt;
  const auto medium = mediumIn(*world, letter);
  if (!medium) return std::nullopt;
  return medium->freeBytes();
}

// Lets MediaEvents notice a swap when two looks in a row both find a disc: differing serials raise
// a removal and then an arrival. Empty when there is no disc to name.
std::string simDiscIdentity(char letter) {
  const auto world = openWorld();
  if (!world) return {};
  if (!world->drive(letter)) {
    const auto printer = sim::printerDrive(*world, letter);
    const auto disc = printer ? world->topDisc(printer->place) : std::nullopt;
    return disc ? disc->serial : std::string();
  }
  if (world->driveState(letter) != sim::DriveState::DiscPresent) return {};
  const auto disc = world->topDisc(sim::Place::writer(letter));
  return disc ? disc->serial : std::string();
}

}  // namespace drives::detail
