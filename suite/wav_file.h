// WAV files as the audio CD programs read and write them: the RIFF/WAVE
// chunk layout (the chunks in file order, each padded to an even size), the
// format of the sound and where its samples lie. An audio CD carries 44.1 kHz
// 16-bit stereo PCM; cdAudioProblem() says why another file cannot go on one.
#pragma once

#include <cstdint>
#include <filesystem>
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

struct Chunk {
  std::string id;            // four characters
  std::uint64_t offset = 0;  // of its 8-byte header
  std::uint32_t size = 0;    // of its data, without the pad byte
};

struct Layout {
  std::uint64_t fileSize = 0;
  std::vector<Chunk> chunks;  // in file order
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
};

// Reads the layout of a WAV file; nothing, with `error` saying why, when the
// file cannot be read, is no RIFF/WAVE file, lacks its format or sound data,
// or ends before a chunk it announces does (bytes after the format and the
// sound that make no whole chunk, such as an appended tag, are left alone).
std::optional<Layout> readLayout(const std::filesystem::path& file, std::string* error = nullptr);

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
