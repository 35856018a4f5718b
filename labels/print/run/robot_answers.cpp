// The print run: the robots manager's answers, and the unload and reject
// commands (see print_run.h).
#include <algorithm>

#include "frame/tray_watch.h"
#include "labels/print/run/print_run.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"

namespace fennic {
namespace {

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

printstep::Move moveOf(const std::string& verb) {
  if (verb == "load") return printstep::Move::Load;
  if (verb == "unload") return printstep::Move::Unload;
  if (verb == "reject") return printstep::Move::Reject;
  return printstep::Move::None;
}

const char* verbOf(printstep::Move move) {
  switch (move) {
    case printstep::Move::Load:
      return "load";
    case printstep::Move::Unload:
      return "unload";
    case printstep::Move::Reject:
      return "reject";
    case printstep::Move::None:
      break;
  }
  return "";
}

}  // namespace

// The slot an answer belongs to: one whose device name holds the answer's
// device (the robots manager cuts long names) and that waits for this verb.
int PrintRun::answeringSlot(const plat::NotifyMessage& record, const std::string& verb) const {
  const std::string device = plat::deviceText(record);
  if (device.empty()) return -1;
  const printstep::Move move = moveOf(verb);
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].step.awaitedAnswer() == move &&
        slots_[i].szDeviceName.find(device) != std::string::npos)
      return static_cast<int>(i);
  }
  return -1;
}

void PrintRun::HandleRobotResult(const plat::NotifyMessage& record) {
  const std::string verb = plat::actionText(record);
  if (verb != "load" && verb != "unload" && verb != "reject") return;
  const int id = answeringSlot(record, verb);
  if (id < 0) {
    ports_.diagLog(plat::format("Answer \"%s\" %s for [%s] that no slot waits for: ignored",
                                verb.c_str(), plat::resultText(record).c_str(),
                                plat::deviceText(record).c_str()));
    return;
  }
  const bool ok = plat::resultText(record) == "OK";
  const std::string info = firstLine(plat::infoText(record));
  if (verb == "load") {
    loadAnswered(id, ok, info);
  } else if (verb == "unload") {
    unloadAnswered(id, ok, info);
  } else {
    rejectAnswered(id, ok, info);
  }
}

void PrintRun::loadAnswered(int id, bool ok, const std::string& info) {
  DeviceSlot& slot = slots_[id];
  if (!ok) {
    slot.step.loadAnswered(false);
    if (info == "Has disc") {
      // A disc already lay in the device: it goes to the reject place, and
      // its reject answer takes this load back (once).
      RejectDisc(id);
      return;
    }
    takeBack(id);
    if (info == "No disc") {
      ports_.userLog(plat::format("No disc to load to %s: the robot's input bin is empty",
                                  slot.szDeviceName.c_str()));
      if (!questionAsked_) {
        questionAsked_ = true;
        emit emptyLoaderQuestion();
      }
      return;
    }
    ports_.userLog(
        plat::format("Loading a disc to %s failed: %s", slot.szDeviceName.c_str(), info.c_str()));
    failRun(RunError::LoadFailed, info);
    requestCloseIfEmpty();
    return;
  }
  showProgressText();
  const std::string line =
      plat::format("Disc # %d loaded to %s", slot.nDiscNumber, slot.szDeviceName.c_str());
  ports_.userLog(line);
  ports_.diagLog(line);
  if (!directPrinter()) {
    if (const char letter = driveLetterOf(slot.szDeviceName))
      ports_.setDriveWatchOff(letter, false);
  }
  // A direct printer, or a drive that reported the disc before the answer,
  // prints now (discIn); a drive printer waits for its report.
  slot.step.loadAnswered(true);
  if (slot.step.awaitingDisc()) ports_.diagLog("Mark Device with DEVICE_STATUS_LOADED");
  LoadDisc();
}

// A disc no longer in the slot's device, for good or lost: it no longer
// holds the run.
void PrintRun::discLeft(int id) {
  DeviceSlot& slot = slots_[id];
  slot.step.clear();
  slot.pendingMove = printstep::Move::None;
  m_nDiscsInAutoloader = std::max(0, m_nDiscsInAutoloader - 1);
}

// An unload or reject answered with an error: the run stops.
void PrintRun::moveFailed(const char* move, const std::string& device, const std::string& info,
                          RunError error) {
  ports_.userLog(plat::format("%s the disc in %s failed: %s", move, device.c_str(),
                              info.empty() ? "Error" : info.c_str()));
  failRun(error, info);
  requestCloseIfEmpty();
}

