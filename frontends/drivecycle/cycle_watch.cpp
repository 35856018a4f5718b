// The drive cycle's watches: the reports of the drive watch, the detection
// tick that gives up a disc never reported, the reports of opened trays, the
// tools' ends, and the watchdog that settles lost robots-manager answers.
#include "frontends/drivecycle/drive_cycle.h"
#include "platform/core/timescale.h"

namespace drivecycle {

void DriveCycle::OnDiscReady(char letter, bool present) {
  const int w = writerOfLetter(letter);
  if (!present) {
    // The medium went away: a wait for it is no longer counted.
    if (w >= 0) writers_[std::size_t(w)].detectCounting = false;
    return;
  }
  if (!runStarted_) return;
  if (w < 0) return program_.otherDiscReady(letter);
  Writer& writer = writers_[std::size_t(w)];
  // An earlier run's disc, or one the close puts away, on its way out.
  if (writer.leftBehind || writer.putAway) return;
  if (rules_.ignoreRepeatedReady && writer.readyHandled) {
    ports_.diagnostic("[" + writer.drive + "] ready message ignored");
    return;
  }
  writer.readyHandled = true;
  writer.detectCounting = false;
  setState(w, rules_.readyState);
  program_.discDetected(w);
}

void DriveCycle::tmrDetectingDiscTimer() {
  for (std::size_t i = 0; i < writers_.size(); ++i) {
    Writer& writer = writers_[i];
    const bool counted = rules_.counting == CycleRules::Counting::CountingFlag
                             ? writer.detectCounting
                             : writer.state == kDetecting;
    if (!counted) continue;
    if (++writer.detectTicks > rules_.giveUpAboveTicks) giveUp(static_cast<int>(i));
  }
  program_.detectionTick();
}

// The loaded disc was never reported: it leaves by the reject place.
void DriveCycle::giveUp(int w) {
  Writer& writer = writers_[std::size_t(w)];
  ports_.memo("Disc not detected in " + writer.drive);
  writer.detectCounting = false;
  const int row = writer.reportRow;
  program_.discNotDetected(w);
  setState(w, kNotDetected);
  writer.reportRow = -1;
  RejectDisc(writer.drive);
  if (rules_.errorRowAtGiveUp) setRowStatus(row, QStringLiteral("Error"));
}

// The tray opened for the command: it goes now (a reject after its pause),
// without a second wait for the tray, whose report has been consumed.
void DriveCycle::trayOpened(int command, const std::string& drive) {
  const int w = writerOfDevice(drive);
  if (command == 4) {
    leave(w, true, true);
  } else if (command == 5) {
    QTimer::singleShot(plat::scaledMs(rules_.trayRejectDelayMs), this,
                       [this, w] { leave(w, false, true); });
  }
}

void DriveCycle::trayNotOpened(char letter) {
  const int w = writerOfLetter(letter);
  if (w < 0) return;
  Writer& writer = writers_[std::size_t(w)];
  if (writer.postponed == Writer::Command::None) return;
  const bool unload = writer.postponed == Writer::Command::Unload;
  writer.postponed = Writer::Command::None;
  robotError(w, unload ? CycleAlarm::UnloadFailed : CycleAlarm::RejectFailed,
             "The tray of " + writer.drive + " did not open: the disc cannot leave");
}

void DriveCycle::toolStarted(int w) {
  if (w >= 0 && w < static_cast<int>(writers_.size())) writers_[std::size_t(w)].toolBusy = true;
}

void DriveCycle::toolFinished(int w) {
  if (w >= 0 && w < static_cast<int>(writers_.size())) writers_[std::size_t(w)].toolBusy = false;
}

void DriveCycle::toolFailed(int w, const std::string& why) {
  if (w < 0 || w >= static_cast<int>(writers_.size())) return;
  writers_[std::size_t(w)].toolBusy = false;
  ports_.memo(why);
  ports_.diagnostic(why);
  program_.toolFailed(w);
}

void DriveCycle::watchdogTick(Clock::time_point now) {
  program_.watchdogTick();
  for (std::size_t i = 0; i < writers_.size(); ++i) {
    Writer& writer = writers_[i];
    if (writer.awaitingAnswer && now - writer.commandSent >= answerLimit)
      settleLostAnswer(static_cast<int>(i));
  }
  // A printer cannot say where its disc is: a lost answer stops the robot's
  // work with the error box, as a failed command does.
  for (auto move = printerMoves_.begin(); move != printerMoves_.end();) {
    if (now - move->sent < answerLimit) {
      ++move;
      continue;
    }
    const PrinterMove lost = *move;
    move = printerMoves_.erase(move);
    ports_.memo("No answer from the robots manager for " + lost.printer);
    robotError(lost.fromWriter,
               lost.verb == "load"     ? CycleAlarm::LoadFailed
               : lost.verb == "unload" ? CycleAlarm::UnloadFailed
                                       : CycleAlarm::RejectFailed,
               "No answer to the " + lost.verb + " of " + lost.printer);
  }
}

// A robots-manager answer that never came: the drive tells where the disc
// is. A load whose disc is in the drive went through, an unload or reject
// whose drive is empty went through; anything else stops the robot's work
// with the error box, as a failed command does.
void DriveCycle::settleLostAnswer(int w) {
  Writer& writer = writers_[std::size_t(w)];
  writer.awaitingAnswer = false;
  writer.owedAnswers.push_back(writer.lastCommand);
  const std::optional<bool> disc = ports_.discInDrive(writer.letter());
  ports_.memo("No answer from the robots manager for " + writer.drive);
  using Command = Writer::Command;
  switch (writer.lastCommand) {
    case Command::Load:
      if (disc == true) return loaded(w);
      --discsLoaded_;
      return robotError(w, CycleAlarm::LoadFailed,
                        "No answer to the load of " + writer.drive + "; no disc in the drive");
    case Command::Unload:
      if (disc == false) return unloadAnswered(w, true);
      return robotError(w, CycleAlarm::UnloadFailed,
                        "No answer to the unload of " + writer.drive + "; the disc is still there");
    case Command::Reject:
      if (disc == false) return rejectAnswered(w, true);
      return robotError(w, CycleAlarm::RejectFailed,
                        "No answer to the reject of " + writer.drive + "; the disc is still there");
    case Command::None:
      break;
  }
}

}  // namespace drivecycle
