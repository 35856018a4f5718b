// The readers of the answers that the suite's programs act on, one per
// tool, each classifying an answer by its form (which lines stand where),
// never by a text the user chose, such as a disc's volume label or an
// image's name.
//
// Testrel answers once: result "Empty" (no disc), "Error" (first line
// "Drive" or "System"), or the disc type ("CD-R", "DVD+RW", "BD-R DL", ...)
// with, for a blank disc, "Blank" and the free space ("%.2f MB"), and for a
// recorded disc its volume label (a line of its own, possibly empty), then
// "Used Space=" and the used MB, then "Audio track" or "Multiple tracks"
// when the disc holds them.
//
// Grevik answers "Progress" (the percent on the first line), then one final
// "OK" (the image written; or "Waves" and a base name: the WAV files lie in
// the suite's temporary folder as "<base>_1.wav", "<base>_2.wav", ...) or
// "Error" (a detail, "Multi-Session not supported" among them).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "suite/programs.h"

namespace suite {

// The device a robots-manager answer names: its device field, or, for a
// name of 32 characters or more (cut to 31 there), the whole name the
// answer gives as the last line of its info.
std::string answerDevice(std::string_view device, std::string_view info);

struct DiscInfo {
  enum class Kind { Empty, Error, Blank, Recorded };
  Kind kind = Kind::Error;
  std::string discType;     // as Testrel names it ("DVD+R DL")
  std::string error;        // Error: "Drive" or "System"
  double freeMb = 0;        // Blank
  std::string volumeLabel;  // Recorded
  double usedMb = 0;        // Recorded
  bool audioTracks = false;
  bool multipleTracks = false;

  // The classes the disc type names ("DVD+R DL": a DVD, double layer).
  bool cd() const { return discType.find("CD") != std::string::npos; }
  bool dvd() const { return discType.find("DVD") != std::string::npos; }
  bool bd() const { return discType.find("BD") != std::string::npos; }
  bool doubleLayer() const { return discType.find("DL") != std::string::npos; }
  bool rewritable() const {
    return discType.find("RW") != std::string::npos || discType.find("RE") != std::string::npos;
  }
};

// The detail of a worker tool's "Error" when the burning library did not
// start: "System", then this line (every tool that burns, erases, reads or
// looks at a disc sends it so).
inline constexpr std::string_view kLibraryNotStarted = "The burning library did not start";
std::string libraryNotStartedInfo();

// Why a worker tool's "Error" (its detail `info`) is the tool's own fault or
// its job's, not the disc's: the burning library did not start, or the
// job's source cannot be read ("Source"). Such a failure ends the job at
// once, as any other disc would fail the same way; empty for a fault that
// may be the disc's or the writer's ("Disc", "Drive", "System" of a device,
// ...).
std::string faultNotTheDiscs(std::string_view info);

// Whether a record with `result` is the tool's final one: Testrel's one
// answer, whatever it says; for the others "OK" or "Error".
bool isFinalAnswer(Tool tool, std::string_view result);

// Testrel's answer from its result and info fields; nothing when the
// answer has none of Testrel's forms (it is then no answer to act on).
std::optional<DiscInfo> readDiscInfo(std::string_view result, std::string_view info);

struct GrabAnswer {
  enum class Kind { Progress, Image, Waves, Error, Other };
  Kind kind = Kind::Other;
  int percent = 0;            // Progress
  std::string image;          // Image: the image file written
  std::string wavesBase;      // Waves: the WAV files' base name
  std::string detail;         // Error
  bool multiSession = false;  // Error: a disc of several sessions was refused
};

// Grevik's answer from its result and info fields.
GrabAnswer readGrabAnswer(std::string_view result, std::string_view info);

// The WAV files of a Waves answer in `folder`: "<base>_1.wav", "<base>_2.wav"
// ... as long as they exist, without a gap.
std::vector<std::filesystem::path> grabbedWaves(const std::filesystem::path& folder,
                                                const std::string& base);

}  // namespace suite
