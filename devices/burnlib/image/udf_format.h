// UDF 1.02 building blocks: descriptor tags with their checksum and CRC, OSTA
// compressed Unicode names and d-strings, character set specifications and
// entity identifiers. Shared by the image writer and the reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace burn::image::udf {

constexpr std::uint16_t kPrimaryVolume = 1, kAnchor = 2, kImplementationUse = 4, kPartition = 5,
                        kLogicalVolume = 6, kUnallocatedSpace = 7, kTerminating = 8, kIntegrity = 9,
                        kFileSet = 256, kFileId = 257, kFileEntry = 261, kExtendedFileEntry = 266;

// CRC-ITU-T (polynomial 0x1021, initial 0) as descriptor tags carry it.
std::uint16_t crc(std::string_view data);

// Fills the 16-byte tag at the start of `desc`: identifier, version 2,
// serial 1, location, the CRC over bytes 16 to `length`, then the checksum.
void finishTag(std::string& desc, std::uint16_t id, std::uint32_t location, std::size_t length);

// True when the tag checksum at the start of `tag` (16 bytes) holds.
bool tagChecksumOk(std::string_view tag);

// OSTA compressed Unicode: compression 8 when every unit fits 8 bits, else 16.
std::string compressed(std::u16string_view text);
std::u16string decompress(std::string_view bytes);
// A d-string field of `size` bytes: compressed text, the used length in the
// last byte.
std::string dstring(std::u16string_view text, std::size_t size);

std::string charspec();  // CS0 "OSTA Compressed Unicode", 64 bytes
std::string regid(std::string_view identifier, std::string_view suffix);
std::string domainId();          // "*OSTA UDF Compliant", revision 1.02
std::string implementationId();  // this library

}  // namespace burn::image::udf
