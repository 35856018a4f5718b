// A writer's disc cycle: its job, its state, the load, the reported disc, the
// detection time-out, the watchdog, the discs that wait to leave, and the
// discs an earlier run left in it.
#include "queue/engine/writer_cycle.h"

#include <algorithm>

#include "frame/device_tables.h"
#include "frame/tray_watch.h"
#include "platform/core/process.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "queue/engine/cycle_host.h"
#include "suite/burn_result.h"

namespace kestrin {

PeerRecord::PeerRecord(const plat::NotifyMessage& record)
    : sender(plat::senderText(record)),
      device(plat::deviceText(record)),
      action(plat::actionText(record)),
      result(plat::resultText(record)),
      info(plat::infoText(record)) {}

std::string PeerRecord::line() const {
  return plat::format("[%s] %s %s %s", sender.c_str(), device.c_str(), action.c_str(),
                      result.c_str());
}

void WriterCycle::attach(CycleHost& host, int index) {
  host_ = &host;
  index_ = index;
}

const frame::WriterSlot& WriterCycle::slot() const { return host_->writerSlot(index_); }

// Present in the last scan of the robots: a writer that was removed, or whose
// robot went offline, takes no further load.
bool WriterCycle::online() const { return slot().bPresent && slot().szRegistryPath[0] != 0; }

std::string WriterCycle::drive() const {
  const char* name = slot().szDrive;
  if (name[0] != 0 && name[1] == ':') return std::string(name, 2);
  return std::string(1, letter()) + ":";
}

Job* WriterCycle::job() const {
  if (jobSerial_ == 0) return nullptr;
  Job* job = host_->queues().findJobBySerial(jobSerial_);
  if (!job || !job->robot || job->robot->isHistory()) return nullptr;
  return job;
}

bool WriterCycle::worksFor(const Job& job) const { return jobSerial_ == job.serial; }

void WriterCycle::bind(const Job& job) {
  if (jobSerial_ != job.serial) failuresInRow_ = 0;
  jobSerial_ = job.serial;
  workerBusy_ = false;
}

void WriterCycle::unbind() {
  jobSerial_ = 0;
  workerBusy_ = false;
  failuresInRow_ = 0;
}

void WriterCycle::setState(WriterState state) {
  // A load that ends with the writer empty (refused, failed, or its answer
  // lost with the drive empty) put no disc there: the journal's entry for
  // it goes, or it would outlive the load.
  if (state_ == kWriterLoadSent && state == kWriterIdle)
    UnloadJournal::remove(host_->journalOf(slot().szAutoloaderKey), drive());
  state_ = state;
  if (state == kWriterIdle || state == kWriterLoadSent) {  // no disc, or a new one
    burnedGood_ = false;
    resending_ = false;
    noDiscAnswers_ = 0;
  }
  if (awaitsAnswer()) commandSent_ = Clock::now();
}

bool WriterCycle::discUnderWay() const {
  return state_ == kWriterLoadSent || state_ == kWriterLoaded || state_ == kWriterDiscSeen ||
         state_ == kWriterWorking || state_ == kWriterToPrinter || state_ == kWriterPrinterLoadSent;
}

bool WriterCycle::holdsDisc() const {
  return state_ == kWriterLoaded || state_ == kWriterDiscSeen || state_ == kWriterWorking ||
         state_ == kWriterToPrinter || discWaitsToLeave();
}

bool WriterCycle::awaitsAnswer() const {
  return state_ == kWriterLoadSent || state_ == kWriterUnloadSent || state_ == kWriterRejectSent ||
         state_ == kWriterPrinterLoadSent;
}

bool WriterCycle::discWaitsToLeave() const {
  return state_ == kWriterUnloadWaits || state_ == kWriterRejectWaits;
}

int WriterCycle::trayCommand() const {
  switch (state_) {
    case kWriterUnloadSent:
      return frame::kUnloadWriter;
    case kWriterRejectSent:
      return frame::kRejectWriter;
    case kWriterToPrinter:
      return frame::kMoveToPrinter;
    default:
      return frame::kNoDriveCommand;
  }
}

bool WriterCycle::load(Job& job, int n) {
  EnginePorts& ports = host_->ports();
  const std::string drive = this->drive();
  // A burn result left for this writer speaks of a disc that has left it
  // (a run that ended between a burn's end and its result's removal): it
  // goes before the next disc comes, so no next start takes it for this one.
  const auto journal = host_->journalOf(job.robotId);
  std::error_code ec;
  for (const auto& stale : suite::burnResultFilesOf(journal, drive))
    std::filesystem::remove(stale, ec);
  // The journal first: a run that ends from here on knows at its next start
  // which job the disc in the writer was loaded for.
  UnloadJournal::add(journal, {drive, 0, job.stateFile.filename().string(), UnloadEntry::kLoaded});
  if (!host_->robotCommand("load", drive, {"--timeout", std::to_string(job.rec.nTimeout)})) {
    UnloadJournal::remove(journal, drive);
    commandFailed(job, plat::format("[%s] Failed to load disc to [%s]", ports.caption().c_str(),
                                    drive.c_str()));
    return false;
  }
  setState(kWriterLoadSent);
  foreignDisc_ = false;
  countedDone_ = false;
  const std::string line = plat::format("Loading disc # %d to %s", n, drive.c_str());
  ports.userLog(line);
  ports.diagLog(line);
  return true;
}

void WriterCycle::awaitDisc() {
  detectCount_ = 0;
  awaitingDisc_ = true;
}

// Only a disc this engine loaded (or erased) is checked; any other arrival
// (a disc taken out, a drive of no job) changes nothing.
void WriterCycle::discReady() {
  if (state_ != kWriterLoaded && state_ != kWriterDiscSeen) return;
  awaitingDisc_ = false;
  EnginePorts& ports = host_->ports();
  Job* job = this->job();
  RobotQueue* robot = job ? host_->robotOf(*job) : nullptr;
  const std::string drive = this->drive();
  if (!job || !robot || !robot->bJobProcessing) {
    ports.diagLog(plat::format("[%s] Do nothing to %s because JobProcessing is off",
                               ports.caption().c_str(), drive.c_str()));
    orphan();
    return;
  }
  if (dropsUnburnedDiscs(*job)) return leaveUnburned(*job);
  setState(kWriterDiscSeen);
  ports.userLog(plat::format("[%s] Get disc info for %s", ports.caption().c_str(), drive.c_str()));
  const std::uint64_t serial = job->serial;
  workerSeconds_ = 0;
  workerBusy_ = true;  // the watchdog covers the pause and the tool
  host_->later(settle(host_->discCheckDelay()), [this, serial] {
    if (jobSerial_ == serial && state_ == kWriterDiscSeen) startDiscCheck();
  });
}

std::chrono::milliseconds WriterCycle::settle(std::chrono::milliseconds pause) const {
  return host_->ports().driveReadyAtOnce(letter()) ? std::chrono::milliseconds(0) : pause;
}

bool WriterCycle::detectTick(bool watchOff) {
  if (!awaitingDisc_ || watchOff) return false;
  EnginePorts& ports = host_->ports();
  const std::string drive = this->drive();
  ++detectCount_;
  ports.diagLog(plat::format("Checking writer time out [%s] (%d)", drive.c_str(), detectCount_));
  if (detectCount_ < 6) return true;
  awaitingDisc_ = false;
  ports.setDriveWatchOff(letter(), true);
  const std::string line =
      plat::format("[%s] %s failed to detect disc", ports.caption().c_str(), drive.c_str());
  if (Job* job = this->job())
    rejectFailed(*job, line);
  else
    rejectDisc(line);
  return false;
}

void WriterCycle::watchdogTick(Clock::time_point now) {
  Job* job = this->job();
  if (workerBusy_) {
    // workerSeconds_ is reset by every start and record; a reset since the
    // last check starts the clock again.
    if (workerSeconds_ == 0) workerSince_ = now;
    workerSeconds_ += 20;
    const bool large = job && (job->rec.bBD || job->rec.bDL || job->rec.bXL);
    const int limit = large ? kWorkerLimitLargeSeconds : kWorkerLimitSeconds;
    if (workerSeconds_ >= limit && now - workerSince_ >= host_->shortestWait()) {
      // Given up: the tool is stopped, so it writes nothing more on the disc
      // and does not outlive the suite.
      workerBusy_ = false;
      host_->ports().stopWorker(workerId_);
      if (job) {
        const std::string robotId = job->robotId;
        host_->abortJob(
            *job, plat::format("no answer from %s on %s", toolName(worker_), drive().c_str()));
        host_->ResumePendingJobs(robotId);
        job = this->job();
      }
      if (holdsDisc()) host_->RejectDisc(drive());
    }
  }
  const auto answerLimit = std::max<std::chrono::milliseconds>(
      plat::scaled(kAnswerLimitSeconds * 1000LL), host_->shortestWait());
  // The move into the printer is the printer's to settle.
  if (!awaitsAnswer() || state_ == kWriterPrinterLoadSent || now - commandSent_ < answerLimit)
    return;
  EnginePorts& ports = host_->ports();
  const std::string line = plat::format("[%s] No answer from the robots manager for [%s]",
                                        ports.caption().c_str(), drive().c_str());
  ports.userLog(line);
  ports.diagLog(line);
  answerLost();
}

// A writer whose job is gone: a disc it holds leaves the robot by the reject
// place (it is no copy of any job), a finished copy by the output bin; a
// writer without a disc is idle again.
void WriterCycle::orphan() {
  workerBusy_ = false;
  awaitingDisc_ = false;
  if (discWaitsToLeave()) {
    sendOutAgain();
  } else if (holdsDisc()) {
    host_->ports().userLog(plat::format("[%s] The disc in %s belongs to no job any more",
                                        host_->ports().caption().c_str(), drive().c_str()));
    host_->RejectDisc(drive());
  } else if (!awaitsAnswer()) {
    setState(kWriterIdle);  // a command on its way is settled by its answer
  }
}

// A load, unload or reject that failed: the job waits as Pending for the
// user ("Process") or for its robot to come back; the robot is released once
// nothing of it is in the robot or on its way.
void WriterCycle::commandFailed(Job& job, const std::string& line) {
  EnginePorts& ports = host_->ports();
  ports.userLog(line);
  ports.diagLog(line);
  host_->holdJob(job);
  awaitingDisc_ = false;
  workerBusy_ = false;
  if (!holdsDisc()) setState(kWriterIdle);
  host_->settleRobot(job.robotId);
}

void WriterCycle::countDone() {
  Job* job = this->job();
  if (!job || countedDone_) return;
  // The journal first: whenever the program ends from here on, its next run
  // knows this disc is a finished copy and whether it was counted.
  UnloadJournal::add(host_->journalOf(job->robotId),
                     {drive(), job->rec.nDoneDiscs + 1, job->stateFile.filename(), ""});
  ++job->rec.nDoneDiscs;
  countedDone_ = true;
  host_->queues().saveJobState(*job);
  host_->ports().jobChanged(job->rec.nJobId);
}

void WriterCycle::waitToLeave(WriterState waits, bool byItself) {
  setState(waits);
  leavesByItself_ = byItself;
}

void WriterCycle::sendOutAgain() {
  resending_ = true;
  if (state_ == kWriterUnloadWaits)
    host_->UnloadDisc(drive());
  else if (state_ == kWriterRejectWaits)
    host_->RejectDisc(drive());
}

// Where is the disc? The drive tells whether it still holds one; a drive
// that cannot tell counts as holding it, so the command goes again (and an
// unload that finds no disc says so).
void WriterCycle::answerLost() {
  if (state_ == kWriterLoadSent) {
    // Asked again only at the next answer limit, not at every tick while
    // the drive closes its tray.
    commandSent_ = Clock::now();
    return askWhetherTheDriveHoldsADisc(
        kWriterLoadSent, [this](std::optional<bool> present) { loadSettled(present); });
  }
  const std::optional<bool> present = host_->ports().discInDrive(letter());
  const bool gone = present.has_value() && !*present;
  const PeerRecord none(plat::makeNotify("Autoloader", drive(), "", "OK", ""));
  switch (state_) {
    case kWriterUnloadSent:
      if (gone) return unloaded(none);
      return waitToLeave(kWriterUnloadWaits, true);
    case kWriterRejectSent:
      if (gone) return rejected(none);
      return waitToLeave(kWriterRejectWaits, true);
    default:
      return;
  }
}

// A load whose answer was lost: the drive, its tray closed, tells whether
// the disc got there, so a disc left on an open tray is the job's disc and
// no other is loaded over it. A drive that cannot tell even then (gone, or
// its tray stuck) frees the writer, with the reason in the logs: the
// robots manager rejects a disc it finds there before its next load.
void WriterCycle::loadSettled(std::optional<bool> present) {
  if (present == true) {
    const PeerRecord none(plat::makeNotify("Autoloader", drive(), "", "OK", ""));
    if (Job* job = this->job()) return loaded(*job, none);
    setState(kWriterLoaded);
    return orphan();
  }
  if (!present) {
    EnginePorts& ports = host_->ports();
    const std::string line = plat::format(
        "[%s] No answer for the load into %s, and its drive cannot tell whether the disc is in it",
        ports.caption().c_str(), drive().c_str());
    ports.userLog(line);
    ports.diagLog(line);
  }
  setState(kWriterIdle);
  host_->settleRobot(slot().szAutoloaderKey);
}

void WriterCycle::robotTakenAway() {
  if (state_ == kWriterUnloadSent)
    waitToLeave(kWriterUnloadWaits, true);
  else if (state_ == kWriterRejectSent)
    waitToLeave(kWriterRejectWaits, true);
  else if (state_ == kWriterLoadSent)
    setState(kWriterIdle);
}

}  // namespace kestrin
