// The print run: the print call, the printer library's messages, the
// detection of a disc in a printer's drive, and the limits of every wait
// (see print_run.h); the printer step carries each slot's disc.
#include <algorithm>

#include "devices/printlib/printlib.h"
#include "labels/print/run/print_run.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"

namespace fennic {

using printstep::PrintEnd;

bool PrintRun::robotCommand(const std::string& verb, const std::string& target,
                            const std::string&) {
  return ports_.robotCommand(verb, target);  // the run loads from the robot's input
}

int PrintRun::print(const std::string& printer, const std::filesystem::path& bitmap, int quality) {
  return ports_.print(printer, bitmap, quality);
}

void PrintRun::cancelPrint(int session) { ports_.cancelPrint(session); }

void PrintRun::OnDiscReady(char driveLetter, bool arrived) {
  if (!arrived) return;
  const char letter = plat::upperAscii(driveLetter);
  ports_.setDriveWatchOff(letter, true);
  // Only a run that waits for a disc in a drive prints on a report; a
  // direct printer prints on its load answer.
  if (!bRunning || directPrinter()) return;
  for (DeviceSlot& slot : slots_) {
    if (driveLetterOf(slot.szDeviceName) != letter) continue;
    const printstep::Phase phase = slot.step.phase();
    if (phase != printstep::Phase::Loading && phase != printstep::Phase::AwaitingDisc) continue;
    slot.step.discReported();
    return;
  }
}

// The disc is in the slot's device: printed now.
void PrintRun::discIn(printstep::PrinterStep& step, printstep::DiscIn why) {
  if (why == printstep::DiscIn::DetectionTimedOut)
    ports_.diagLog(plat::format("Detecting disc in [%s] time out", step.printer().c_str()));
  printSlot(step.id());
}

void PrintRun::printSlot(int id) {
  DeviceSlot& slot = slots_[id];
  if (slot.step.phase() != printstep::Phase::Loaded || slot.step.printed()) return;
  ports_.diagLog(plat::format("Calling ZR_Prns_Print(%s,......)", slot.szDeviceName.c_str()));
  const int quality = nCurrentCover >= 0 ? rows_[nCurrentCover].cover.quality : 0;
  slot.step.setLimits(stepLimits());
  if (!slot.step.print(slot.wszBitmapPath, quality)) return;  // refused: printEnded said so
  const int session = slot.step.session();
  slot.nPrintSession = session;
  if (!directPrinter()) ports_.userLog(plat::format("Start printing session ID: %d", session));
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
  countFailedPrint();
  RejectDisc(id);
}

void PrintRun::PrintCallback(int session, int message, int value) {
  const auto found = std::find_if(slots_.begin(), slots_.end(), [session](const DeviceSlot& s) {
    return s.step.session() == session;
  });
  if (found == slots_.end() || session < 0) {
    if (message == ZR_PRN_MSG_END)
      ports_.diagLog(plat::format("End %d of print session %d that no slot waits for: ignored",
                                  value, session));
    return;
  }
  found->step.printMessage(session, message, value);
}

void PrintRun::printProgress(printstep::PrinterStep& step, int percent) {
  emit slotProgress(step.id(), percent);
}

void PrintRun::printEnded(printstep::PrinterStep& step, PrintEnd end, int code) {
  const int id = step.id();
  DeviceSlot& slot = slots_[id];
  switch (end) {
    case PrintEnd::Completed:
      return printCompleted(id);
    case PrintEnd::Refused:
      return printRefused(id, code);
    case PrintEnd::TimedOut:
      return printGivenUp(id);
    case PrintEnd::Canceled:
      ports_.userLog(plat::format("Printing job of session %d canceled.", slot.nPrintSession));
      slot.pendingMove = printstep::Move::Reject;
      countFailedPrint();
      tmrUnloadDisc.start();
      return;
    case PrintEnd::Failed:
      ports_.userLog(plat::format("Printing job of session %d LAUNCH_PRINTING_DIALOG_FAIL",
                                  slot.nPrintSession));
      countFailedPrint();
      RejectDisc(id);
      return;
  }
}

void PrintRun::printCompleted(int id) {
  DeviceSlot& slot = slots_[id];
  ports_.userLog(plat::format("Printing disc %d in %s completed", slot.nDiscNumber,
                              slot.szDeviceName.c_str()));
  slot.bBitmapReady = false;
  slot.nDiscNumber = 0;
  slot.pendingMove = printstep::Move::Unload;
  failedPrints_ = 0;
  tmrUnloadDisc.start();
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
    DeviceSlot& slot = slots_[i];
    const printstep::Move move = std::exchange(slot.pendingMove, printstep::Move::None);
    if (move == printstep::Move::Unload) {
      ports_.diagLog(plat::format("Printing job done, unload [%s]", slot.szDeviceName.c_str()));
      UnloadDisc(static_cast<int>(i));
    } else if (move == printstep::Move::Reject) {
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
  for (DeviceSlot& slot : slots_) slot.step.detectTick();
}

void PrintRun::tmrWatchdogTimer() {
  for (DeviceSlot& slot : slots_) slot.step.tick();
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
  countFailedPrint();
  RejectDisc(id);
}

}  // namespace fennic
