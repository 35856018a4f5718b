// Audio files made by ffmpeg; see audio_fixtures.h.
#include "tests/support/audio_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/support/test_env.h"

namespace testenv {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const fs::path kFfmpeg = "/usr/bin/ffmpeg";

// A file that can't be opened gives an empty string, the same as an empty file.
std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Order matters to ffmpeg: options apply to the next file named, so the inputs come first, then
// rate, tags and the caller's codec options, and the output path last. A failed run is recorded as
// a non-fatal test failure, and the path is returned even so.
fs::path ffmpegTone(const fs::path& path, const Tone& tone, const std::vector<std::string>& codec) {
  const std::string seconds = std::to_string(tone.seconds);
  const std::string left = "sine=frequency=440:sample_rate=" + std::to_string(tone.rate) +
                           ":duration=" + seconds;
  const std::string right = "sine=frequency=660:sample_rate=" + std::to_string(tone.rate) +
                            ":duration=" + seconds;
  std::vector<std::string> args{"-v", "error", "-y"};
  // Stereo merges two mono sines, 440 Hz left and 660 Hz right, so swapped channels can be told
  // apart. Any other channel count gives the 440 Hz tone in mono.
  if (tone.channels == 2) {
    args.insert(args.end(), {"-f", "lavfi", "-i", left, "-f", "lavfi", "-i", right,
                             "-filter_complex", "[0:a][1:a]amerge=inputs=2[a]", "-map", "[a]"});
  } else {
    args.insert(args.end(), {"-f", "lavfi", "-i", left, "-ac", "1"});
  }
  args.insert(args.end(), {"-ar", std::to_string(tone.rate)});
  if (!tone.title.empty()) args.insert(args.end(), {"-metadata", "title=" + tone.title});
  if (!tone.artist.empty()) args.insert(args.end(), {"-metadata", "artist=" + tone.artist});
  args.insert(args.end(), codec.begin(), codec.end());
  args.push_back(path.string());
  fs::create_directories(path.parent_path());
  const auto r = run(kFfmpeg, args, 120s);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return path;
}

fs::path mp3Cbr(const fs::path& path, const Tone& tone, int id3v2Version) {
  return ffmpegTone(path, tone, {"-c:a", "libmp3lame", "-b:a", "128k", "-id3v2_version",
                                 std::to_string(id3v2Version), "-f", "mp3"});
}

fs::path mp3Vbr(const fs::path& path, const Tone& tone, int id3v2Version) {
  return ffmpegTone(path, tone, {"-c:a", "libmp3lame", "-q:a", "2", "-id3v2_version",
                                 std::to_string(id3v2Version), "-f", "mp3"});
}

fs::path mp2At24k(const fs::path& path, const Tone& tone) {
  Tone t = tone;
  // The copy's rate replaces the caller's, for both the generated sine and the output.
  t.rate = 24000;
  return ffmpegTone(path, t, {"-c:a", "mp2", "-b:a", "64k", "-f", "mp2"});
}

fs::path wma(const fs::path& path, const Tone& tone) {
  return ffmpegTone(path, tone, {"-c:a", "wmav2", "-b:a", "128k", "-f", "asf"});
}

// `sampleFormat` goes to ffmpeg as a codec name, such as pcm_s16le.
fs::path pcmWav(const fs::path& path, const Tone& tone, const std::string& sampleFormat) {
  return ffmpegTone(path, tone, {"-c:a", sampleFormat, "-f", "wav"});
}

// Repeats one short MP3 at every 15 MiB, counted from start to start; seeking past the end leaves
// gaps that read as zeros. With a total of 40 MiB, copies start at 0, 15 and 30 MiB. The MP3 must
// be shorter than the step, or copies would overlap.
fs::path gappyMp3(const fs::path& path, const Tone& tone, std::uint64_t totalBytes) {
  constexpr std::uint64_t kStep = 15u << 20;  // within the readers' 16 MiB of no sound
  const std::string mp3 = fileBytes(mp3Cbr(path.string() + ".one.mp3", tone));
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::uint64_t at = 0; at + mp3.size() < totalBytes; at += kStep) {
      out.seekp(static_cast<std::streamoff>(at));
      out.write(mp3.data(), static_cast<std::streamsize>(mp3.size()));
    }
  }
  // The stream is closed by now, so its buffered bytes are in the file before the size is set;
  // this adds the gap after the last copy.
  fs::resize_file(path, totalBytes);
  return path;
}

std::string ffmpegCdSamples(const fs::path& file) {
  const fs::path raw = root() / (file.filename().string() + ".cd.raw");
  const auto r = run(kFfmpeg, {"-v", "error", "-y", "-i", file.string(), "-f", "s16le", "-ac", "2",
                               "-ar", "44100", raw.string()},
                     120s);
  return r.exitCode == 0 ? fileBytes(raw) : std::string();
}

// With no rate or channel options, the samples keep the file's own layout, unlike ffmpegCdSamples.
std::string ffmpegRawSamples(const fs::path& file) {
  const fs::path raw = root() / (file.filename().string() + ".raw");
  const auto r = run(kFfmpeg, {"-v", "error", "-y", "-i", file.string(), "-f", "s16le", "-c:a",
                               "pcm_s16le", raw.string()},
                     120s);
  return r.exitCode == 0 ? fileBytes(raw) : std::string();
}

double ffprobeSeconds(const fs::path& file) {
  const auto r = run("/usr/bin/ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of",
                                          "default=noprint_wrappers=1:nokey=1", file.string()},
                     60s);
  // Output that is no number makes stod throw, which gives -1 like a failed run.
  try {
    return r.exitCode == 0 ? std::stod(r.out) : -1;
  } catch (...) {
    return -1;
  }
}

double asfPrerollSeconds(const fs::path& file) {
  // The file properties object: its preroll (milliseconds) at offset 80.
  static const char kFileProperties[] =
      "\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11\x8E\xE4\x00\xC0\x0C\x20\x53\x65";
  const std::string bytes = fileBytes(file);
  // The explicit length keeps the zero byte inside the identifier, where a plain C string would
  // end.
  const std::size_t at = bytes.find(std::string(kFileProperties, 16));
  if (at == std::string::npos || at + 88 > bytes.size()) return 0;
  std::uint64_t ms = 0;
  // The value is little-endian, so it is built from the last byte down: 1C 0C and six zeros give
  // 3100 ms, returned as 3.1.
  for (int i = 7; i >= 0; --i) ms = ms << 8 | static_cast<unsigned char>(bytes[at + 80 + i]);
  return static_cast<double>(ms) / 1000.0;
}

}  // namespace testenv
