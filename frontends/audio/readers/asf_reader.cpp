// ASF (Windows Media audio) files: the header object's file properties (the
// play duration, preroll included) and content description (title, author).
#include <algorithm>
#include <cstring>
#include <limits>

#include "frontends/audio/readers/byte_file.h"
#include "frontends/audio/readers/tag_readers.h"
#include "frontends/audio/readers/tag_text.h"

namespace audioreaders {
namespace {

// The object GUIDs as a file holds them (their first three fields
// little-endian).
constexpr unsigned char kHeaderObject[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                             0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr unsigned char kFileProperties[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                               0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr unsigned char kContentDescription[16] = {0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66,
                                                   0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA,
                                                   0x00, 0x62, 0xCE, 0x6C};
constexpr std::uint64_t kObjectHeader = 24;
// At most this much of one string is read.
constexpr std::uint32_t kStringBuffer = 65536;

void readDuration(const ByteFile& file, std::uint64_t object, std::uint64_t size,
                  AudioFileInfo& info) {
  unsigned char duration[8];
  if (size < 72 || !file.readExact(object + 64, duration, 8)) return;
  info.nSeconds = static_cast<std::int32_t>(std::min<std::uint64_t>(
      le64(duration) / 10000000, std::numeric_limits<std::int32_t>::max()));
}

void readDescription(const ByteFile& file, std::uint64_t object, std::uint64_t size,
                     AudioFileInfo& info) {
  unsigned char lengths[10];
  if (size < kObjectHeader + 10 || !file.readExact(object + kObjectHeader, lengths, 10)) return;
  const std::uint32_t title = le16(lengths), author = le16(lengths + 2);
  const std::uint64_t strings = object + kObjectHeader + 10;
  if (std::uint64_t(title) + author > object + size - strings) return;  // past the object
  const auto text = [&](std::uint64_t at, std::uint32_t bytes) {
    return tagText(fromUtf16(file.bytesAt(at, std::min(bytes, kStringBuffer)), false));
  };
  if (title != 0) info.szTitle = text(strings, title);
  if (author != 0) info.szArtist = text(strings + title, author);
}

}  // namespace

bool ReadWmaInfo(const std::filesystem::path& path, AudioFileInfo& info) {
  info.nSeconds = 0;
  info.szTitle.clear();
  info.szArtist.clear();
  const auto file = ByteFile::open(path);
  if (!file) return false;
  unsigned char header[30];
  if (!file->readExact(0, header, 30) || std::memcmp(header, kHeaderObject, 16) != 0) return false;
  // The objects lie inside the header object, and inside the file.
  const std::uint64_t end = std::min(le64(header + 16), file->size());
  const std::uint32_t count = le32(header + 24);
  std::uint64_t offset = 30;
  for (std::uint32_t i = 0; i < count && offset + kObjectHeader <= end; ++i) {
    unsigned char object[kObjectHeader];
    if (!file->readExact(offset, object, kObjectHeader)) break;
    const std::uint64_t size = le64(object + 16);
    // A size below its own header (0 among them) would never move on; one
    // past the header object's end is no object of it.
    if (size < kObjectHeader || size > end - offset) break;
    if (std::memcmp(object, kFileProperties, 16) == 0)
      readDuration(*file, offset, size, info);
    else if (std::memcmp(object, kContentDescription, 16) == 0)
      readDescription(*file, offset, size, info);
    offset += size;
  }
  return true;
}

}  // namespace audioreaders