void PrintRun::unloadAnswered(int id, bool ok, const std::string& info) {
  const std::string device = slots_[id].szDeviceName;
  slots_[id].step.leaveAnswered(ok);
  discLeft(id);
  if (!ok) return moveFailed("Unloading", device, info, RunError::UnloadFailed);
  ports_.diagLog(plat::format("Unloading disc in [%s] OK", device.c_str()));
  ++m_nDoneDiscNumber;
  showProgressText();
  const bool coverDone =
      m_nCurrentJobDisc >= m_nCurrentJobTotal && m_nDoneDiscNumber == m_nCurrentJobDisc;
  if (m_bUserTerminating || bStopped) {
    if (coverDone && !bStopped) setRow(kRowFinished);
    requestCloseIfEmpty();
    return;
  }
  if (m_nCurrentJobDisc < m_nCurrentJobTotal) {
    LoadDisc();
  } else if (coverDone) {
    setRow(kRowFinished);
    ProcessNextCover();
  }
}

void PrintRun::rejectAnswered(int id, bool ok, const std::string& info) {
  const std::string device = slots_[id].szDeviceName;
  slots_[id].step.leaveAnswered(ok);
  discLeft(id);
  --m_nCurrentJobDisc;  // the disc is made again
  if (!ok) return moveFailed("Rejecting", device, info, RunError::RejectFailed);
  ports_.diagLog(plat::format("Rejecting disc in [%s] OK", device.c_str()));
  if (m_bUserTerminating) {
    requestCloseIfEmpty();
    return;
  }
  LoadDisc();
}

// No answer came within its limit (or the robots manager could not be
// started): where the disc is cannot be known here, so the run stops and
// says which device to look into.
void PrintRun::answerLost(printstep::PrinterStep& step, printstep::Move move) {
  robotAnswerLost(step.id(), move);
}

void PrintRun::robotAnswerLost(int id, printstep::Move move) {
  const std::string verb = verbOf(move);
  const std::string device = slots_[id].szDeviceName;
  const std::string line = plat::format(
      "No answer from the robots manager to \"%s\" for %s: the run stops; please look into %s "
      "for a disc",
      verb.c_str(), device.c_str(), device.c_str());
  ports_.userLog(line);
  ports_.diagLog(line);
  discLeft(id);
  if (verb == "load") --m_nCurrentJobDisc;
  failRun(verb == "load"     ? RunError::LoadFailed
          : verb == "reject" ? RunError::RejectFailed
                             : RunError::UnloadFailed,
          "No answer");
  requestCloseIfEmpty();
}

void PrintRun::UnloadDisc(int id) { sendMove(id, printstep::Move::Unload, "Unload disc from %s"); }

void PrintRun::RejectDisc(int id) { sendMove(id, printstep::Move::Reject, "Reject disc from %s"); }

// Sends a move for the slot's device, and waits for its answer. An unload
// or reject from a drive may first wait for the drive's tray to open.
void PrintRun::sendMove(int id, printstep::Move move, const char* line) {
  DeviceSlot& slot = slots_[id];
  printstep::PrinterStep& step = slot.step;
  step.setLimits(stepLimits());
  if (move != printstep::Move::Load && driveLetterOf(slot.szDeviceName)) {
    const int command = move == printstep::Move::Unload ? frame::kUnloadWriter : frame::kRejectWriter;
    if (ports_.startTrayWatch(command, slot.szDeviceName)) {
      step.awaitTray(move);
      return;
    }
  }
  if (line) ports_.userLog(plat::format(line, slot.szDeviceName.c_str()));
  const bool sent = move == printstep::Move::Load     ? step.load()
                    : move == printstep::Move::Unload ? step.unload()
                                                      : step.reject();
  if (!sent) robotAnswerLost(id, move);
}

// The move the slot itself waits for goes, whatever the report names: a
// report meant for an earlier command never turns a reject into an unload.
void PrintRun::trayOpened(int driveCommand, const std::string& device) {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    DeviceSlot& slot = slots_[i];
    if (!slot.step.awaitsTray() || slot.szDeviceName != device) continue;
    const int id = static_cast<int>(i);
    const bool unload = slot.step.phase() == printstep::Phase::Unloading;
    if (unload != (driveCommand == frame::kUnloadPrinter || driveCommand == frame::kUnloadWriter))
      ports_.diagLog(plat::format("The tray of %s opened for command %d; its disc waits to be %s",
                                  device.c_str(), driveCommand, unload ? "unloaded" : "rejected"));
    if (unload) {
      UnloadDisc(id);
    } else {
      RejectDisc(id);
    }
    return;
  }
}

}  // namespace fennic
