// Audio CDs in the simulated world. A track of mode 0 is a CD-DA track: its
// addresses count CD-DA sectors of 2352 bytes, and its track file holds its
// samples (16-bit little-endian stereo at 44.1 kHz, the last sector padded
// with silence). The first track starts at sector 0 (its pause lies before
// it, in the lead-in); a later track starts after the pause that follows the
// track before it. The disc's CD-Text lies in the [CdText] section of
// medium.ini: Artist, Title, and Track<n>Artist, Track<n>Title.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "devices/sim/medium.h"

namespace sim {

constexpr std::uint32_t kAudioSectorBytes = 2352;

inline bool isAudioTrack(const Track& track) { return track.mode == 0; }
// Bytes per sector of a track: 2352 for audio, 2048 for data.
inline std::uint32_t sectorBytes(const Track& track) {
  return isAudioTrack(track) ? kAudioSectorBytes : kSectorBytes;
}

struct CdText {
  std::string artist;
  std::string title;
  std::vector<std::pair<std::string, std::string>> tracks;  // artist, title per track
  bool empty() const { return artist.empty() && title.empty() && tracks.empty(); }
};

// The disc's CD-Text (empty when it has none).
CdText cdTextOf(const Medium& medium);
// Replaces the disc's CD-Text (an empty one removes the section).
void setCdText(Medium& medium, const CdText& text);

// Lines that describe the audio tracks (pause before, length as minutes,
// seconds and frames) and the CD-Text, for velmora-sim show; none for a disc
// without audio tracks.
std::vector<std::string> describeAudio(const Medium& medium);

}  // namespace sim
