// The two kinds of optical drive behind a letter: a writer of the simulated
// world, and a Linux block device. Internal to the drives library.
#pragma once

#include <cstdint>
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

}  // namespace drives::detail
