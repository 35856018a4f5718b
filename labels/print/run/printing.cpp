// The print run: the print call, the printer library's messages, the
// detection of a disc in a printer's drive, and the limits of every wait
// (see print_run.h).
#include <algorithm>

#include "devices/printlib/printlib.h"
#include "labels/print/run/print_run.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"

namespace fennic {

void PrintRun::OnDiscReady(char driveLetter, bool arrived) {
  if (!arrived) return;
  const char letter = plat::upperAscii(driveLetter);
  ports_.setDriveWatchOff(letter, true);
  // Only a run that waits for a disc in a drive prints on a report; a
  // direct printer prints on its load answer.
  if (!bRunning || directPrinter()) return;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const DeviceSlot& slot = slots_[i];
    if (driveLetterOf(slot.szDeviceName) != letter) continue;
    if (slot.nState != DEVICE_STATUS_LOADING && slot.nState != DEVICE_STATUS_LOADED) continue;
    discDetected(static_cast<int>(i));
    return;
  }
}

// The disc is in the slot's device: printed now, or, when the load answer
// has not come yet, when it comes.
void PrintRun::discDetected(int id) {
  DeviceSlot& slot = slots_[id];
  slot.bAwaitingDisc = false;
  const bool answered = slot.nState == DEVICE_STATUS_LOADED;
  slot.nState = DEVICE_STATUS_DETECTED;
  if (answered && !slot.bPrintDone) printSlot(id);
}

void PrintRun::printSlot(int id) {
  DeviceSlot& slot = slots_[id];
  if (slot.bPrintOpen || slot.bPrintDone) return;  // one print per disc
  ports_.diagLog(plat::format("Calling ZR_Prns_Print(%s,......)", slot.szDeviceName.c_str()));
  const int quality = nCurrentCover >= 0 ? rows_[nCurrentCover].cover.quality : 0;
  const int session = ports_.print(slot.szDeviceName, slot.wszBitmapPath, quality);
  if (session < 0) return printRefused(id, session);
  slot.nPrintSession = session;
  slot.bPrintOpen = true;
  slot.printDeadline = DeviceSlot::Clock::now() + plat::scaled(kPrintAnswerLimitMs);
  slot.progress = 0;
  if (!directPrinter()) {
    slot.nState = DEVICE_STATUS_PRINTING;
    ports_.userLog(plat::format("Start printing session ID: %d", session));
  }
  ports_.diagLog(
      plat::format("Start printing [%s] with session ID: %d", slot.wszBitmapPath.c_str(), session));
}

// The library refused the print at once: the disc is rejected.
void PrintRun::printRefused(int id, int result) {
  DeviceSlot& slot = slots_[id];
  std::string line;
  if (result == ZR_PRN_NOT_SUPPORTED) {
    line = plat::format("[%s] Printer [%s] not supported", caption_.c_str(),
                        slot.szDeviceName.c_str());
  } else if (result == ZR_PRN_FILE_ERROR) {
    line = plat::format("[%s] File error [%s]", caption_.c_str(), slot.wszBitmapPath.c_str());
  } else {
    line = plat::format("[%s] Device error [%s]", caption_.c_str(), slot.szDeviceName.c_str());
  }
  ports_.userLog(line);
  ports_.diagLog(line);
  slot.bPrintDone = true;
  countFailedPrint();
  RejectDisc(id);
}

void PrintRun::PrintCallback(int session, int message, int value) {
  const auto found = std::find_if(slots_.begin(), slots_.end(), [session](const DeviceSlot& s) {
    return s.bPrintOpen && s.nPrintSession == session;
  });
  if (found == slots_.end()) {
    if (message == ZR_PRN_MSG_END)
      ports_.diagLog(plat::format("End %d of print session %d that no slot waits for: ignored",
                                  value, session));
    return;
  }
  const int id = static_cast<int>(found - slots_.begin());
  if (message == ZR_PRN_MSG_PROGRESS) {
    found->progress = std::clamp(value, 0, 100);
    emit slotProgress(id, found->progress);
    return;
  }
  if (message != ZR_PRN_MSG_END) return;
  if (value != ZR_PRN_COMPLETED && value != ZR_PRN_CANCELED && value != ZR_PRN_PRINT_FAILED) return;
  printEnded(id, value);
}

