// One printer's disc step (see printer_step.h).
#include "labels/print/step/printer_step.h"

#include <algorithm>
#include <utility>

namespace printstep {

// Runs one disc as a phase machine: robot answers, drive reports and library messages count only
// in the phase that waits for them. A disc that becomes printable after a load passes through
// discInNow, and a print with an open session that ends goes through endPrint. Both enter Loaded
// before calling the program, which may then drive the step from inside the event. Print and
// answer deadlines are compared only in tick, so they pass unnoticed unless the owner keeps
// calling it.
bool printSucceeded(PrintEnd end) { return end == PrintEnd::Completed; }

// Only a letter directly followed by a colon counts: "e: X" gives 'E', while "Disc Printer" and
// "1:" give 0.
char driveLetterOf(const std::string& device) {
  if (device.size() < 2 || device[1] != ':') return 0;
  char letter = device[0];
  if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
  return letter >= 'A' && letter <= 'Z' ? letter : 0;
}

PrinterStep::PrinterStep(StepPorts& ports, StepEvents& events, std::string printer,
                         bool waitsForReport, int id)
    : ports_(&ports),
      events_(&events),
      printer_(std::move(printer)),
      waitsForReport_(waitsForReport),
      id_(id) {}

// While a tray is awaited no command has gone out, so None here makes leaveAnswered turn a stray
// answer away.
Move PrinterStep::awaitedAnswer() const {
  switch (phase_) {
    case Phase::Loading:
      return Move::Load;
    case Phase::Unloading:
      return trayWait_ ? Move::None : Move::Unload;
    case Phase::Rejecting:
      return trayWait_ ? Move::None : Move::Reject;
    default:
      return Move::None;
  }
}

// Includes the tray wait, unlike awaitedAnswer, so that tick can also report a tray that never
// opens.
bool PrinterStep::awaitsAnswer() const {
  return phase_ == Phase::Loading || phase_ == Phase::Unloading || phase_ == Phase::Rejecting;
}

void PrinterStep::enter(Phase phase) {
  phase_ = phase;
  // heldMove_ means something only in Held; each other phase wipes it.
  if (phase != Phase::Held) heldMove_ = Move::None;
}

void PrinterStep::clear() {
  // Must come first: giveUpPrint needs the Printing phase and the session number, and both are
  // reset below.
  giveUpPrint();
  enter(Phase::Empty);
  printed_ = false;
  reportedEarly_ = false;
  trayWait_ = false;
  answerReported_ = false;
  detectTicks_ = 0;
  session_ = -1;
}

// Callers run this before robotCommand, so the phase and deadline already stand while the command
// is being sent. Resetting answerReported_ gives each command its own lost report.
void PrinterStep::start(Move move) {
  const auto now = ports_->now();
  trayWait_ = false;
  answerReported_ = false;
  commandSent_ = now;
  answerDeadline_ = now + limits_.answer;
  enter(move == Move::Load     ? Phase::Loading
        : move == Move::Unload ? Phase::Unloading
                               : Phase::Rejecting);
}

// ---------------------------------------------------------------- into the printer

bool PrinterStep::load(const std::string& source) {
  if (phase_ != Phase::Empty) return false;
  clear();
  start(Move::Load);
  if (ports_->robotCommand("load", printer_, source)) return true;
  // Takes back the Loading phase that start entered; otherwise the step would wait for an answer
  // to a command never sent.
  clear();
  return false;
}

bool PrinterStep::loadAnswered(bool ok) {
  if (phase_ != Phase::Loading) return false;
  const bool reported = std::exchange(reportedEarly_, false);
  if (!ok) {
    clear();
    return true;
  }
  printed_ = false;
  if (waitsForReport_ && !reported) {
    detectTicks_ = 0;
    enter(Phase::AwaitingDisc);
    return true;
  }
  discInNow(reported ? DiscIn::Reported : DiscIn::Answered);
  return true;
}

void PrinterStep::discReported() {
  // An early report is only remembered, since the disc counts as in once the robot has answered.
  // Outside these two phases a report is dropped, so a repeated one does not raise discIn twice.
  if (phase_ == Phase::Loading && waitsForReport_) {
    reportedEarly_ = true;
  } else if (phase_ == Phase::AwaitingDisc) {
    discInNow(DiscIn::Reported);
  }
}

bool PrinterStep::detectTick() {
  if (phase_ != Phase::AwaitingDisc) return false;
  // With a limit of 5, ticks one to five return true and the sixth makes 6 <= 5 false.
  if (++detectTicks_ <= limits_.detectTicks) return true;
  discInNow(DiscIn::DetectionTimedOut);
  return false;
}

void PrinterStep::discInNow(DiscIn why) {
  detectTicks_ = 0;
  enter(Phase::Loaded);
  events_->discIn(*this, why);
}

void PrinterStep::holdDisc() {
  clear();
  enter(Phase::Loaded);
}

// ---------------------------------------------------------------- the print

bool PrinterStep::print(const std::filesystem::path& bitmap, int quality) {
  if (phase_ != Phase::Loaded || printed_) return false;
  printed_ = true;  // one print per disc, refused or not
  const int session = ports_->print(printer_, bitmap, quality);
  // Printing was never entered, so the disc is still Loaded and the program may reject it from
  // inside printEnded.
  if (session < 0) {
    events_->printEnded(*this, PrintEnd::Refused, session);
    return false;
  }
  session_ = session;
  progress_ = 0;
  printDeadline_ = ports_->now() + limits_.print;
  enter(Phase::Printing);
  return true;
}

bool PrinterStep::printMessage(int session, int message, int value) {
  // After a time-out the phase is Loaded, so the late end message stops here even though session_
  // still holds its number.
  if (phase_ != Phase::Printing || session != session_) return false;
  if (message == kMessageProgress) {
    progress_ = std::clamp(value, 0, 100);
    events_->printProgress(*this, progress_);
  } else if (message == kMessageEnd) {
    // An end value other than these three leaves the print open until tick reaches its deadline,
    // yet the message still counts as this step's.
    if (value == kEndCompleted) endPrint(PrintEnd::Completed, value);
    if (value == kEndCanceled) endPrint(PrintEnd::Canceled, value);
    if (value == kEndFailed) endPrint(PrintEnd::Failed, value);
  }
  return true;
}

void PrinterStep::giveUpPrint() {
  if (phase_ == Phase::Printing && session_ >= 0) ports_->cancelPrint(session_);
}

void PrinterStep::endPrint(PrintEnd end, int code) {
  enter(Phase::Loaded);
  events_->printEnded(*this, end, code);
}

// ---------------------------------------------------------------- out of the printer

bool PrinterStep::unload() {
  // Only an open print blocks the move; the other phases, Empty included, let it go out.
  if (phase_ == Phase::Printing) return false;
  start(Move::Unload);
  return ports_->robotCommand("unload", printer_, {});
}

bool PrinterStep::reject() {
  if (phase_ == Phase::Printing) return false;
  start(Move::Reject);
  return ports_->robotCommand("reject", printer_, {});
}

void PrinterStep::awaitTray(Move move) {
  if (phase_ == Phase::Printing || (move != Move::Unload && move != Move::Reject)) return;
  start(move);
  // Set after start, which clears the flag and applies the shorter answer limit replaced below.
  trayWait_ = true;
  answerDeadline_ = commandSent_ + limits_.tray;
}

Move PrinterStep::leaveAnswered(bool ok) {
  const Move move = awaitedAnswer();
  if (move != Move::Unload && move != Move::Reject) return Move::None;
  if (ok) {
    clear();
  } else {
    heldMove_ = move;
    enter(Phase::Held);
  }
  return move;
}

void PrinterStep::hold() {
  if (phase_ != Phase::Unloading && phase_ != Phase::Rejecting) return;
  // Read from the phase because awaitedAnswer gives None during a tray wait, which can be held
  // too.
  const Move move = phase_ == Phase::Unloading ? Move::Unload : Move::Reject;
  trayWait_ = false;
  enter(Phase::Held);
  // Set last: a disc already in Held never gets here, and the phase no longer tells which move it
  // was.
  heldMove_ = move;
}

bool PrinterStep::leaveAgain() {
  if (phase_ != Phase::Held) return false;
  return heldMove_ == Move::Unload ? unload() : reject();
}

// ---------------------------------------------------------------- limits

void PrinterStep::tick() {
  const auto now = ports_->now();
  if (phase_ == Phase::Printing && now >= printDeadline_) {
    // Cancels before endPrint leaves Printing, as giveUpPrint does nothing in another phase.
    giveUpPrint();
    endPrint(PrintEnd::TimedOut, 0);
    return;
  }
  if (!awaitsAnswer() || answerReported_ || now < answerDeadline_) return;
  // Set before the event: if the program sends a new command from inside answerLost, start clears
  // the flag, and setting it afterwards would silence that command's own lost report.
  answerReported_ = true;
  const Move move = phase_ == Phase::Loading     ? Move::Load
                    : phase_ == Phase::Unloading ? Move::Unload
                                                 : Move::Reject;
  events_->answerLost(*this, move);
}

}  // namespace printstep
