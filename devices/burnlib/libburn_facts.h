// What the disc in a real drive holds, as libburn reads it, in the device
// layer's terms (disc type codes, blank state, table of contents, space);
// see libburn_device.h for how optical drives and stdio pseudo-drives differ.
#pragma once

#include <cstdint>
#include <string>

#include "devices/burnlib/burn.h"
#include "devices/drives/drives.h"

namespace burn {

struct burn_drive;  // libburn's drive

struct DiscFacts {
  bool present = false;
  int type = kDiscTypeEmpty;
  bool blank = false;
  bool appendable = false;  // written, and takes another session
  bool rewritable = false;
  bool readOnly = false;
  bool overwritable = false;  // written in place (DVD+RW, DVD-RAM, BD-RE, a file)
  Toc toc;
  std::uint64_t usedSectors = 0;
  std::uint64_t freeSectors = 0;
  std::uint32_t nextWritable = 0;
};

// The facts of the disc in `drive`, read fresh; `stdioFile` is the file of a
// pseudo-drive (empty for an optical drive). No drive: no disc.
DiscFacts readDiscFacts(burn_drive* drive, const std::string& stdioFile);

// `count` bytes of the disc from byte `offset` (2048-aligned); false when
// they cannot be read.
bool readDiscBytes(burn_drive* drive, std::uint64_t offset, char* out, std::size_t count);

// The disc type code (0 to 22, 14 for no disc) of an MMC profile number,
// and whether discs of that profile are pressed (read only).
int discTypeOfProfile(int profile);
bool isReadOnlyProfile(int profile);

// The type a stdio pseudo-drive reports (a DVD+RW) and its largest capacity.
inline constexpr int kStdioDiscType = 9;
inline constexpr std::uint64_t kStdioMaxSectors = drives::kFileDriveMaxSectors;

}  // namespace burn
