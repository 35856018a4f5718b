// ID3v2 tags (versions 2.2, 2.3 and 2.4) at the start of a file: the title
// and artist frames, decoded by their encoding byte.
#include <algorithm>
#include <cstring>

#include "frontends/audio/readers/byte_file.h"
#include "frontends/audio/readers/mp3_stream.h"
#include "frontends/audio/readers/tag_readers.h"
#include "frontends/audio/readers/tag_text.h"

namespace audioreaders {
namespace {

// At most this much of one title or artist frame is read.
constexpr std::size_t kFrameBuffer = 65536;

// A text frame's data: its encoding byte (0 Windows-1252, 1 UTF-16 with a
// byte-order mark, 2 UTF-16BE, 3 UTF-8), then the text up to its first zero.
// Nothing for an encoding no version defines.
std::optional<std::u16string> frameText(const std::string& data) {
  if (data.empty()) return std::u16string();
  const std::string_view body = std::string_view(data).substr(1);
  switch (static_cast<unsigned char>(data[0])) {
    case 0:
      return tagText(fromWindows1252(body));
    case 1: {
      // Without a mark the text is taken as little-endian, as most writers
      // of version 2.2 and 2.3 meant it.
      const bool big = body.size() >= 2 && body[0] == '\xFE' && body[1] == '\xFF';
      const bool marked = big || (body.size() >= 2 && body[0] == '\xFF' && body[1] == '\xFE');
      return tagText(fromUtf16(body.substr(marked ? 2 : 0), big));
    }
    case 2:
      return tagText(fromUtf16(body, true));
    case 3:
      return tagText(fromUtf8(body));
    default:
      return std::nullopt;
  }
}

}  // namespace

bool ReadId3v2Info(const std::filesystem::path& path, AudioFileInfo& info) {
  const auto file = ByteFile::open(path);
  if (!file) return false;
  unsigned char head[10];
  if (!file->readExact(0, head, 10) || std::memcmp(head, "ID3", 3) != 0) return false;
  info.nSeconds = mp3PlayLength(path);
  info.szTitle.clear();
  info.szArtist.clear();
  const int major = head[3];
  if (major < 2 || major > 4) return true;

  const std::uint64_t tagEnd = std::min<std::uint64_t>(10 + std::uint64_t(syncsafe(head + 6)),
                                                       file->size());
  std::uint64_t offset = 10;
  if (major >= 3 && (head[5] & 0x40)) {  // an extended header comes first
    unsigned char size[4];
    if (!file->readExact(10, size, 4)) return true;
    offset += major == 3 ? 4 + std::uint64_t(be32(size)) : std::uint64_t(syncsafe(size));
  }
  const std::uint64_t headerBytes = major == 2 ? 6 : 10;
  bool title = false, artist = false;
  while (offset + headerBytes <= tagEnd && !(title && artist)) {
    unsigned char frame[10];
    if (!file->readExact(offset, frame, headerBytes) || frame[0] == 0) break;  // padding
    const std::string id(reinterpret_cast<const char*>(frame), major == 2 ? 3 : 4);
    const std::uint64_t size = major == 2   ? be24(frame + 3)
                               : major == 3 ? be32(frame + 4)
                                            : syncsafe(frame + 4);
    if (major == 4 && size == 0) break;
    const std::uint64_t data = offset + headerBytes;
    if (size > tagEnd - data) break;  // a frame that runs past the tag is not read
    const bool isTitle = id == (major == 2 ? "TT2" : "TIT2");
    const bool isArtist = id == (major == 2 ? "TP1" : "TPE1");
    if (isTitle || isArtist) {
      const auto text = frameText(file->bytesAt(data, std::min<std::uint64_t>(size, kFrameBuffer)));
      if (text) (isTitle ? info.szTitle : info.szArtist) = *text;
      (isTitle ? title : artist) = true;
    }
    offset = data + size;
  }
  return true;
}

}  // namespace audioreaders
