// The play length of MPEG audio from its frame headers; see mp3_stream.h.
#include "frontends/audio/readers/mp3_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace audioreaders {
namespace {

// Frames after the first are looked for this far from where the last ended.
constexpr std::uint64_t kNextFrameWindow = 64 * 1024;
// With its 3 extra bytes a block stays below ByteFile's small-read limit and so comes from its
// window.
constexpr std::size_t kSearchBlock = 8192;
// The 20 frames after the first that tell a changing bitrate.
constexpr int kVbrProbeFrames = 20;

// kbit/s by MPEG-1 (0) or MPEG-2/2.5 (1), layer - 1 and bitrate index.
constexpr std::uint32_t kBitrates[2][3][15] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};

// Three rates for each version, in the order MPEG-1, MPEG-2, MPEG-2.5; ParseHeader adds 0, 3 or 6
// to the header's two bits.
constexpr std::uint32_t kSampleRates[9] = {44100, 48000, 32000, 22050, 24000,
                                           16000, 11025, 12000, 8000};

// Bitrate and padding are left out because they may change between frames of one stream. The
// version needs no test of its own, as the sample-rate index already differs by version.
bool agrees(const FrameHeader& a, const FrameHeader& b) {
  return a.layer == b.layer && a.sampleRateIndex == b.sampleRateIndex && a.channels == b.channels;
}

}  // namespace

// Bitrate index 0, the free format, passes here. ParseHeader then gives it a frame size of at most
// 4 bytes, which FindNextFrame drops.
bool CheckHeader(std::uint32_t h) {
  return (h >> 21) == 0x7FF && ((h >> 19) & 3) != 1 && ((h >> 17) & 3) != 0 &&
         ((h >> 12) & 15) != 15 && ((h >> 10) & 3) != 3 && (h & 3) != 2;
}

FrameHeader ParseHeader(std::uint32_t h) {
  FrameHeader f;
  const std::uint32_t version = (h >> 19) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
  f.mpeg2 = version != 3;
  f.mpeg25 = version == 0;
  // The layer bits count backwards: 3 is Layer I, 1 is Layer III.
  f.layer = 4 - static_cast<int>((h >> 17) & 3);
  f.bitrateIndex = static_cast<int>((h >> 12) & 15);
  f.sampleRateIndex = static_cast<int>((h >> 10) & 3) + (f.mpeg25 ? 6 : f.mpeg2 ? 3 : 0);
  f.padding = static_cast<int>((h >> 9) & 1);
  f.channelMode = static_cast<int>((h >> 6) & 3);
  f.channels = f.channelMode == 3 ? 1 : 2;
  // Guards the table lookups below for a header that was not checked; rate and sizes then stay 0.
  if (f.layer < 1 || f.layer > 3 || f.bitrateIndex > 14 || f.sampleRateIndex > 8) return f;
  f.bitrateKbps = kBitrates[f.mpeg2 ? 1 : 0][f.layer - 1][f.bitrateIndex];
  f.sampleRate = kSampleRates[f.sampleRateIndex];
  // Layer I frames carry 384 samples, Layer II 1152, Layer III 1152 in
  // MPEG-1 and 576 in MPEG-2 and 2.5.
  f.samplesPerFrame = f.layer == 1 ? 384 : f.layer == 2 || !f.mpeg2 ? 1152 : 576;
  const std::uint32_t pad = static_cast<std::uint32_t>(f.padding);
  if (f.layer == 1)
    f.frameBytes = (f.bitrateKbps * 12000 / f.sampleRate + pad) * 4;
  else if (f.layer == 2)
    f.frameBytes = f.bitrateKbps * 144000 / f.sampleRate + pad;
  else
    f.frameBytes = f.bitrateKbps * 144000 / (f.sampleRate * (f.mpeg2 ? 2 : 1)) + pad;
  return f;
}

