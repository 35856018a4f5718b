// Bare MPEG audio: a frame header in the first 256 bytes (after any zero
// padding), and a length of at least a second.
#include <algorithm>

#include "frontends/audio/readers/byte_file.h"
#include "frontends/audio/readers/mp3_stream.h"
#include "frontends/audio/readers/tag_readers.h"

namespace audioreaders {
namespace {

// The most zero bytes taken as padding in front of the first frame.
constexpr std::uint64_t kPaddingWindow = 64 * 1024;

}  // namespace

MpegSound FindMp3Sound(const std::filesystem::path& path, AudioFileInfo& info) {
  std::string head;
  {
    const auto file = ByteFile::open(path);
    if (!file) return MpegSound::None;
    const std::string front = file->bytesAt(0, kPaddingWindow);
    const std::size_t start = std::min(front.find_first_not_of('\0'), front.size());
    head = file->bytesAt(start, 256);
  }
  const auto* b = reinterpret_cast<const unsigned char*>(head.data());
  std::size_t at = 0;
  while (at + 1 < head.size() && !(b[at] == 0xFF && (b[at + 1] & 0xE0) == 0xE0)) ++at;
  if (at + 1 >= head.size()) return MpegSound::None;
  const int version = (b[at + 1] >> 3) & 3, layer = (b[at + 1] >> 1) & 3;
  if (version == 1 || layer == 0) return MpegSound::None;
  if (at + 2 < head.size() && (b[at + 2] >> 4) == 15) return MpegSound::None;
  WMp3 stream;
  stream.OpenMp3File(path, 2000);
  info.nSeconds = stream.GetPlayLength();
  if (!stream.facts()) return MpegSound::None;
  return info.nSeconds >= 1 ? MpegSound::Playing : MpegSound::UnderASecond;
}

bool ReadMp3Info(const std::filesystem::path& path, AudioFileInfo& info) {
  return FindMp3Sound(path, info) == MpegSound::Playing;
}

}  // namespace audioreaders
