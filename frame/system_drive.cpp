// The system drive (see system_drive.h).
#include "frame/system_drive.h"

#include <sys/stat.h>

#include "devices/drives/drives.h"

namespace frame {

// Compares device numbers from stat to find fixed drives on the system folder's file system; if
// that folder cannot be read, the result is 0.
char systemDriveOf(const drives::DriveMap& map, const std::filesystem::path& systemFolder) {
  struct stat system {};
  if (::stat(systemFolder.c_str(), &system) != 0) return 0;
  char found = 0;
  for (const drives::DriveInfo& drive : map.drives()) {
    if (drive.kind != drives::DriveKind::Fixed || drive.folder.empty()) continue;
    struct stat folder {};
    if (::stat(drive.folder.c_str(), &folder) != 0 || folder.st_dev != system.st_dev) continue;
    // The lowest letter wins, whatever the map's order.
    if (found == 0 || drive.letter < found) found = drive.letter;
  }
  return found;
}

}  // namespace frame
