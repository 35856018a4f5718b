// The print run's device slots: one per printer of the chosen robot (or one
// per writer of a "Writer only" robot, whose writers print labels
// themselves), each carrying one disc at a time through load, print and
// unload or reject.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace fennic {

// A slot's state (nState).
enum DeviceStatus : int {
  DEVICE_STATUS_IDLE = 0,        // free for the next load
  DEVICE_STATUS_RENDERING = 1,   // the disc's label is rendered before its load is sent
  DEVICE_STATUS_LOADING = 2,     // load command sent
  DEVICE_STATUS_LOADED = 3,      // load answered OK (for a direct printer also while printing)
  DEVICE_STATUS_PRINTING = 4,    // print call made after the disc was detected
  DEVICE_STATUS_PRINTED = 5,     // the print completed
  DEVICE_STATUS_UNLOADING = 6,   // unload command sent
  DEVICE_STATUS_DETECTED = 9,    // the disc was reported in the slot's drive
  DEVICE_STATUS_CANCELED = 11,   // the print was canceled
  DEVICE_STATUS_REJECTING = 12,  // reject command sent
};

struct DeviceSlot {
  using Clock = std::chrono::steady_clock;

  bool bAwaitingDisc = false;  // load answered; waits for the disc to be reported
  bool bPrintDone = false;     // the print ended or was given up; no further print
  bool bBitmapReady = false;   // a per-disc rendering waits to be printed
  std::string szDeviceName;    // printer name, "X:" printer drive, or writer drive
  std::filesystem::path wszBitmapPath;
  int nDetectTicks = 0;   // 10-second ticks since the load answer
  int nDiscNumber = 0;    // the disc's number within the cover, from 1; 0 none
  int nPrintSession = 0;  // the print's session number
  int nState = DEVICE_STATUS_IDLE;

  // A print was started and its end has not been reported: only then does a
  // printer message for nPrintSession count.
  bool bPrintOpen = false;
  Clock::time_point printDeadline;
  // The robot command whose answer the slot waits for ("load", "unload",
  // "reject"; empty for none) and until when.
  std::string awaitedAnswer;
  Clock::time_point answerDeadline;
  int progress = 0;  // percent of the running print
};

// The slot's device as a drive letter ('E' for "E:" or "E: VELMORA ..."), or
// 0 when the name does not start with a drive.
char driveLetterOf(const std::string& device);

}  // namespace fennic
