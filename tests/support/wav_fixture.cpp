// WAV files for the audio tests (see wav_fixture.h).
#include "tests/support/wav_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/test_env.h"

namespace testenv {

namespace {

// Appends the low `bytes` bytes of `v`, lowest first: 44100 in 4 bytes becomes 44 AC 00 00.
// `bytes` may be 4 at most, as a wider shift of a 32-bit value is undefined.
void putLe(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::string riffChunk(const std::string& id, const std::string& data) {
  std::string c = id;
  putLe(c, static_cast<std::uint32_t>(data.size()), 4);
  c += data;
  // The pad byte is not counted in the size field: 3 bytes of data give a size of 3 and a chunk of
  // 12 bytes.
  if (data.size() % 2) c.push_back('\0');
  return c;
}

std::string formatChunk(const WavShape& shape) {
  std::string f;
  // Bytes in one frame: 2 channels of 16 bits make 4, and at 44100 Hz the byte rate below is
  // 176400.
  const std::uint32_t blockAlign = shape.channels * shape.bits / 8;
  putLe(f, shape.formatTag, 2);
  putLe(f, shape.channels, 2);
  putLe(f, shape.sampleRate, 4);
  putLe(f, shape.sampleRate * blockAlign, 4);
  putLe(f, blockAlign, 2);
  putLe(f, shape.bits, 2);
  return riffChunk("fmt ", f);
}

std::string samplePattern(const WavShape& shape) {
  std::string data;
  const std::uint32_t bytes = shape.frames * shape.channels * shape.bits / 8;
  data.reserve(bytes);
  // The i / 997 term shifts the pattern slowly, so it does not simply repeat every 256 bytes. With
  // seed 1 the first two bytes are 7 and 38.
  for (std::uint32_t i = 0; i < bytes; ++i)
    data.push_back(static_cast<char>((i * 31 + i / 997 + shape.seed * 7) & 0xFF));
  return data;
}

std::filesystem::path sparseWav(const std::filesystem::path& path, const WavShape& shape) {
  const std::uint64_t dataBytes = std::uint64_t{shape.frames} * shape.channels * (shape.bits / 8u);
  const std::string format = formatChunk(shape);
  std::string head = "RIFF";
  // The RIFF size counts what follows it: "WAVE" (4), the format chunk (24), the data chunk's
  // header (8) and the sound. The default shape gives 4 + 24 + 8 + 176400 = 176436.
  putLe(head, static_cast<std::uint32_t>(4 + format.size() + 8 + dataBytes), 4);
  head += "WAVE" + format + "data";
  putLe(head, static_cast<std::uint32_t>(dataBytes), 4);
  {
    // The stream closes with this block, so the header is in the file before resize_file extends
    // it. The added bytes read as zeros.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << head;
  }
  std::filesystem::resize_file(path, head.size() + dataBytes);
  return path;
}

std::filesystem::path sparseAdpcmWav(const std::filesystem::path& path, std::uint32_t dataBytes) {
  constexpr std::uint16_t kImaAdpcm = 0x11, kChannels = 2, kBlock = 2048;
  constexpr std::uint32_t kRate = 48000;
  // Each block opens with 4 bytes a channel, which already hold one sample; the rest are 4-bit
  // samples. Here that is 2040 * 8 / 8 + 1 = 2041 samples a channel.
  constexpr std::uint16_t kSamplesPerBlock = (kBlock - 4 * kChannels) * 8 / (4 * kChannels) + 1;
  std::string f;
  putLe(f, kImaAdpcm, 2);
  putLe(f, kChannels, 2);
  putLe(f, kRate, 4);
  // Average bytes a second, rounded down: 48000 * 2048 / 2041 = 48164.
  putLe(f, kRate * kBlock / kSamplesPerBlock, 4);
  putLe(f, kBlock, 2);
  putLe(f, 4, 2);  // bits a sample
  putLe(f, 2, 2);  // the extension's size
  putLe(f, kSamplesPerBlock, 2);
  const std::string format = riffChunk("fmt ", f);
  std::string head = "RIFF";
  putLe(head, static_cast<std::uint32_t>(4 + format.size() + 8 + dataBytes), 4);
  head += "WAVE" + format + "data";
  putLe(head, dataBytes, 4);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << head;
  }
  std::filesystem::resize_file(path, head.size() + std::uint64_t{dataBytes});
  return path;
}

// Only the file grows; the sizes written in its header stay as they were, so the zeros lie outside
// every chunk.
std::filesystem::path withZeroTail(const std::filesystem::path& path, std::uint64_t bytes) {
  std::filesystem::resize_file(path, std::filesystem::file_size(path) + bytes);
  return path;
}

// Chunks are written in the order given and not checked, so a test can build odd or broken files.
// The size covers "WAVE" and the chunks, not the 8 bytes before them.
void writeRiff(const std::filesystem::path& path, const std::vector<std::string>& chunks) {
  std::string body = "WAVE";
  for (const auto& c : chunks) body += c;
  std::string file = "RIFF";
  putLe(file, static_cast<std::uint32_t>(body.size()), 4);
  file += body;
  std::ofstream(path, std::ios::binary) << file;
}

std::filesystem::path makeWav(const std::filesystem::path& path, const WavShape& shape) {
  writeRiff(path, {formatChunk(shape), riffChunk("data", samplePattern(shape))});
  return path;
}

std::filesystem::path soxTone(const std::filesystem::path& path, double seconds, int hertz,
                              const std::vector<std::string>& format) {
  std::vector<std::string> args{"-n", "-r", "44100", "-b", "16", "-c", "2"};
  // The caller's options come after the defaults because sox lets the later one win, and before
  // the path because they describe the file that follows them.
  args.insert(args.end(), format.begin(), format.end());
  args.insert(args.end(),
              {path.string(), "synth", std::to_string(seconds), "sine", std::to_string(hertz)});
  const auto r = run("/usr/bin/sox", args, std::chrono::seconds(30));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return path;
}

// Goes through a headerless file in the test's root named after the WAV file, so two files of the
// same name overwrite each other's. No rate or channel count is passed, so sox keeps those of the
// file.
std::string soxSamples(const std::filesystem::path& wav) {
  const auto raw = root() / (wav.filename().string() + ".raw");
  const auto r =
      run("/usr/bin/sox",
          {wav.string(), "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", raw.string()},
          std::chrono::seconds(30));
  if (r.exitCode != 0) return {};
  return fileBytes(raw);
}

}  // namespace testenv
