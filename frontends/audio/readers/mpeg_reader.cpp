// Bare MPEG audio: a frame header in the first 256 bytes, and a length of at
// least a second.
#include "frontends/audio/readers/byte_file.h"
#include "frontends/audio/readers/mp3_stream.h"
#include "frontends/audio/readers/tag_readers.h"

namespace audioreaders {

bool ReadMp3Info(const std::filesystem::path& path, AudioFileInfo& info) {
  std::string head;
  {
    const auto file = ByteFile::open(path);
    if (!file) return false;
    head = file->bytesAt(0, 256);
  }
  const auto* b = reinterpret_cast<const unsigned char*>(head.data());
  std::size_t at = 0;
  while (at + 1 < head.size() && !(b[at] == 0xFF && (b[at + 1] & 0xE0) == 0xE0)) ++at;
  if (at + 1 >= head.size()) return false;
  const int version = (b[at + 1] >> 3) & 3, layer = (b[at + 1] >> 1) & 3;
  if (version == 1 || layer == 0) return false;
  if (at + 2 < head.size() && (b[at + 2] >> 4) == 15) return false;
  info.nSeconds = mp3PlayLength(path);
  return info.nSeconds >= 1;
}

}  // namespace audioreaders
