// The readers in the track list's order; see track_probe.h.
#include "frontends/audio/readers/track_probe.h"

#include <cstring>

#include "frontends/audio/readers/byte_file.h"
#include "frontends/audio/readers/mp3_stream.h"
#include "frontends/audio/readers/tag_readers.h"
#include "platform/core/regular_file.h"
#include "platform/core/text.h"

namespace audioreaders {
namespace {

// Bytes 0 to 3 must be "RIFF" and bytes 8 to 11 "WAVE"; the size field between them is not looked
// at. A file that cannot be opened or is shorter than 12 bytes is simply no WAVE file and goes on
// to the tag readers.
bool isRiffWave(const std::filesystem::path& path) {
  const auto file = ByteFile::open(path);
  unsigned char head[12];
  return file && file->readExact(0, head, 12) && std::memcmp(head, "RIFF", 4) == 0 &&
         std::memcmp(head + 8, "WAVE", 4) == 0;
}

// accepted keeps its default of false, and title, artist and seconds stay empty, whatever was read
// before the refusal.
ProbedTrack refused(std::string why, bool waveFormat = false) {
  ProbedTrack t;
  t.refusal = std::move(why);
  t.waveFormat = waveFormat;
  return t;
}

}  // namespace

std::string pathProblem(const std::string& path) {
  for (char c : path) {
    if (c == '|') return "its name holds '|', which a job's track line cannot carry";
    // Without the cast, the bytes of a UTF-8 name from 0x80 up would be negative where char is
    // signed, and "é" would count as a control character.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      return "its name holds a control character, which a job's track line cannot carry";
  }
  return {};
}

ProbedTrack probeTrack(const std::filesystem::path& path) {
  if (std::string why = pathProblem(path.string()); !why.empty()) return refused(why);
  // This has to come before the first open below, which would block on a FIFO.
  if (std::string why; !plat::isRegularFile(path, &why)) return refused(why);

  ProbedTrack track;
  track.isWave = isRiffWave(path);
  AudioFileInfo wave;
  // Checked before the tags, so that a 48 kHz WAVE file is refused even when it ends in a readable
  // ID3v1 tag.
  if (track.isWave) {
    std::string why;
    if (!ReadWavInfo(path, wave, &why))
      return refused(why.empty() ? "it is a WAVE file the track list does not take" : why, true);
  }
  AudioFileInfo info;
  bool mpegLength = false;  // counted from MPEG frames, as for the tags that carry no length
  bool tagged = true;
  // The first reader to answer ends the chain, even if it found no title; later tags do not fill
  // the gaps.
  if (ReadId3v2Info(path, info) || ReadId3v1Info(path, info))
    mpegLength = true;
  else if (ReadWmaInfo(path, info))
    mpegLength = false;
  else if (ReadApeInfo(path, info))
    mpegLength = true;
  else
    tagged = false;
  if (tagged) {
    // Only an empty title falls back to the file name, and only for a WAVE file.
    track.title = track.isWave && info.szTitle.empty() ? wave.szTitle : info.szTitle;
    track.artist = info.szArtist;
    track.seconds = track.isWave ? wave.nSeconds : info.nSeconds;
  } else if (track.isWave) {
    track.title = wave.szTitle;
    track.seconds = wave.nSeconds;
  } else if (plat::upperCase(path.string()).find(".MP3") != std::string::npos &&
             FindMp3Sound(path, info) != MpegSound::None) {
    track.seconds = info.nSeconds;
    mpegLength = true;
  } else {
    return refused("it is no MP3, WMA or WAV file the track list knows");
  }
  // Less than a second is still sound (its Duration shows 00:00; the
  // decoding counts it exactly); a tag in front of no MPEG frame is not.
  if (track.seconds <= 0 && mpegLength && !track.isWave && !hasMpegFrames(path))
    return refused("it holds no sound (no audio frames were found)");
  track.accepted = true;
  return track;
}

}  // namespace audioreaders
