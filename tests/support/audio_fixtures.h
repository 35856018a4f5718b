// Audio files for the audio-CD tests made by outside writers: ffmpeg
// (libmp3lame at a constant or variable bitrate, ID3v2.3 or 2.4 tags, MPEG-2
// Layer II at 24 kHz, wmav2, PCM WAV of any shape) and what ffmpeg and
// ffprobe read back (the decoded CD samples, the duration, the preroll).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testenv {

struct Tone {
  explicit Tone(double seconds = 3, int channels = 2, int rate = 44100)
      : seconds(seconds), channels(channels), rate(rate) {}
  Tone& tagged(std::string t, std::string a) {
    title = std::move(t);
    artist = std::move(a);
    return *this;
  }
  double seconds;
  int channels;  // a stereo tone has another pitch on each channel
  int rate;
  std::string title, artist;  // tags, when not empty
};

// `tone` encoded by ffmpeg with its codec options (e.g. {"-c:a", "wmav2"}),
// into `path` (the container follows the extension unless the options name
// one).
std::filesystem::path ffmpegTone(const std::filesystem::path& path, const Tone& tone,
                                 const std::vector<std::string>& codec);

// The usual shapes.
std::filesystem::path mp3Cbr(const std::filesystem::path& path, const Tone& tone,
                             int id3v2Version = 3);
std::filesystem::path mp3Vbr(const std::filesystem::path& path, const Tone& tone,
                             int id3v2Version = 4);
// MPEG-2 Layer II at 24 kHz, in a file named as MP3.
std::filesystem::path mp2At24k(const std::filesystem::path& path, const Tone& tone);
std::filesystem::path wma(const std::filesystem::path& path, const Tone& tone);
std::filesystem::path pcmWav(const std::filesystem::path& path, const Tone& tone,
                             const std::string& sampleFormat = "pcm_s16le");

// A file of `totalBytes` in which the MP3 of `tone` recurs every 15 MiB,
// the rest a hole: its sound runs to its end with gaps no reader may take
// for its end, so counting its length means reading all of it.
std::filesystem::path gappyMp3(const std::filesystem::path& path, const Tone& tone,
                               std::uint64_t totalBytes);

// The samples ffmpeg decodes a file to as CD audio (16-bit little-endian,
// 44.1 kHz, stereo); empty when it cannot.
std::string ffmpegCdSamples(const std::filesystem::path& file);
// The 16-bit samples of a WAV file's sound as ffmpeg reads them, unchanged.
std::string ffmpegRawSamples(const std::filesystem::path& file);
// ffprobe's duration of the file in seconds (-1 when it cannot tell).
double ffprobeSeconds(const std::filesystem::path& file);
// The ASF file's preroll in seconds (its file properties), 0 for others.
double asfPrerollSeconds(const std::filesystem::path& file);

}  // namespace testenv
