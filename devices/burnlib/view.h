// The view folder of a simulated drive: the files of the data disc in it, as
// a reader of its image extracts them, so programs that copy a disc's files
// use plain file access.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace burn {

// Replaces the view folder's contents with the files of the image in
// `trackFile`; the view is left empty when the track is no readable image.
void refreshView(const std::filesystem::path& trackFile, const std::filesystem::path& viewFolder);

// The folder where the data disc in drive `letter` shows its files: for a
// simulated writer its view folder, filled now from the disc it holds (a
// disc a robot loaded shows its files, not only one burned there); for a
// real drive its mount point. Empty when the drive is unknown.
std::filesystem::path discFilesFolder(char letter);

// Empties the view folder (a blanked or removed disc shows no files).
void clearView(const std::filesystem::path& viewFolder);

// The volume label of the image in `trackFile`: the Joliet volume identifier
// when the image has one, else the ISO 9660 primary volume identifier, with
// trailing blanks removed; empty when there is none.
std::string imageVolumeLabel(const std::filesystem::path& trackFile);

// The same label read through `readSector` (sector number, 2048 bytes out;
// false when the sector cannot be read), from a disc as well as a file.
std::string volumeLabelOf(const std::function<bool(std::uint64_t, char*)>& readSector);

}  // namespace burn
