// What the track list learns of one audio file from the readers, in their
// order: ID3v2, ID3v1, ASF and APE give the length, title and artist; a
// RIFF/WAVE file gives its length and title (the file name) and is always
// held to the WAVE format the list takes, whatever tag it also carries; a
// file without any of these whose name holds ".mp3" gives its length alone
// from its MPEG frames.
//
// A file is left out, with the reason, when its path holds a character a
// job's track line cannot carry ('|', a control character), when it is no
// regular file (a FIFO would hold the reader), when no reader knows it, when
// it is a WAVE file of another format, and when its length is to come from
// MPEG frames and there are none (a tag in front of no sound). Sound of
// less than a second is taken, with a length of 0 seconds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace audioreaders {

struct ProbedTrack {
  bool accepted = false;
  std::u16string title, artist;
  std::int32_t seconds = 0;
  bool isWave = false;      // a RIFF/WAVE file
  bool waveFormat = false;  // left out as a WAVE file of another format
  std::string refusal;      // why it was left out
};

ProbedTrack probeTrack(const std::filesystem::path& path);

// Why a path cannot stand in a job's track line ('|' or a control
// character); empty when it can.
std::string pathProblem(const std::string& path);

}  // namespace audioreaders
