// The volume label of a disc image file, as a disc's reader shows it: the
// ISO 9660 primary volume identifier (its filling blanks dropped), or for an
// image with only a UDF file system, the UDF primary volume identifier
// decoded from its d-string (8- or 16-bit characters). Empty for a file that
// holds neither (an .mds descriptor, any other file).
//
// The reading is bounded whatever the file: the ISO volume descriptors from
// sector 16 up to their terminator (at most 64), the UDF anchor at sector 256
// and at most 64 sectors of the volume descriptor sequence it names. It
// blocks on the file, so windows run it off their own thread.
#pragma once

#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace imagelabel {

constexpr std::size_t kSectorBytes = 2048;

// One 2048-byte sector of the image by its number; nothing past the end.
using SectorSource = std::function<std::optional<std::string>(std::uint64_t sector)>;

QString volumeLabelOf(const SectorSource& sectors);
QString readVolumeLabel(const std::filesystem::path& image);

// A UDF d-string of `size` bytes (compression id first, length last).
QString udfDString(const unsigned char* bytes, std::size_t size);

}  // namespace imagelabel
