// WAV files as the audio CD programs read and write them: the RIFF/WAVE
// chunk layout (the chunks in file order, each padded to an even size), the
// format of the sound and where its samples lie. An audio CD carries 44.1 kHz
// 16-bit stereo PCM; cdAudioProblem() says why another file cannot go on one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wav {

inline constexpr std::uint32_t kCdSampleRate = 44100;
inline constexpr int kCdChannels = 2;
inline constexpr int kCdBitsPerSample = 16;
inline constexpr std::uint32_t kCdFrameBytes = 4;      // one stereo sample
inline constexpr std::uint32_t kCdSectorBytes = 2352;  // one CD-DA sector: 588 frames
inline constexpr std::size_t kCanonicalHeaderBytes = 44;
// The most chunks a walk reads before it has found both the format and the
// sound: no WAV file anyone makes carries more in front of them.
inline constexpr std::size_t kMostChunks = 1024;

struct Chunk {
  std::string id;            // four characters
  std::uint64_t offset = 0;  // of its 8-byte header
  std::uint32_t size = 0;    // of its data, without the pad byte
};

struct Layout {
  std::uint64_t fileSize = 0;
  std::vector<Chunk> chunks;  // in file order, up to the later of the format and the sound
  // The chunks (headers, data and pad bytes) between the RIFF header and the
  // first chunk whose identifier begins with "fmt" or is "data".
  std::uint64_t leadingBytes = 0;
  std::uint16_t formatTag = 0;  // 1 = PCM (an extensible format of PCM counts as 1)
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint64_t dataOffset = 0;  // first byte of the samples
  std::uint64_t dataBytes = 0;
  // Where the walked chunks end: after the later of the format and the
  // sound, with its pad byte when the file has it. What follows (a tag, or
  // padding) is no part of the sound.
  std::uint64_t chunksEnd = 0;
};

// Reads the layout of a WAV file; nothing, with `error` saying why, when the
// file cannot be read, is no RIFF/WAVE file, lacks its format or sound data,
// or ends before a chunk it announces does.
//
// The walk costs what the file's chunks are, never what its size is: it ends
// once both the format and the sound are found (what follows them, such as
// an appended tag or gigabytes of zeros, is left alone), at a place where no
// chunk can begin (an identifier of zeros or of other bytes than printable
// characters) and after kMostChunks chunks. `keepGoing` (when given) is
// asked before every chunk; false ends the walk with the error "stopped".
std::optional<Layout> readLayout(const std::filesystem::path& file, std::string* error = nullptr,
                                 const std::function<bool()>& keepGoing = {});

// Why the sound cannot go on an audio CD as it stands ("48000 Hz, 24-bit,
// mono; an audio CD takes 44100 Hz, 16-bit stereo"); empty when it can.
std::string cdAudioProblem(const Layout& layout);

// "44100 Hz, 16-bit, stereo".
std::string describeFormat(const Layout& layout);

// The whole stereo samples of CD audio data (a broken last sample is left out).
inline std::uint64_t cdAudioBytes(const Layout& layout) {
  return layout.dataBytes - layout.dataBytes % kCdFrameBytes;
}

// The 44-byte header of a plain CD audio WAV file with `dataBytes` of samples.
std::string canonicalHeader(std::uint32_t dataBytes);

}  // namespace wav
