// Drive letters of stored paths, through the drive map.
#include "labels/render/engine/drive_folder.h"

#include "devices/drives/drives.h"

namespace ulvic {

std::optional<std::filesystem::path> driveLetterFolder(char letter) {
  const drives::DriveMap map = drives::DriveMap::load();
  const drives::DriveInfo* drive = map.find(letter);
  if (!drive || drive->folder.empty()) return std::nullopt;
  return drive->folder;
}

}  // namespace ulvic
