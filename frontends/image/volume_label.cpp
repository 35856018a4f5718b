// Reading an image's volume label; see volume_label.h.
#include "frontends/image/volume_label.h"

#include <fstream>

namespace imagelabel {
namespace {

// Finds a label by walking 2048-byte sectors through a callback, so the parsing works the same on
// a file or on a test's own source. volumeLabelOf scans the ISO descriptors first and turns to the
// UDF anchor when they hold no primary one. The UDF path follows the anchor to its descriptor
// sequence and hands a 32-byte field to udfDString. readVolumeLabel supplies the file-backed
// callback, and every failure along the way ends in an empty string.
constexpr std::uint64_t kFirstDescriptor = 16;
constexpr std::uint64_t kMostDescriptors = 64;
constexpr std::uint64_t kUdfAnchor = 256;

// The casts to uint8_t keep a byte of 0x80 or more from being sign-extended: 0x34 0xF2 gives
// 0xF234. The caller must have at + 1 inside the string.
std::uint32_t le16(const std::string& s, std::size_t at) {
  return std::uint32_t(std::uint8_t(s[at])) | std::uint32_t(std::uint8_t(s[at + 1])) << 8;
}

std::uint32_t le32(const std::string& s, std::size_t at) {
  return le16(s, at) | le16(s, at + 2) << 16;
}

// A UDF descriptor tag names its own identifier and its own sector.
bool udfTag(const std::string& sector, std::uint64_t where, std::uint32_t id) {
  // Matching the stored sector number as well as the identifier keeps stray data from passing as a
  // descriptor.
  return le16(sector, 0) == id && le32(sector, 12) == where;
}

QString isoIdentifier(const std::string& sector) {
  std::string id = sector.substr(40, 32);
  // Cut at the first zero before trimming, since blanks in front of a zero become trailing ones
  // only then.
  if (const auto zero = id.find('\0'); zero != std::string::npos) id.resize(zero);
  while (!id.empty() && id.back() == ' ') id.pop_back();
  return QString::fromLatin1(id.data(), static_cast<qsizetype>(id.size()));
}

QString udfVolumeIdentifier(const SectorSource& sectors) {
  const auto anchor = sectors(kUdfAnchor);
  if (!anchor || !udfTag(*anchor, kUdfAnchor, 2)) return {};
  const std::uint64_t first = le32(*anchor, 20);
  // The anchor gives the length in bytes: 32768 makes 16 sectors. The cap bounds the loop when the
  // field holds nonsense.
  const std::uint64_t count = std::min<std::uint64_t>(le32(*anchor, 16) / kSectorBytes,
                                                      kMostDescriptors);
  for (std::uint64_t at = first; at < first + count; ++at) {
    const auto sector = sectors(at);
    if (!sector) break;
    if (udfTag(*sector, at, 1))
      return udfDString(reinterpret_cast<const unsigned char*>(sector->data()) + 24, 32);
    if (udfTag(*sector, at, 8)) break;  // the sequence's terminator
  }
  return {};
}

}  // namespace

QString udfDString(const unsigned char* bytes, std::size_t size) {
  if (size < 2) return {};
  // The last byte counts the compression byte too: a length of 3 after 8, 'A', 'B' gives "AB". A
  // length of 200 in an 8-byte field becomes 7, so the length byte itself is never read as text.
  const std::size_t length = std::min<std::size_t>(bytes[size - 1], size - 1);
  if (length < 1) return {};
  const unsigned compression = bytes[0];
  QString text;
  if (compression == 8 || compression == 254) {
    for (std::size_t i = 1; i < length; ++i) text += QChar(bytes[i]);
  } else if (compression == 16 || compression == 255) {
    for (std::size_t i = 1; i + 1 < length; i += 2)
      text += QChar(char16_t(bytes[i] << 8 | bytes[i + 1]));
  }
  return text;
}

QString volumeLabelOf(const SectorSource& sectors) {
  for (std::uint64_t at = kFirstDescriptor; at < kFirstDescriptor + kMostDescriptors; ++at) {
    const auto sector = sectors(at);
    if (!sector) break;
    if (sector->compare(1, 5, "CD001") != 0) continue;  // UDF's volume recognition
    const auto type = std::uint8_t((*sector)[0]);
    // An image with both file systems, such as a UDF bridge, is answered here and its UDF side is
    // not consulted.
    if (type == 1) return isoIdentifier(*sector);
    if (type == 255) break;
  }
  return udfVolumeIdentifier(sectors);
}

QString readVolumeLabel(const std::filesystem::path& image) {
  // Only a regular file: opening a named pipe would wait for a writer.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(image, ec)) return {};
  std::ifstream in(image, std::ios::binary);
  if (!in) return {};
  const SectorSource sectors = [&in](std::uint64_t sector) -> std::optional<std::string> {
    std::string bytes(kSectorBytes, '\0');
    // A read past the end leaves the stream failed, and the later jump to the UDF anchor would
    // fail with it.
    in.clear();
    in.seekg(static_cast<std::streamoff>(sector * kSectorBytes));
    // A partial last sector counts as absent, so the parsers can index a full 2048 bytes.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
    return bytes;
  };
  return volumeLabelOf(sectors);
}

}  // namespace imagelabel
