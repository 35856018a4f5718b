// The print run's device slots: one per printer of the chosen robot (or one
// per writer of a "Writer only" robot, whose writers print labels
// themselves), each carrying one disc at a time through the printer step:
// load, print and unload or reject.
#pragma once

#include <filesystem>
#include <string>

#include "labels/print/step/printer_step.h"

namespace fennic {

struct DeviceSlot {
  std::string szDeviceName;  // printer name, "X:" printer drive, or writer drive
  std::filesystem::path wszBitmapPath;
  bool bRendering = false;    // the disc's label is rendered before its load is sent
  bool bBitmapReady = false;  // a per-disc rendering waits to be printed
  int nDiscNumber = 0;        // the disc's number within the cover, from 1; 0 none
  int nPrintSession = 0;      // the last print's session number
  // The move a print's end asked for, sent by the unload timer (None: none).
  printstep::Move pendingMove = printstep::Move::None;
  printstep::PrinterStep step;

  bool idle() const { return !bRendering && step.empty(); }
};

using printstep::driveLetterOf;

}  // namespace fennic
