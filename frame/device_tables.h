// The device tables the run engines of the host programs drive: one
// WriterSlot per drive letter, PrinterSlot records taken first-free, the
// per-robot AutoloaderInfo, and the writer state names. The autoloader scan
// fills the fields marked "scan"; the engines own the others, which keep
// their values across scans.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace frame {

inline constexpr int kDriveLetters = 26;

struct WriterSlot {
  bool bPresent = false;          // scan: a writer of an online robot
  bool bBluRay = false;           // scan: its "BluRay" value is non-zero
  bool bEngineFlag = false;       // disc-to-hard-disk engine mark
  bool bWorkerBusy = false;       // queue manager: a worker program works on the drive
  bool bAwaitingDisc = false;     // engines; cleared by the frame on detection
  char szAutoloaderKey[40] = {};  // scan: robot id
  char szDrive[64] = {};          // scan: "E:"
  char szRegistryPath[131] = {};  // scan: the writer's key
  std::int32_t nEngineValue = 0;
  std::int32_t nState = 0;
  std::int32_t nDetectCount = 0;
  std::int32_t nEngineIndex = 0;
  std::int32_t nWriterNumber = 0;  // scan: 0-based among the robot's writers found
  std::int32_t nWorkerSeconds = 0;
  void* pJob = nullptr;  // engines: the job's row in the host's job list (not owned)
};

struct PrinterSlot {
  bool bUsed = false;             // scan: holds a printer of an online robot
  bool bPrintFileReady = false;   // queue manager
  bool bEngineFlag = false;       // box-set engine
  bool bAwaitingDisc = false;     // engines; cleared by the frame on detection
  char szAutoloaderKey[40] = {};  // scan
  char szPrintFile[260] = {};     // engines
  char szPrinterName[64] = {};    // scan: printer name, or "X:" for a printer seen as a drive
  char szRegistryPath[128] = {};  // scan
  std::int32_t nPrintResult = 0;
  std::int32_t nState = 0;
  std::int32_t nDetectCount = 0;
  std::int32_t nQuality = 0;
  std::int32_t nPrintSession = 0;
  void* pJob = nullptr;
};

// One per online robot, attached to its top node in the robot list.
struct AutoloaderInfo {
  char szCallName[64] = {};
  char szModel[64] = {};
  char szAutoloaderKey[64] = {};
  char szStyle[33] = {};
  std::int32_t nWriters = 0;  // as read from the registry
  std::int32_t nPrinters = 0;
};

// Writer state names (index = WriterSlot::nState), empty where unnamed; an
// index outside 0..13 gives an empty text.
const char* writerStateName(int state);

}  // namespace frame
