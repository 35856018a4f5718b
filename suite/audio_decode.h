// The one way the suite turns an audio file into the sound of a CD track
// (44100 Hz, 16-bit, stereo), shared by the queue manager's audio job
// preparation, which decodes MP3, WMA, mono and other WAV files into CD
// audio WAV files before the burner reads them, and by the audio-CD program,
// which checks when a track is added that it can be decoded at all and how
// many CD samples it will make. FFmpeg's libraries (libavformat, libavcodec,
// libswresample) read the files.
//
// A mono track goes onto both channels unchanged (no mix that lowers its
// level); other channel counts are mixed to stereo; other sample rates are
// resampled. The length counted from a file's packets (or a WAV file's sound
// data) is never less than what decoding makes of it, so a disc that fits by
// the count fits when burned.
//
// A file is read only as what it shows itself to be, and only as one of the
// suite's kinds (MP3, WMA, WAV): a regular file, opened here and handed to
// FFmpeg as bytes, its container probed among those three, so a playlist
// named ".mp3" or a FIFO never holds a reader. Every probe and decode is
// bounded: a WAV file is read no further than its chunks of format and
// sound, any other file's sound ends where reading runs 16 MiB past the last
// packet (a file padded with gigabytes holding no frame), a deadline backs
// up everything, and the caller can stop it at any moment.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace audiodecode {

struct Probe {
  bool decodable = false;
  std::string problem;         // why it cannot be decoded (no sound, no decoder, damage)
  std::uint64_t cdFrames = 0;  // CD samples (44.1 kHz stereo) it makes at most
  std::string codec;           // "mp3", "wmav2", "pcm_s16le"
  std::uint32_t sampleRate = 0;
  int channels = 0;
};

// Reads the file's packets (its sound is decoded only as far as needed to
// know that it can be); a PCM WAV file's length comes from its header, so
// its packets are read only until one decodes. `keepGoing` (when given) is asked all along; false
// stops at once with the problem "stopped".
Probe probe(const std::filesystem::path& file, const std::function<bool()>& keepGoing = {});

// Whether a file goes onto a CD as it stands: a WAV file of 44.1 kHz 16-bit
// stereo PCM. Anything else is decoded first.
bool isCdAudioWav(const std::filesystem::path& file);

struct Decoded {
  bool ok = false;
  std::string error;
  std::uint64_t cdFrames = 0;  // samples written
};

// Decodes `source` into a plain CD audio WAV file at `target` (replaced; on
// failure nothing is left there). Stops with an error once the sound runs
// past the longest audio CD (80 minutes), so a long file never fills the
// disk. `keepGoing` (when given) is asked all along, also while FFmpeg
// reads; false stops at once with the error "stopped".
Decoded decodeToCdWav(const std::filesystem::path& source, const std::filesystem::path& target,
                      const std::function<bool()>& keepGoing = {});

}  // namespace audiodecode
