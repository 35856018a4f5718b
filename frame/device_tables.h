// The device tables the autoloader scan fills: one WriterSlot per drive
// letter, PrinterSlot records taken first-free, the per-robot
// AutoloaderInfo, and the writer state names. The slots hold only what the
// scan reads from the robot tree; each program's run engine keeps its own
// state per writer and printer beside them, indexed the same way.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace frame {

inline constexpr int kDriveLetters = 26;

struct WriterSlot {
  bool bPresent = false;           // a writer of an online robot
  bool bBluRay = false;            // its "BluRay" value is non-zero
  char szAutoloaderKey[40] = {};   // robot id
  char szDrive[64] = {};           // "E:"
  char szRegistryPath[131] = {};   // the writer's key; empty when no robot has the drive
  std::int32_t nWriterNumber = 0;  // 0-based among the robot's writers found
};

struct PrinterSlot {
  bool bUsed = false;             // holds a printer of an online robot
  char szAutoloaderKey[40] = {};  // robot id
  char szPrinterName[64] = {};    // printer name, or "X:" for a printer seen as a drive
  char szRegistryPath[128] = {};  // the printer's key
};

using WriterSlots = std::array<WriterSlot, kDriveLetters>;
using PrinterSlots = std::array<PrinterSlot, kDriveLetters>;

// One per online robot, attached to its top node in the robot list.
struct AutoloaderInfo {
  char szCallName[64] = {};
  char szModel[64] = {};
  char szAutoloaderKey[64] = {};
  char szStyle[33] = {};
  std::int32_t nWriters = 0;  // as read from the registry
  std::int32_t nPrinters = 0;
};

// Writer state names (index = an engine's writer state), empty where
// unnamed; an index outside 0..13 gives an empty text.
const char* writerStateName(int state);

}  // namespace frame
