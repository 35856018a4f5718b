// Media operations by drive letter: each looks the letter up in a fresh drive
// map and hands the work to the backend of the drive's kind: a simulated
// writer, a block device or a file pseudo-drive.
#include <climits>
#include <cstdlib>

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

// The real file a device path names (links followed); the path itself when
// it cannot be resolved.
std::string resolved(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

}  // namespace

namespace detail {

MediaState mediaStateOf(const DriveInfo& drive) {
  if (drive.simulated()) return simMediaState(drive.letter);
  if (drive.fileDrive()) return fileMediaState(drive.driveFile());
  return blockMediaState(drive.device);
}

bool sameDevice(const std::string& a, const std::string& b) {
  return a == b || resolved(a) == resolved(b);
}

}  // namespace detail

MediaState mediaState(char letter) {
  // A printer seen as a drive tells its disc too.
  const DriveMap map = DriveMap::load();
  const DriveInfo* drive = map.find(letter);
  if (drive && drive->kind == DriveKind::Printer) return simMediaState(drive->letter);
  return drive && drive->kind == DriveKind::Optical ? mediaStateOf(*drive) : MediaState::NoDevice;
}

bool readyOnArrival(char letter) {
  const DriveMap map = DriveMap::load();
  const DriveInfo* drive = map.find(letter);
  return drive && drive->kind == DriveKind::Optical && (drive->simulated() || drive->fileDrive());
}

EjectResult ejectTray(char letter, std::string* error) {
  const auto drive = opticalDrive(letter, error);
  if (!drive) return EjectResult::Failed;
  if (drive->fileDrive()) {
    if (error) *error = std::string("drive ") + drive->letter + ": is a file and has no tray";
    return EjectResult::Failed;
  }
  return drive->simulated() ? simEject(drive->letter, error) : blockEject(drive->device, error);
}

bool closeTray(char letter, std::string* error) {
  const auto drive = opticalDrive(letter, error);
  if (!drive) return false;
  if (drive->fileDrive()) return true;  // no tray: always closed
  return drive->simulated() ? simClose(drive->letter, error) : blockClose(drive->device, error);
}

std::optional<std::string> volumeLabel(char letter) {
  const auto drive = opticalDrive(letter);
  if (!drive) return std::nullopt;
  if (drive->simulated()) return simVolumeLabel(drive->letter);
  if (drive->fileDrive()) return fileVolumeLabel(drive->driveFile());
  return blockVolumeLabel(drive->device);
}

std::optional<std::uint64_t> driveFreeSpace(char letter) {
  const DriveMap map = DriveMap::load();
  const DriveInfo* drive = map.find(letter);
  if (drive == nullptr) return std::nullopt;
  if (drive->kind == DriveKind::Fixed) return plat::freeSpace(drive->folder);
  if (drive->simulated()) return simFreeBytes(drive->letter);
  if (drive->fileDrive()) return fileFreeBytes(drive->driveFile());
  // A mounted real disc: what its file system reports (0 for a pressed or
  // closed disc).
  if (blockMediaState(drive->device) != MediaState::DiscPresent || drive->folder.empty()) {
    return std::nullopt;
  }
  return plat::freeSpace(drive->folder);
}

}  // namespace drives
