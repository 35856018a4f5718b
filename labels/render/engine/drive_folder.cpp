// Drive letters of stored paths, through the drive map.
#include "labels/render/engine/drive_folder.h"

#include "platform/drives/drives.h"

namespace ulvic {

std::optional<std::filesystem::path> driveLetterFolder(char letter) {
  const plat::DriveMap map = plat::DriveMap::load();
  const plat::DriveInfo* drive = map.find(letter);
  if (!drive || drive->folder.empty()) return std::nullopt;
  return drive->folder;
}

}  // namespace ulvic
