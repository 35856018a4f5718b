// WAV files for the audio tests: files of a known sample pattern, built
// chunk by chunk so a test can put any chunk where it wants (an odd-sized
// LIST chunk before the format, the data before the format), files made by
// sox as an outside writer, and the samples of a WAV file as sox reads them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testenv {

struct WavShape {
  std::uint32_t sampleRate = 44100;
  std::uint16_t channels = 2;
  std::uint16_t bits = 16;
  std::uint16_t formatTag = 1;
  std::uint32_t frames = 44100;  // one second
  int seed = 1;                  // varies the sample pattern
};

// The chunk bytes ("id", size, data, pad byte when odd).
std::string riffChunk(const std::string& id, const std::string& data);
// The "fmt " chunk of a shape.
std::string formatChunk(const WavShape& shape);
// The samples of a shape: a pattern that differs per frame and per seed.
std::string samplePattern(const WavShape& shape);
// "RIFF", the size, "WAVE" and the chunks, written to `path`.
void writeRiff(const std::filesystem::path& path, const std::vector<std::string>& chunks);
// A plain WAV file of the shape (format, then data).
std::filesystem::path makeWav(const std::filesystem::path& path, const WavShape& shape = {});

// A plain WAV file of the shape whose sound is silence left as a hole in
// the file: long tracks (79 minutes of CD audio are 840 MB) cost no disk
// space and no time to make.
std::filesystem::path sparseWav(const std::filesystem::path& path, const WavShape& shape);

// A WAV file of `dataBytes` of IMA ADPCM sound, 48 kHz stereo, whose blocks
// of silence are a hole in the file: unlike PCM, its length is known only by
// reading its packets, so a reader works through all of them.
std::filesystem::path sparseAdpcmWav(const std::filesystem::path& path, std::uint32_t dataBytes);

// `path` grown by `bytes` of zeros left as a hole at its end: a file whose
// sound is followed by gigabytes of padding costs no disk space.
std::filesystem::path withZeroTail(const std::filesystem::path& path, std::uint64_t bytes);

// A WAV file written by sox: `seconds` of a sine tone at `hertz`, CD format
// unless told otherwise (sox's own options, such as {"-r", "48000"}).
std::filesystem::path soxTone(const std::filesystem::path& path, double seconds, int hertz,
                              const std::vector<std::string>& format = {});

// The raw 16-bit samples of a WAV file as sox reads them (an outside reader),
// in CD format; empty when sox cannot read it.
std::string soxSamples(const std::filesystem::path& wav);

}  // namespace testenv
