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

// How long an unload or reject may wait for its drive's tray: every attempt
// of the tray watch, and a minute more.
constexpr int kTrayWaitLimitMs = frame::kEjectAttempts * 6000 + 60000;

}  // namespace

// The slot an answer belongs to: one whose device name holds the answer's
// device (the robots manager cuts long names) and that waits for this verb.
int PrintRun::answeringSlot(const plat::NotifyMessage& record, const std::string& verb) const {
  const std::string device = plat::deviceText(record);
  if (device.empty()) return -1;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].awaitedAnswer == verb && slots_[i].szDeviceName.find(device) != std::string::npos)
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
  slots_[id].awaitedAnswer.clear();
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
    if (info == "Has disc") {
      // A disc already lay in the device: it goes to the reject place, and
      // its reject answer takes this load back (once).
      slot.bPrintDone = true;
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
  if (directPrinter()) {
    slot.nState = DEVICE_STATUS_LOADED;
    printSlot(id);
  } else {
    if (const char letter = driveLetterOf(slot.szDeviceName))
      ports_.setDriveWatchOff(letter, false);
    if (slot.nState == DEVICE_STATUS_DETECTED) {
      // The disc was reported before the answer: it is printed now.
      ports_.diagLog("Device marked DEVICE_STATUS_DETECTED already");
      printSlot(id);
    } else {
      slot.nState = DEVICE_STATUS_LOADED;
      slot.nDetectTicks = 0;
      slot.bAwaitingDisc = true;
      ports_.diagLog("Mark Device with DEVICE_STATUS_LOADED");
    }
  }
  LoadDisc();
}

// A disc no longer in the slot's device, for good or lost: it no longer
// holds the run.
void PrintRun::discLeft(int id) {
  DeviceSlot& slot = slots_[id];
  slot.nState = DEVICE_STATUS_IDLE;
  slot.bAwaitingDisc = false;
  slot.bPrintDone = false;
  slot.bPrintOpen = false;
  slot.awaitedAnswer.clear();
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
void PrintRun::robotAnswerLost(int id) {
  const std::string verb = slots_[id].awaitedAnswer;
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

void PrintRun::UnloadDisc(int id) {
  sendMove(id, "unload", DEVICE_STATUS_UNLOADING, "Unload disc from %s");
}

void PrintRun::RejectDisc(int id) {
  sendMove(id, "reject", DEVICE_STATUS_REJECTING, "Reject disc from %s");
}

// Sends a move for the slot's device, and waits for its answer. An unload
// or reject from a drive may first wait for the drive's tray to open.
void PrintRun::sendMove(int id, const std::string& verb, int status, const char* line) {
  DeviceSlot& slot = slots_[id];
  const auto now = DeviceSlot::Clock::now();
  slot.nState = status;
  if (verb != "load" && driveLetterOf(slot.szDeviceName)) {
    const int command = verb == "unload" ? frame::kUnloadWriter : frame::kRejectWriter;
    if (ports_.startTrayWatch(command, slot.szDeviceName)) {
      slot.awaitedAnswer = "tray";
      slot.answerDeadline = now + plat::scaled(kTrayWaitLimitMs);
      return;
    }
  }
  if (line) ports_.userLog(plat::format(line, slot.szDeviceName.c_str()));
  slot.awaitedAnswer = verb;
  slot.answerDeadline = now + std::max(plat::scaled(kRobotAnswerLimitMs), answerGrace);
  if (!ports_.robotCommand(verb, slot.szDeviceName)) robotAnswerLost(id);
}

// The move the slot itself waits for goes, whatever the report names: a
// report meant for an earlier command never turns a reject into an unload.
void PrintRun::trayOpened(int driveCommand, const std::string& device) {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    DeviceSlot& slot = slots_[i];
    if (slot.awaitedAnswer != "tray" || slot.szDeviceName != device) continue;
    const int id = static_cast<int>(i);
    const bool unload = slot.nState == DEVICE_STATUS_UNLOADING;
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
