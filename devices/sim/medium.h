// The disc model of the simulated world.
//
// Discs
//   A disc is a folder holding medium.ini (its facts, see Medium), one file per
//   written track (trackNN.bin, NN from 01; a track file shorter than its track
//   reads as zeros) and, once printed, its label bitmap (label.png).
//   In a bin each disc folder is named "<8-digit sequence>-<serial>"; the
//   lowest sequence is the bottom of the stack, the highest the top. A robot
//   takes from the top and puts on top. The reject place is a pile kept the
//   same way: every rejected disc drops on top, however many there are (a
//   job that rejects several discs goes on). A writer and a printer hold at
//   most one disc, always under the fixed name "disc". (A world made before
//   the reject place became a pile may hold its one rejected disc as
//   reject/disc; it counts as the bottom of the pile.)
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {

namespace fs = std::filesystem;

constexpr std::uint32_t kSectorBytes = 2048;
inline constexpr std::string_view kMediumFile = "medium.ini";
inline constexpr std::string_view kLabelFile = "label.png";

// A track as the table of contents lists it. Addresses are sectors; the
// track's length is end - start.
struct Track {
  int number = 1;           // 1..99
  int session = 1;          // the session that holds it
  int mode = 1;             // track mode: 0 audio, 1 data mode 1, 2 data mode 2
  std::uint32_t start = 0;  // first sector
  std::uint32_t end = 0;    // one past the last sector
  std::uint32_t length() const { return end > start ? end - start : 0; }
};

// medium.ini:
//   [Disc]  Serial=  Type=<code>  Capacity=<sectors>  Blank=0|1  Rewritable=0|1
//           Closed=0|1  Sessions=<n>  Tracks=<n>  VolumeLabel=<text>
//   [Track<n>]  Session= Mode= Start= End=
// Defaults for a missing or bad value: Type 0, Capacity the type's usual
// capacity, Blank 1 when there are no tracks, Rewritable from the type, Closed
// 0, Sessions the highest session of a track. A track whose start or end is not
// a number, or whose end is before its start, is left out.
// Any other section (the printed label's [Label], see devices/sim/printing.h)
// is kept as it stands.
struct Medium {
  // A section of medium.ini other than [Disc] and [Track<n>] (the printed
  // label's facts, for one), kept as read so a rewrite keeps it.
  struct OtherSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
  };

  std::string serial;
  int type = 0;
  std::uint32_t capacity = 0;  // sectors
  bool blank = true;
  bool rewritable = false;
  bool closed = false;  // no more sessions can be added
  int sessions = 0;
  std::vector<Track> tracks;
  std::string volumeLabel;
  std::vector<OtherSection> otherSections;

  // Sum of the track lengths; free = capacity - used (0 when closed).
  std::uint64_t usedSectors() const;
  std::uint64_t freeSectors() const;
  std::uint64_t usedBytes() const { return usedSectors() * kSectorBytes; }
  std::uint64_t freeBytes() const { return freeSectors() * kSectorBytes; }

  // A fresh blank disc of that type with a new serial.
  static Medium blankDisc(int type);
  // A recorded, closed disc: one session with one data track of `sectors`.
  static Medium recordedDisc(int type, std::uint32_t sectors);
};

// A new serial number: 12 upper-case hexadecimal digits, random.
std::string newSerial();

// The file of track n inside a disc folder ("track01.bin").
std::string trackFileName(int number);

// Reads <disc>/medium.ini. Nothing, with `error` set, when the file is
// missing or unreadable; bad values take the defaults above.
std::optional<Medium> readMedium(const fs::path& discFolder, std::string* error = nullptr);
// Writes <disc>/medium.ini atomically (a temporary beside it, then a
// rename), holding the disc folder's lock shared while it writes; what a
// killed earlier writer left goes first.
bool writeMedium(const fs::path& discFolder, const Medium& medium, std::string* error = nullptr);
// Removes the temporaries of medium.ini that writers killed midway left in
// the disc folder (".medium.ini.<suffix>.tmp"), only when no live process
// writes one now: the folder's lock is taken exclusive without waiting, and
// when a writer holds it nothing is removed. Returns how many were removed.
int removeStaleMediumWrites(const fs::path& discFolder);
// The text of medium.ini for a medium (what writeMedium writes).
std::string formatMedium(const Medium& medium);

}  // namespace sim
