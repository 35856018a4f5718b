// The play length of an MPEG audio file (Layers I to III of MPEG-1, MPEG-2
// and MPEG-2.5) in whole seconds, from its frame headers alone: nothing is
// decoded. WMp3 finds the first frame (a header whose follower at its frame
// size agrees), reads a Xing header there when it has one, or looks at the
// 20 frames after it for a changing bitrate, and counts:
//  - Xing frame count x samples per frame / sample rate;
//  - VBR without Xing: (audio bytes / average frame size) x samples per frame / rate;
//  - constant bitrate: (audio bytes / first frame size) x samples per frame / rate;
// where the audio bytes run from the first frame to the end of the file, less
// an ID3v1 tag at the end.
//
// Every search is bounded: the first frame is looked for behind an ID3v2
// tag (then, when none is there, from the start) within 1 MiB, so a file of
// gigabytes without frames is answered at once; offsets and counts are
// 64-bit, so files past 4 GiB and huge frame counts come out right.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "frontends/audio/readers/byte_file.h"

namespace audioreaders {

// One 4-byte frame header.
struct FrameHeader {
  int channels = 2;          // 1 for channel mode 3
  bool mpeg2 = false;        // MPEG-2 or MPEG-2.5
  bool mpeg25 = false;
  int layer = 0;             // 1 to 3
  int bitrateIndex = 0;
  int sampleRateIndex = 0;   // 0 to 8 over the three versions
  int padding = 0;
  int channelMode = 0;
  std::uint32_t bitrateKbps = 0;  // 0 for the free format
  std::uint32_t sampleRate = 0;
  std::uint32_t samplesPerFrame = 0;
  std::uint32_t frameBytes = 0;
};

// Frame sync, and no reserved version, layer, bitrate, sample rate or
// emphasis.
bool CheckHeader(std::uint32_t header);
// The fields of a header that passed CheckHeader.
FrameHeader ParseHeader(std::uint32_t header);

// What the length was counted from.
struct StreamFacts {
  FrameHeader first;
  std::uint64_t firstFrameOffset = 0;
  std::uint64_t audioBytes = 0;
  bool id3v1 = false;   // the file ends with a 128-byte "TAG" block
  bool vbr = false;
  std::optional<std::uint32_t> xingFrames;
  std::uint64_t averageFrameBytes = 0;
};

class WMp3 {
 public:
  // Opens the file and counts its play length; false (with lastError())
  // when it cannot be read or holds no frame. `bufferMs` is the output
  // buffer a player would ask for; below 200 ms it is refused.
  bool OpenMp3File(const std::filesystem::path& path, int bufferMs);
  // Whole seconds; 0 until a length was counted.
  std::int32_t GetPlayLength() const { return playLength_; }
  void Close();
  const std::string& lastError() const { return error_; }
  const std::optional<StreamFacts>& facts() const { return facts_; }

  // How far the first frame is looked for.
  static constexpr std::uint64_t kFirstFrameWindow = 1 << 20;

 private:
  bool fail(std::string text);
  std::optional<std::uint64_t> FindNextFrame(const ByteFile& file, std::uint64_t from,
                                             std::uint64_t window, FrameHeader* found) const;
  std::optional<std::uint32_t> ReadXingHeader(const ByteFile& file, std::uint64_t at,
                                              const FrameHeader& header) const;
  // The reference layer, sample-rate index and channel count the frames
  // after the first must match (none before the first is found).
  std::optional<FrameHeader> reference_;
  std::optional<StreamFacts> facts_;
  std::int32_t playLength_ = 0;
  bool open_ = false;
  std::string error_;
};

// The play length in whole seconds of an MPEG audio file, 0 when no frame
// is found: what the tag readers ask.
std::int32_t mp3PlayLength(const std::filesystem::path& path);
// Whether the file holds MPEG audio frames at all (a length of 0 seconds
// may still be sound: less than a second of it).
bool hasMpegFrames(const std::filesystem::path& path);

}  // namespace audioreaders