// Returns false so that a caller can return the call itself. Length, facts and the open state are
// left as they are.
bool WMp3::fail(std::string text) {
  error_ = std::move(text);
  if (error_.size() > 1023) error_.resize(1023);
  return false;
}

void WMp3::Close() {
  open_ = false;
  reference_.reset();
  facts_.reset();
  playLength_ = 0;
}

// The first position from `from`, within `window`, that holds a frame header
// (of the reference's layer, sample rate and channels once there is one)
// followed, at its frame size, by a header that agrees with it.
std::optional<std::uint64_t> WMp3::FindNextFrame(const ByteFile& file, std::uint64_t from,
                                                 std::uint64_t window, FrameHeader* found) const {
  const std::uint64_t size = file.size();
  if (from >= size || size - from < 24) return std::nullopt;
  const std::uint64_t limit = from + std::min(window, size - from);
  // The 3 extra bytes let a header that begins at the block's last scanned position be read whole.
  std::vector<unsigned char> block(kSearchBlock + 3);
  for (std::uint64_t base = from; base < limit; base += kSearchBlock) {
    const std::size_t got = file.readAt(base, block.data(), block.size());
    if (got < 24) return std::nullopt;
    const std::size_t scan =
        static_cast<std::size_t>(std::min<std::uint64_t>({got - 3, kSearchBlock, limit - base}));
    for (std::size_t i = 0; i < scan; ++i) {
      if (block[i] != 0xFF || (block[i + 1] & 0xE0) != 0xE0) continue;
      const std::uint32_t h = be32(&block[i]);
      if (!CheckHeader(h)) continue;
      const FrameHeader f = ParseHeader(h);
      // The 24-byte floor also keeps every size returned from here above zero, which the divisions
      // in OpenMp3File rely on.
      if (f.frameBytes < 24 || (reference_ && !agrees(*reference_, f))) continue;
      unsigned char next[4];
      // A candidate with no 4 bytes readable at its follower's place ends the whole search, so a
      // lone frame that fills the file is not found.
      if (!file.readExact(base + i + f.frameBytes, next, 4)) return std::nullopt;
      const std::uint32_t n = be32(next);
      if (!CheckHeader(n) || !agrees(f, ParseHeader(n))) continue;
      *found = f;
      return base + i;
    }
  }
  return std::nullopt;
}

// The frame count of a Xing header in the first frame (Layer III only);
// nothing without one, or when it holds no count.
std::optional<std::uint32_t> WMp3::ReadXingHeader(const ByteFile& file, std::uint64_t at,
                                                  const FrameHeader& header) const {
  if (header.layer != 3) return std::nullopt;
  const std::string frame = file.bytesAt(at, header.frameBytes);
  if (frame.size() < header.frameBytes) return std::nullopt;
  // The marker stands behind the 4-byte header and the side information: at byte 36 for MPEG-1
  // stereo, 21 for MPEG-1 mono or MPEG-2 stereo, 13 for MPEG-2 mono.
  const std::size_t side = !header.mpeg2 ? (header.channels == 1 ? 17 : 32)
                                         : (header.channels == 1 ? 9 : 17);
  const std::size_t marker = 4 + side;
  if (marker + 12 > frame.size() || frame.compare(marker, 4, "Xing") != 0) return std::nullopt;
  const auto* p = reinterpret_cast<const unsigned char*>(frame.data()) + marker;
  const std::uint32_t flags = be32(p + 4);
  const std::uint32_t frames = be32(p + 8);
  // Bit 0 of the flags says that the frame count is present.
  if ((flags & 1) == 0 || frames == 0) return std::nullopt;
  return frames;
}

