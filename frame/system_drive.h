// The system drive (cSystemDrive): the drive letter the hosts treat as the
// one that holds the system, where they keep room free for it. Here that is
// the first fixed drive of the drive map whose folder lives on the file
// system of the system folder ("/").
#pragma once

#include <filesystem>

namespace drives {
class DriveMap;
}

namespace frame {

// 'A'..'Z', or 0 when no fixed drive of `map` lives on the file system that
// holds `systemFolder`.
char systemDriveOf(const drives::DriveMap& map, const std::filesystem::path& systemFolder = "/");

}  // namespace frame
