// The kinds of optical drive behind a letter: a writer of the simulated
// world, a Linux block device, and a file pseudo-drive. Internal to the
// drives library.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "devices/drives/drives.h"

namespace drives::detail {

// Simulated writer `letter` of the world in $VELMORA_SIM.
MediaState simMediaState(char letter);
EjectResult simEject(char letter, std::string* error);
bool simClose(char letter, std::string* error);
std::optional<std::string> simVolumeLabel(char letter);
std::optional<std::uint64_t> simFreeBytes(char letter);
// Serial of the disc the drive shows (empty when none): lets the event
// watcher tell one disc from the next even when both changes come at once.
std::string simDiscIdentity(char letter);

// A CD/DVD block device such as /dev/sr0 (CDROM_* ioctls, ISO 9660 label).
MediaState blockMediaState(const std::string& device);
EjectResult blockEject(const std::string& device, std::string* error);
bool blockClose(const std::string& device, std::string* error);
std::optional<std::string> blockVolumeLabel(const std::string& device);

// The ISO 9660 primary volume identifier of the data readable from `fd`
// (blanks removed; empty when there is no ISO 9660 volume), nothing when
// sector 16 cannot be read.
std::optional<std::string> isoVolumeLabel(int fd);

// A file pseudo-drive (see drives.h).
MediaState fileMediaState(const std::filesystem::path& file);
std::optional<std::string> fileVolumeLabel(const std::filesystem::path& file);
std::optional<std::uint64_t> fileFreeBytes(const std::filesystem::path& file);

// The media state of `drive`, by its kind.
MediaState mediaStateOf(const DriveInfo& drive);

// Whether two device paths name the same device (a link such as /dev/cdrom
// and its target /dev/sr0 do).
bool sameDevice(const std::string& a, const std::string& b);

}  // namespace drives::detail