// Once the file has been opened, even a failed call leaves the object open, so Close must come
// before the next try.
bool WMp3::OpenMp3File(const std::filesystem::path& path, int bufferMs) {
  if (open_) return fail("You need to close mp3 file before open new one");
  auto file = ByteFile::open(path);
  if (!file) return fail("WMp3::OpenMp3File\n\nCan't open file");
  open_ = true;
  reference_.reset();
  const std::uint64_t size = file->size();

  // An ID3v2 tag that the file holds whole is passed over.
  std::uint64_t start = 0;
  unsigned char head[10];
  if (file->readExact(0, head, 10) && std::memcmp(head, "ID3", 3) == 0) {
    // Size bytes 0, 0, 2, 1 mean 257, so the tag ends at 267, or at 277 when the flag announces a
    // 10-byte footer.
    const std::uint64_t tagEnd = 10 + std::uint64_t(syncsafe(head + 6)) + (head[5] & 0x10 ? 10 : 0);
    if (tagEnd < size) start = tagEnd;
  }
  FrameHeader first;
  auto at = FindNextFrame(*file, start, kFirstFrameWindow, &first);
  if (!at && start > 0) at = FindNextFrame(*file, 0, kFirstFrameWindow, &first);
  if (!at) return fail("WMp3::_Open   *** Can't find first valid mp3 frame");
  // From here on FindNextFrame accepts only frames that agree with this one.
  reference_ = first;

  StreamFacts facts;
  facts.first = first;
  facts.firstFrameOffset = *at;
  facts.audioBytes = size - *at;
  unsigned char tag[3];
  if (size >= 128 && file->readExact(size - 128, tag, 3) && std::memcmp(tag, "TAG", 3) == 0) {
    facts.id3v1 = true;
    // The minimum keeps the count from wrapping when the first frame begins inside the last 128
    // bytes.
    facts.audioBytes -= std::min<std::uint64_t>(128, facts.audioBytes);
  }
  facts.xingFrames = ReadXingHeader(*file, *at, first);
  facts.vbr = facts.xingFrames.has_value();
  if (!facts.xingFrames) {
    // The sum starts with the first frame, hence the 1 + walked below, which also keeps the
    // divisor above zero when no further frame is found.
    std::uint64_t bytes = first.frameBytes, position = *at + first.frameBytes;
    int walked = 0;
    for (; walked < kVbrProbeFrames; ++walked) {
      FrameHeader next;
      const auto found = FindNextFrame(*file, position, kNextFrameWindow, &next);
      if (!found) break;
      if (next.bitrateIndex != first.bitrateIndex) facts.vbr = true;
      bytes += next.frameBytes;
      position = *found + next.frameBytes;
    }
    facts.averageFrameBytes = bytes / std::uint64_t(1 + walked);
  }
  const std::uint64_t frames = facts.xingFrames ? *facts.xingFrames
                               : facts.vbr      ? facts.audioBytes / facts.averageFrameBytes
                                                : facts.audioBytes / first.frameBytes;
  // 5,000,000 audio bytes in 417-byte frames make 11990 frames; times 1152 samples, over 44100 Hz,
  // that is 313 whole seconds.
  const std::uint64_t seconds = frames * first.samplesPerFrame / first.sampleRate;
  playLength_ = static_cast<std::int32_t>(
      std::min<std::uint64_t>(seconds, std::numeric_limits<std::int32_t>::max()));
  facts_ = facts;
  // A player's buffer would be prepared from here; the length stands either way.
  if (bufferMs < 200) return fail("WMp3::_Open\n\nBuffer can't be smaller than 200 ms");
  return true;
}

// The result of the open can be ignored: a new object's length stays 0 unless one was counted.
std::int32_t mp3PlayLength(const std::filesystem::path& path) {
  WMp3 stream;
  stream.OpenMp3File(path, 2000);
  const std::int32_t seconds = stream.GetPlayLength();
  stream.Close();
  return seconds;
}

// Asks for the facts, not the length, because they are set only once a first frame was found.
bool hasMpegFrames(const std::filesystem::path& path) {
  WMp3 stream;
  stream.OpenMp3File(path, 2000);
  return stream.facts().has_value();
}

}  // namespace audioreaders