void PrintRun::printEnded(int id, int value) {
  DeviceSlot& slot = slots_[id];
  slot.bPrintOpen = false;
  slot.bPrintDone = true;
  if (value == ZR_PRN_COMPLETED) {
    ports_.userLog(plat::format("Printing disc %d in %s completed", slot.nDiscNumber,
                                slot.szDeviceName.c_str()));
    slot.bBitmapReady = false;
    slot.nDiscNumber = 0;
    slot.nState = DEVICE_STATUS_PRINTED;
    failedPrints_ = 0;
    tmrUnloadDisc.start();
  } else if (value == ZR_PRN_CANCELED) {
    ports_.userLog(plat::format("Printing job of session %d canceled.", slot.nPrintSession));
    slot.nState = DEVICE_STATUS_CANCELED;
    countFailedPrint();
    tmrUnloadDisc.start();
  } else {
    ports_.userLog(
        plat::format("Printing job of session %d LAUNCH_PRINTING_DIALOG_FAIL", slot.nPrintSession));
    countFailedPrint();
    RejectDisc(id);
  }
}

// Failed prints in a row: a printer that keeps failing would spend every
// disc of the input, so the run stops after a few.
void PrintRun::countFailedPrint() {
  if (++failedPrints_ < kFailedPrintsLimit || bStopped) return;
  const std::string line = plat::format(
      "%d discs in a row could not be printed: no further disc is loaded", failedPrints_);
  ports_.userLog(line);
  ports_.diagLog(line);
  failRun(RunError::PrintsFailed, line);
}

// Every slot whose print ended leaves: a printed disc to the output, a
// canceled one to the reject place.
void PrintRun::tmrUnloadDiscTimer() {
  tmrUnloadDisc.stop();
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const DeviceSlot& slot = slots_[i];
    if (slot.nState == DEVICE_STATUS_PRINTED) {
      ports_.diagLog(plat::format("Printing job done, unload [%s]", slot.szDeviceName.c_str()));
      UnloadDisc(static_cast<int>(i));
    } else if (slot.nState == DEVICE_STATUS_CANCELED) {
      ports_.diagLog(plat::format("Printing job canceled, reject [%s]", slot.szDeviceName.c_str()));
      RejectDisc(static_cast<int>(i));
    }
  }
}

void PrintRun::tmrDiscReadyTimeoutTimer() {
  if (!bRunning) {
    tmrDiscReadyTimeout.stop();
    return;
  }
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    DeviceSlot& slot = slots_[i];
    if (!slot.bAwaitingDisc || ++slot.nDetectTicks <= kDetectTicksLimit) continue;
    ports_.diagLog(plat::format("Detecting disc in [%s] time out", slot.szDeviceName.c_str()));
    slot.nDetectTicks = 0;
    discDetected(static_cast<int>(i));
  }
}

void PrintRun::tmrWatchdogTimer() {
  const auto now = DeviceSlot::Clock::now();
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const DeviceSlot& slot = slots_[i];
    if (slot.bPrintOpen && now >= slot.printDeadline) {
      printGivenUp(static_cast<int>(i));
    } else if (!slot.awaitedAnswer.empty() && now >= slot.answerDeadline) {
      robotAnswerLost(static_cast<int>(i));
    }
  }
}

// The printer never reported the end of the print: whatever it may still
// say about this session is ignored, and the disc is rejected.
void PrintRun::printGivenUp(int id) {
  DeviceSlot& slot = slots_[id];
  const std::string line = plat::format(
      "The printer %s did not report the end of print session %d: the disc is rejected",
      slot.szDeviceName.c_str(), slot.nPrintSession);
  ports_.userLog(line);
  ports_.diagLog(line);
  slot.bPrintOpen = false;
  slot.bPrintDone = true;
  countFailedPrint();
  RejectDisc(id);
}

}  // namespace fennic
