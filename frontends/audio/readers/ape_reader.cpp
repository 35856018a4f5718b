// APE tags (the APEv2 item layout) at the end of a file: the TITLE and ARTIST
// items, UTF-8 text.
#include <algorithm>
#include <cstring>

#include "frontends/audio/readers/byte_file.h"
#include "frontends/audio/readers/mp3_stream.h"
#include "frontends/audio/readers/tag_readers.h"
#include "frontends/audio/readers/tag_text.h"
#include "platform/core/text.h"

namespace audioreaders {
namespace {

constexpr std::uint64_t kFooter = 32;
constexpr std::size_t kMaxKey = 255;
constexpr std::uint32_t kValueBuffer = 65536;

}  // namespace

bool ReadApeInfo(const std::filesystem::path& path, AudioFileInfo& info) {
  const auto file = ByteFile::open(path);
  if (!file || file->size() < kFooter) return false;
  unsigned char footer[kFooter];
  if (!file->readExact(file->size() - kFooter, footer, kFooter) ||
      std::memcmp(footer, "APETAGEX", 8) != 0)
    return false;
  info.nSeconds = mp3PlayLength(path);

  // The items lie between the tag's start (its size counts the items and
  // the footer) and the footer.
  const std::uint64_t tagBytes = le32(footer + 12);
  if (tagBytes < kFooter || tagBytes > file->size()) return true;
  const std::uint64_t end = file->size() - kFooter;
  std::uint64_t offset = file->size() - tagBytes;
  while (offset + 8 <= end) {
    unsigned char head[8];
    if (!file->readExact(offset, head, 8)) break;
    const std::uint32_t valueBytes = le32(head);
    const std::string keyRoom = file->bytesAt(offset + 8, kMaxKey + 1);
    const std::size_t keyEnd = keyRoom.find('\0');
    if (keyEnd == std::string::npos) break;  // no key of at most 255 bytes
    const std::uint64_t value = offset + 8 + keyEnd + 1;
    if (value > end || valueBytes > end - value) break;
    const std::string key = plat::upperCase(keyRoom.substr(0, keyEnd));
    if (key == "TITLE" || key == "ARTIST") {
      const std::u16string text =
          tagText(fromUtf8(file->bytesAt(value, std::min(valueBytes, kValueBuffer))));
      (key == "TITLE" ? info.szTitle : info.szArtist) = text;
    }
    offset = value + valueBytes;
  }
  return true;
}

}  // namespace audioreaders
