// Media operations by drive letter: each looks the letter up in a fresh drive
// map and hands the work to the simulated or the block-device backend.
#include "devices/drives/backends.h"
#include "devices/drives/drives.h"
#include "platform/core/files.h"

namespace drives {
namespace {

using namespace detail;

// The optical drive of that letter, or nothing.
std::optional<DriveInfo> opticalDrive(char letter, std::string* error = nullptr) {
  const DriveMap map = DriveMap::load();
  const DriveInfo* drive = map.find(letter);
  if (drive == nullptr || drive->kind != DriveKind::Optical) {
    if (error) *error = std::string("no optical drive ") + letter + ":";
    return std::nullopt;
  }
  return *drive;
}

}  // namespace

MediaState mediaState(char letter) {
  const auto drive = opticalDrive(letter);
  if (!drive) return MediaState::NoDevice;
  return drive->simulated() ? simMediaState(drive->letter) : blockMediaState(drive->device);
}

EjectResult ejectTray(char letter, std::string* error) {
  const auto drive = opticalDrive(letter, error);
  if (!drive) return EjectResult::Failed;
  return drive->simulated() ? simEject(drive->letter, error) : blockEject(drive->device, error);
}

bool closeTray(char letter, std::string* error) {
  const auto drive = opticalDrive(letter, error);
  if (!drive) return false;
  return drive->simulated() ? simClose(drive->letter, error) : blockClose(drive->device, error);
}

std::optional<std::string> volumeLabel(char letter) {
  const auto drive = opticalDrive(letter);
  if (!drive) return std::nullopt;
  return drive->simulated() ? simVolumeLabel(drive->letter) : blockVolumeLabel(drive->device);
}

std::optional<std::uint64_t> driveFreeSpace(char letter) {
  const DriveMap map = DriveMap::load();
  const DriveInfo* drive = map.find(letter);
  if (drive == nullptr) return std::nullopt;
  if (drive->kind == DriveKind::Fixed) return plat::freeSpace(drive->folder);
  if (drive->simulated()) return simFreeBytes(drive->letter);
  // A mounted real disc: what its file system reports (0 for a pressed or
  // closed disc).
  if (blockMediaState(drive->device) != MediaState::DiscPresent || drive->folder.empty()) {
    return std::nullopt;
  }
  return plat::freeSpace(drive->folder);
}

}  // namespace drives
