// ID3v1 tags: the 128-byte "TAG" block at the end of a file, its 30-byte
// title and artist in Windows-1252.
#include <cstring>

#include "frontends/audio/readers/byte_file.h"
#include "frontends/audio/readers/mp3_stream.h"
#include "frontends/audio/readers/tag_readers.h"
#include "frontends/audio/readers/tag_text.h"

namespace audioreaders {
namespace {

// A 30-byte field: trailing blanks dropped (never the first character), then
// the text up to its first zero, so a blank that stands before a zero stays.
std::u16string field(const unsigned char* bytes) {
  std::size_t end = 30;
  while (end > 1 && bytes[end - 1] == ' ') --end;
  return tagText(fromWindows1252(std::string_view(reinterpret_cast<const char*>(bytes), end)));
}

}  // namespace

bool ReadId3v1Info(const std::filesystem::path& path, AudioFileInfo& info) {
  const auto file = ByteFile::open(path);
  if (!file || file->size() < 128) return false;
  unsigned char tag[128];
  if (!file->readExact(file->size() - 128, tag, 128) || std::memcmp(tag, "TAG", 3) != 0)
    return false;
  info.szTitle = field(tag + 3);
  info.szArtist = field(tag + 33);
  info.nSeconds = mp3PlayLength(path);
  return true;
}

}  // namespace audioreaders
