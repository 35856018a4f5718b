// A printer's cycle (see printer_cycle.h): the move into the printer, the
// print and its end, the unload or reject, the limits of every wait, and the
// disc an earlier run left in it.
#include "queue/engine/printer_cycle.h"

#include <algorithm>

#include "frame/device_tables.h"
#include "frame/tray_watch.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "queue/engine/cycle_host.h"
#include "queue/engine/job_labels.h"
#include "queue/engine/writer_cycle.h"

namespace kestrin {

namespace {

std::string lastLine(const std::string& text) {
  const auto end = text.find_last_not_of('\n');
  if (end == std::string::npos) return {};
  const auto start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1) + 1);
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

void PrinterCycle::attach(CycleHost& host, int index, bool inWriter) {
  host_ = &host;
  index_ = index;
  inWriter_ = inWriter;
  step_ = printstep::PrinterStep(*this, *this, {}, false, index);
}

printstep::PrinterStep& PrinterCycle::step() {
  step_.setPrinter(name(), driveLetter() != 0);
  const auto answer = std::max<std::chrono::milliseconds>(
      plat::scaled(kAnswerLimitSeconds * 1000LL), host_->shortestWait());
  printstep::StepLimits limits;
  limits.answer = answer;
  limits.tray = answer;
  limits.print = std::max(host_->printTimeLimit(), host_->shortestWait());
  step_.setLimits(limits);
  return step_;
}

bool PrinterCycle::robotCommand(const std::string& verb, const std::string& target,
                                const std::string& source) {
  if (source.empty()) return host_->robotCommand(verb, target);
  return host_->robotCommand(verb, target, {"--source", source});
}

int PrinterCycle::print(const std::string& printer, const std::filesystem::path& bitmap,
                        int quality) {
  return host_->ports().printLabel(printer, bitmap, quality);
}

void PrinterCycle::cancelPrint(int session) { host_->ports().cancelLabelPrint(session); }

PrinterCycle::Clock::time_point PrinterCycle::now() const {
  return tickTime_ ? *tickTime_ : Clock::now();
}

PrinterState PrinterCycle::state() const {
  using printstep::Phase;
  switch (step_.phase()) {
    case Phase::Empty:
      return kPrinterIdle;
    case Phase::Loading:
      return kPrinterLoadSent;
    case Phase::AwaitingDisc:
    case Phase::Loaded:
      return kPrinterLoaded;
    case Phase::Printing:
      return kPrinterPrinting;
    case Phase::Unloading:
      return kPrinterUnloadSent;
    case Phase::Rejecting:
      return kPrinterRejectSent;
    case Phase::Held:
      return step_.heldMove() == printstep::Move::Unload ? kPrinterUnloadWaits
                                                         : kPrinterRejectWaits;
  }
  return kPrinterIdle;
}

const frame::PrinterSlot& PrinterCycle::slot() const { return host_->printerSlot(index_); }

WriterCycle& PrinterCycle::hostWriter() const { return host_->writerCycle(index_); }

bool PrinterCycle::online() const {
  if (inWriter_) return hostWriter().online();
  return slot().bUsed && slot().szRegistryPath[0] != 0;
}
std::string PrinterCycle::name() const {
  return inWriter_ ? hostWriter().drive() : std::string(slot().szPrinterName);
}
std::string PrinterCycle::robotId() const {
  return inWriter_ ? std::string(hostWriter().slot().szAutoloaderKey)
                   : std::string(slot().szAutoloaderKey);
}

char PrinterCycle::driveLetter() const {
  if (inWriter_) return 0;  // the disc is in the drive already
  const std::string n = name();
  if (n.size() == 2 && n[1] == ':' && std::isalpha(static_cast<unsigned char>(n[0])))
    return plat::upperAscii(n[0]);
  return 0;
}

bool PrinterCycle::answers(const std::string& device, const std::string& info) const {
  if (inWriter_) return false;  // the writer takes its own answers
  const std::string n = name();
  if (n.empty() || device.empty()) return false;
  if (device == n) return true;
  return device.size() >= 31 && info.size() >= 3 && lastLine(info) == n;
}

Job* PrinterCycle::job() const {
  if (jobSerial_ == 0) return nullptr;
  Job* job = host_->queues().findJobBySerial(jobSerial_);
  if (!job || !job->robot || job->robot->isHistory()) return nullptr;
  return job;
}

bool PrinterCycle::worksFor(const Job& job) const {
  return jobSerial_ != 0 && jobSerial_ == job.serial;
}

void PrinterCycle::bind(const Job& job) { jobSerial_ = job.serial; }

bool PrinterCycle::discUnderWay() const {
  // A writer that prints its disc counts it as its own.
  const PrinterState state = this->state();
  return !inWriter_ && !countedDone_ &&
         (state == kPrinterLoadSent || state == kPrinterLoaded || state == kPrinterPrinting);
}

bool PrinterCycle::awaitsAnswer() const { return step_.awaitsAnswer(); }

bool PrinterCycle::discWaitsToLeave() const { return step_.phase() == printstep::Phase::Held; }

void PrinterCycle::journal(const UnloadEntry& entry) {
  if (inWriter_) return;  // the writer's own entry speaks for its disc
  UnloadJournal::add(host_->journalOf(robotId()), entry);
}

void PrinterCycle::journalDiscIn() { journal({name(), 0, stateFile_, UnloadEntry::kToPrint}); }

void PrinterCycle::forgetJournal() {
  if (!inWriter_) UnloadJournal::remove(host_->journalOf(robotId()), name());
}

// ---------------------------------------------------------------- into the printer

bool PrinterCycle::load(Job& job, WriterCycle& writer) {
  EnginePorts& ports = host_->ports();
  if (inWriter_) {
    // The writer prints its own disc: nothing moves.
    bind(job);
    sourceWriter_ = index_;
    countedDone_ = false;
    step().holdDisc();
    printWhenReady();
    return true;
  }
  const std::string drive = writer.drive();
  if (!step().load(drive)) {
    writer.commandFailed(job, plat::format("[%s] Failed to load disc to [%s]",
                                           ports.caption().c_str(), name().c_str()));
    return false;
  }
  bind(job);
  sourceWriter_ = writer.letter() - 'A';
  countedDone_ = false;
  foreignDisc_ = false;
  writer.setState(kWriterPrinterLoadSent);
  // From here the disc may be in the printer at any moment: a run that ends
  // now asks the writer's drive at its next start whether it still is.
  stateFile_ = job.stateFile.filename().string();
  journal({name(), 0, stateFile_, UnloadEntry::kToPrint, drive});
  const std::string line =
      plat::format("Loading disc # %d to %s", job.rec.nDoneDiscs + 1, name().c_str());
  ports.userLog(line);
  ports.diagLog(line);
  return true;
}

void PrinterCycle::loadAnswered(const PeerRecord& answer) {
  if (step_.phase() != printstep::Phase::Loading) return;
  WriterCycle* writer = sourceWriter_ >= 0 ? &host_->writerCycle(sourceWriter_) : nullptr;
  const bool writerWaits = writer && writer->state() == kWriterPrinterLoadSent;
  const std::string info = firstLine(answer.info);
  Job* job = this->job();
  if (answer.result == "OK") {
    host_->ports().userLog(
        plat::format("[%s] Disc loaded in %s", answer.sender.c_str(), name().c_str()));
    host_->ports().diagLog(
        plat::format("[%s] Disc loaded in printer [%s]", answer.sender.c_str(), name().c_str()));
    journalDiscIn();
    if (writerWaits) {
      writer->setState(kWriterIdle);
      UnloadJournal::remove(host_->journalOf(robotId()), writer->drive());
    }
    loaded(job);
    if (job) host_->LoadNextDisc(*job);  // the freed writer may take the next disc
    return;
  }
  if (info == "No disc" && writerWaits) {
    // The writer held no disc (an earlier run's disc that had gone): the
    // writer is free, and nothing was counted for it.
    forgetJournal();
    step_.loadAnswered(false);
    writer->setState(kWriterIdle);
    UnloadJournal::remove(host_->journalOf(robotId()), writer->drive());
    if (RobotQueue* robot = host_->queues().robot(robotId()); robot && robot->nDiscsInRobot > 0)
      --robot->nDiscsInRobot;
    host_->ports().userLog(plat::format("[%s] No disc in %s to move to %s",
                                        host_->ports().caption().c_str(), writer->drive().c_str(),
                                        name().c_str()));
    if (job) host_->LoadNextDisc(*job);
    return;
  }
  forgetJournal();
  step_.loadAnswered(false);
  if (writerWaits) writer->setState(kWriterToPrinter);
  if (info == "Has disc") {
    // A disc no job put there lies in the printer: it goes to the reject
    // place (not counted), and the waiting disc follows it in.
    const std::string line = plat::format("Reject [%s] when there is a disc in it", name().c_str());
    host_->ports().diagLog(line);
    host_->ports().userLog(line);
    foreignDisc_ = true;
    return reject(line);
  }
  if (info == "Occupied") {
    host_->robotTakenAway(robotId());
    return;
  }
  const std::string line = plat::format("[%s] Failed to load disc to [%s]",
                                        host_->ports().caption().c_str(), name().c_str());
  if (job && writerWaits) return writer->commandFailed(*job, line);
  host_->ports().userLog(line);
}

void PrinterCycle::loaded(Job* job) {
  if (!job) {
    step().holdDisc();
    return dropUnprinted("its job is gone");
  }
  // A printer seen as a drive prints once its drive reports the disc (or
  // after the detection time-out); a named one at once (discIn).
  if (const char letter = driveLetter()) host_->ports().setDriveWatchOff(letter, false);
  step().loadAnswered(true);
  if (!step_.awaitingDisc()) return;
  host_->ports().diagLog(plat::format("Set [%s] Timeout Counting flag on", name().c_str()));
  host_->armDetectTimer();
}

void PrinterCycle::discReady() {
  if (step_.awaitingDisc()) step().discReported();
}

void PrinterCycle::discIn(printstep::PrinterStep&, printstep::DiscIn why) {
  if (why == printstep::DiscIn::Reported) {
    host_->ports().diagLog(plat::format("[%s] Print the disc in %s",
                                        host_->ports().caption().c_str(), name().c_str()));
  } else if (why == printstep::DiscIn::DetectionTimedOut) {
    // Not reported: the disc is there (the robot said so), and is printed.
    host_->ports().setDriveWatchOff(driveLetter(), true);
  }
  printWhenReady();
}

bool PrinterCycle::detectTick() {
  if (!step_.awaitingDisc()) return false;
  host_->ports().diagLog(plat::format("Checking printer time out [%s]", name().c_str()));
  return step().detectTick();
}

// ---------------------------------------------------------------- the print

void PrinterCycle::printWhenReady() {
  if (step_.phase() != printstep::Phase::Loaded || step_.printed()) return;
  Job* job = this->job();
  if (!job) return dropUnprinted("its job is gone");
  if (!host_->labels().ready(*job)) return;  // printed once its label is rendered
  print(*job);
}

void PrinterCycle::print(Job& job) {
  EnginePorts& ports = host_->ports();
  const std::filesystem::path bitmap = host_->labels().bitmap(job);
  ports.diagLog(plat::format("Start Printing %s for %s", job.rec.szLabelFile, job.rec.szJobTitle));
  if (!step().print(bitmap, 0)) return;  // refused: printEnded said so
  const int result = step_.session();
  session_ = result;
  labelTaken_ = true;
  host_->labels().taken(job);
  if (RobotQueue* robot = host_->robotOf(job)) robot->nRobotPrintSession = result;
  ports.printProgress(robotId(), result, 0);
}

void PrinterCycle::printRefused(Job& job, int result) {
  const std::string caption = host_->ports().caption();
  std::string line;
  if (result == -3)
    line = plat::format("[%s] Printer [%s] not supported", caption.c_str(), name().c_str());
  else if (result == -2)
    line = plat::format("[%s] File error [%s]", caption.c_str(), job.rec.szLabelFile);
  else
    line = plat::format("[%s] Device error [%s]", caption.c_str(), name().c_str());
  printFailed(line);
}

void PrinterCycle::printMessage(int message, int value) {
  step_.printMessage(step_.session(), message, value);
}

void PrinterCycle::printProgress(printstep::PrinterStep& step, int percent) {
  host_->ports().printProgress(robotId(), step.session(), percent);
}

void PrinterCycle::printEnded(printstep::PrinterStep&, printstep::PrintEnd end, int code) {
  if (end == printstep::PrintEnd::TimedOut) return printGivenUp();
  if (end != printstep::PrintEnd::Refused) return printEnded(code);
  if (Job* job = this->job()) return printRefused(*job, code);
  printFailed(
      plat::format("[%s] Device error [%s]", host_->ports().caption().c_str(), name().c_str()));
}

void PrinterCycle::printEnded(int value) {
  EnginePorts& ports = host_->ports();
  const char* text = value == printstep::kEndCompleted ? "Printing job of session %d completed"
                     : value == printstep::kEndCanceled
                         ? "Printing job of session %d canceled."
                         : "Printing job of session %d LAUNCH_PRINTING_DIALOG_FAIL";
  ports.userLog(plat::format(text, session_));
  Job* job = this->job();
  if (value != printstep::kEndCompleted || !job) {
    return printFailed(
        plat::format("[%s] Printing canceled [%s]", ports.caption().c_str(), name().c_str()));
  }
  ports.userLog(
      plat::format("[%s] Printing completed [%s]", ports.caption().c_str(), name().c_str()));
  ports.printProgress(robotId(), session_, 100);
  job->failuresInRow = 0;
  if (inWriter_) {
    // The writer's unload counts the disc (its journal first); the design
    // moves on after, so a killed run never prints a counted disc again.
    labelTaken_ = false;
    step_.clear();
    host_->UnloadDisc(name());
    host_->labels().printed(*job);
    return;
  }
  labelTaken_ = false;
  countDone(*job);
  // The label is spent: the design moves on to the next disc's label, and
  // the journal says so (a restart advances it no second time).
  host_->labels().printed(*job);
  if (job->rec.nLabelFromDesign == 1)
    journal({name(), job->rec.nDoneDiscs, job->stateFile.filename().string(), ""});
  unload();
}

void PrinterCycle::printGivenUp() {
  printFailed(plat::format(
      "[%s] The printer %s did not report the end of print session %d: the disc is rejected",
      host_->ports().caption().c_str(), name().c_str(), session_));
}

// The disc leaves by the reject place, counted as a failed disc of its job.
void PrinterCycle::printFailed(const std::string& line) {
  reject(line);
  Job* job = this->job();
  if (!job) return;
  if (labelTaken_) host_->labels().returned(*job);
  labelTaken_ = false;
  host_->printFailed(*job);
}

// The journal first, then the job's count (see UnloadJournal).
void PrinterCycle::countDone(Job& job) {
  if (countedDone_) return;
  journal({name(), job.rec.nDoneDiscs + 1, job.stateFile.filename().string(),
           job.rec.nLabelFromDesign == 1 ? UnloadEntry::kPrinted : ""});
  ++job.rec.nDoneDiscs;
  countedDone_ = true;
  host_->queues().saveJobState(job);
  host_->ports().jobChanged(job.rec.nJobId);
}

// ---------------------------------------------------------------- out of the printer

void PrinterCycle::unload() {
  if (host_->ports().startTrayWatch(frame::kUnloadPrinter, name())) {
    step().awaitTray(printstep::Move::Unload);
    return;
  }
  step().unload();
  const std::string line = plat::format("Unloading disc from %s", name().c_str());
  host_->ports().userLog(line);
  host_->ports().diagLog(line);
  const std::string printer = name();
  host_->later(100, [this, printer] {
    host_->ports().sendToListeners(
        plat::makeNotify("Autoprinte", printer, "PrinterInfo", "Complete", ""));
  });
}

void PrinterCycle::reject(const std::string& line) {
  EnginePorts& ports = host_->ports();
  if (inWriter_) {
    step_.clear();
    return hostWriter().rejectDisc(line);
  }
  if (!line.empty()) {
    ports.userLog(line);
    ports.diagLog(line);
  }
  if (ports.startTrayWatch(frame::kRejectPrinter, name())) {
    step().awaitTray(printstep::Move::Reject);
    return;
  }
  step().reject();
  const std::string sent =
      plat::format("[%s] Rejecting disc from %s", ports.caption().c_str(), name().c_str());
  ports.userLog(sent);
  ports.diagLog(sent);
}

void PrinterCycle::dropUnprinted(const std::string& why) {
  if (state() != kPrinterLoaded) return;
  reject(plat::format("[%s] The disc in %s leaves without its label: %s",
                      host_->ports().caption().c_str(), name().c_str(), why.c_str()));
}

void PrinterCycle::unloadAnswered(const PeerRecord& answer) {
  if (state() != kPrinterUnloadSent) return;
  const std::string info = firstLine(answer.info);
  // "No disc": an earlier unload of this disc (whose answer was lost) took
  // it to the output bin already.
  if (answer.result == "OK" || info == "No disc") return left(answer, true);
  if (leaveRefused(kPrinterUnloadWaits, answer)) return;
  if (info == "Output full") {
    waitToLeave(kPrinterUnloadWaits, true);
    host_->outputFull(robotId(), name());
    return;
  }
  leaveFailed(kPrinterUnloadWaits, "unload");
}

void PrinterCycle::rejectAnswered(const PeerRecord& answer) {
  if (state() != kPrinterRejectSent) return;
  if (answer.result == "OK" || firstLine(answer.info) == "No disc") return left(answer, false);
  if (leaveRefused(kPrinterRejectWaits, answer)) return;
  leaveFailed(kPrinterRejectWaits, "reject");
}

// The disc has left: the printer is free for the next disc of its job, and
// a writer that waits with a burned disc sends it in.
void PrinterCycle::left(const PeerRecord& answer, bool unloaded) {
  const std::string id = robotId();
  RobotQueue* robot = host_->queues().robot(id);
  if (robot && robot->nDiscsInRobot < 0) robot->nDiscsInRobot = 0;
  if (foreignDisc_) {
    foreignDisc_ = false;
  } else if (robot && robot->nDiscsInRobot > 0) {
    --robot->nDiscsInRobot;
  }
  forgetJournal();
  const std::string line =
      plat::format(unloaded ? "[%s] Disc unloaded from %s" : "[%s] Disc rejected from %s",
                   answer.sender.c_str(), name().c_str());
  host_->ports().userLog(line);
  host_->ports().diagLog(line);
  countedDone_ = false;
  step_.clear();
  if (unloaded) host_->outputHasRoom(id);
  if (Job* job = this->job()) host_->ports().jobChanged(job->rec.nJobId);
  host_->dispatchLabelled(id);
  host_->settleRobot(id);
}

bool PrinterCycle::leaveRefused(PrinterState waits, const PeerRecord& answer) {
  if (firstLine(answer.info) != "Occupied") return false;
  waitToLeave(waits, true);
  host_->robotTakenAway(robotId());
  return true;
}

void PrinterCycle::leaveFailed(PrinterState waits, const char* what) {
  waitToLeave(waits, false);
  const std::string line = plat::format("[%s] Failed to %s disc from [%s]",
                                        host_->ports().caption().c_str(), what, name().c_str());
  host_->ports().userLog(line);
  host_->ports().diagLog(line);
  if (Job* job = this->job()) host_->holdJob(*job);
}

// The disc stays in the printer until its move goes again (`waits` names
// the move the step holds).
void PrinterCycle::waitToLeave(PrinterState waits, bool byItself) {
  (void)waits;
  step_.hold();
  leavesByItself_ = byItself;
}

void PrinterCycle::trayOpened() {
  if (state() == kPrinterUnloadSent)
    unload();
  else if (state() == kPrinterRejectSent)
    reject({});
}

void PrinterCycle::sendOutAgain() {
  if (state() == kPrinterUnloadWaits) {
    unload();
  } else if (state() == kPrinterRejectWaits) {
    reject({});
  }
}

// Where is the disc? A move into the printer is settled by asking the
// writer's drive (its tray, open for the move, closed first, off the main
// thread); an unload or reject goes again (an unload that finds no disc
// says so).
void PrinterCycle::answerLost() {
  switch (state()) {
    case kPrinterLoadSent: {
      EnginePorts& ports = host_->ports();
      const char letter = host_->writerCycle(std::max(sourceWriter_, 0)).letter();
      const std::uint64_t move = ++moveAsked_;
      host_->inBackground(
          [&ports, letter] {
            const std::optional<bool> present = ports.discInClosedDrive(letter);
            return present ? int(*present) : -1;
          },
          [this, move](int inWriter) {
            if (move != moveAsked_ || state() != kPrinterLoadSent) return;  // settled meanwhile
            moveSettled(inWriter < 0 ? std::nullopt : std::optional<bool>(inWriter == 1));
          });
      return;
    }
    case kPrinterUnloadSent:
      return waitToLeave(kPrinterUnloadWaits, true);
    case kPrinterRejectSent:
      return waitToLeave(kPrinterRejectWaits, true);
    default:
      return;
  }
}

void PrinterCycle::moveSettled(std::optional<bool> inWriter) {
  WriterCycle& writer = host_->writerCycle(std::max(sourceWriter_, 0));
  const bool writerWaits = writer.state() == kWriterPrinterLoadSent;
  if (inWriter == false) {
    journalDiscIn();
    if (writerWaits) {
      writer.setState(kWriterIdle);
      UnloadJournal::remove(host_->journalOf(robotId()), writer.drive());
    }
    Job* job = this->job();
    loaded(job);
    return;
  }
  forgetJournal();
  step_.clear();
  if (writerWaits) writer.setState(kWriterToPrinter);
  if (!inWriter.has_value()) {
    if (Job* job = this->job())
      writer.commandFailed(*job, plat::format("[%s] No answer for the move of the disc in %s to %s",
                                              host_->ports().caption().c_str(),
                                              writer.drive().c_str(), name().c_str()));
    return;
  }
  // Still in the writer: it goes into the printer again now when the robot
  // is still ours, else once it is taken again.
  if (const RobotQueue* robot = host_->queues().robot(robotId());
      robot && host_->robotTaken(*robot))
    host_->dispatchLabelled(robotId());
}

void PrinterCycle::watchdogTick(Clock::time_point now) {
  tickTime_ = now;
  step().tick();
  tickTime_.reset();
}

void PrinterCycle::answerLost(printstep::PrinterStep&, printstep::Move) {
  const std::string line = plat::format("[%s] No answer from the robots manager for [%s]",
                                        host_->ports().caption().c_str(), name().c_str());
  host_->ports().userLog(line);
  host_->ports().diagLog(line);
  answerLost();
}

// ---------------------------------------------------------------- an earlier run's disc

void PrinterCycle::clearLeftover(const UnloadEntry& entry) {
  EnginePorts& ports = host_->ports();
  Job* job = host_->jobOfStateFile(robotId(), entry.stateFile);
  if (job) bind(*job);
  if (RobotQueue* robot = host_->queues().robot(robotId())) ++robot->nDiscsInRobot;
  step().holdDisc();
  if (entry.mark == UnloadEntry::kToPrint) {
    if (!job) {
      countedDone_ = false;
      return dropUnprinted("it is a disc of an earlier run whose job is gone");
    }
    // A burned disc the earlier run did not print: printed now, with the
    // label its run would have given it.
    ports.userLog(plat::format("[%s] Burned disc of an earlier run in %s: it is printed now",
                               ports.caption().c_str(), name().c_str()));
    countedDone_ = false;
    return;  // printed once its job's label is ready (dispatchLabelled)
  }
  // A printed copy: counted (brought up to the journal), then unloaded.
  if (job) {
    host_->countUpTo(*job, entry.doneWith);
    if (entry.mark == UnloadEntry::kPrinted) host_->labels().takeAdvancedDesign(*job);
  }
  ports.diagLog(plat::format("Finished disc of an earlier run in [%s]", name().c_str()));
  countedDone_ = true;
  journal({name(), entry.doneWith, entry.stateFile, ""});
  unload();
}

}  // namespace kestrin
