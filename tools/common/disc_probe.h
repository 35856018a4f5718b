// The disc probe: what disc is in a drive, blank or not, how much is on it,
// and its track structure, read through the burning library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "devices/burnlib/burn.h"
#include "devices/burnlib/write_speed.h"
#include "suite/day_log.h"

namespace tools {

// The text of a disc type code ("DVD-R", "Empty" for 14); empty above 22.
std::string discTypeText(int code);

// Disc classes as the burning library's speed rule knows them.
using burn::DiscClass;
using burn::discClassOf;

// KB/s to ask a drive for when a burner is given the speed label `label`
// for a disc of `cls`: the suite's table value, a label the table lacks as
// its multiple of 1x, and the drive's maximum for "MAX" or no speed at all
// (burn::writeSpeedOf); the drive then takes its nearest speed.
std::uint32_t writeSpeedFor(std::string_view label, DiscClass cls);

struct DiscRecord {
  std::string driveText;   // "E:"
  std::string deviceName;  // kernel device name, "CdRom0"
  burn::DeviceInformation device;
  int discType = burn::kDiscTypeEmpty;
  std::string discTypeText;
  std::string sizeText;  // "%.2f MB" of the free (blank) or used space
  bool blank = false;
  burn::TrackInformation track;
  burn::DiscInformation disc;
  std::uint64_t freeSpace = 0;
  std::uint64_t usedSpace = 0;
  std::int64_t freeTime = 0;
  std::int64_t capacityTime = 0;
  burn::MediaFormats mediaFormats;
  burn::WriteModes writeModes;
  bool cdClass = false, dvdClass = false, bdClass = false;
  bool bdDualLayer = false, bdExtraLayer = false;
  int sessions = 0;
  int tracks = 0;
  bool audioTrack = false;      // some track has track mode 0
  bool multipleTracks = false;  // a CD-class disc with more than one track
  std::string volumeLabel;
};

struct ProbeOptions {
  bool layerFlags = false;       // set the BD dual / extra layer flags (image burner, eraser)
  suite::DayLog* log = nullptr;  // probe lines, when the tool logs them
};

// Opens the drive of `record.driveText` through `library` and fills the record.
// False when the drive cannot be opened (nothing filled).
bool getTestrel(burn::Library& library, DiscRecord& record, const ProbeOptions& options = {});

// "%.2f MB" in units of 1,048,576 bytes, the number only ("4482.27").
std::string megabytes(std::uint64_t bytes);

}  // namespace tools
