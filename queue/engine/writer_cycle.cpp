// A writer's disc cycle: its job, its state, the load, the reported disc, the
// detection time-out, the watchdog, and the discs an earlier run left in it.
#include "queue/engine/writer_cycle.h"

#include <algorithm>

#include "frame/device_tables.h"
#include "platform/core/process.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "queue/engine/job_engine.h"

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

void WriterCycle::attach(JobEngine& engine, int index) {
  engine_ = &engine;
  index_ = index;
}

const frame::WriterSlot& WriterCycle::slot() const {
  return engine_->writerSlots_[std::size_t(index_)];
}

bool WriterCycle::online() const { return slot().szRegistryPath[0] != 0; }

std::string WriterCycle::drive() const {
  const char* name = slot().szDrive;
  if (name[0] != 0 && name[1] == ':') return std::string(name, 2);
  return std::string(1, letter()) + ":";
}

Job* WriterCycle::job() const {
  if (jobSerial_ == 0) return nullptr;
  Job* job = engine_->queues_.findJobBySerial(jobSerial_);
  if (!job || !job->robot || job->robot->isHistory()) return nullptr;
  return job;
}

bool WriterCycle::worksFor(const Job& job) const { return jobSerial_ == job.serial; }

void WriterCycle::bind(const Job& job) {
  jobSerial_ = job.serial;
  workerBusy_ = false;
}

void WriterCycle::unbind() {
  jobSerial_ = 0;
  workerBusy_ = false;
}

void WriterCycle::setState(WriterState state) {
  state_ = state;
  if (state == kWriterLoadSent || state == kWriterUnloadSent || state == kWriterRejectSent)
    commandSent_ = Clock::now();
}

bool WriterCycle::discUnderWay() const { return state_ == kWriterLoadSent || holdsDisc(); }

bool WriterCycle::holdsDisc() const {
  return state_ == kWriterLoaded || state_ == kWriterDiscSeen || state_ == kWriterWorking ||
         state_ == kWriterToPrinter;
}

bool WriterCycle::load(Job& job, int n) {
  EnginePorts& ports = engine_->ports_;
  const std::string drive = this->drive();
  if (!engine_->robotCommand("load", drive, {"--timeout", std::to_string(job.rec.nTimeout)})) {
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
  EnginePorts& ports = engine_->ports_;
  Job* job = this->job();
  RobotQueue* robot = job ? engine_->robotOf(*job) : nullptr;
  const std::string drive = this->drive();
  if (!job || !robot || !robot->bJobProcessing) {
    ports.diagLog(plat::format("[%s] Do nothing to %s because JobProcessing is off",
                               ports.caption().c_str(), drive.c_str()));
    orphan();
    return;
  }
  if (JobEngine::dropsUnburnedDiscs(*job)) return leaveUnburned(*job);
  setState(kWriterDiscSeen);
  ports.userLog(plat::format("[%s] Get disc info for %s", ports.caption().c_str(), drive.c_str()));
  const std::uint64_t serial = job->serial;
  workerSeconds_ = 0;
  workerBusy_ = true;  // the watchdog covers the pause and the tool
  engine_->later(1000, [this, serial] {
    if (jobSerial_ == serial && state_ == kWriterDiscSeen) startDiscCheck();
  });
}

bool WriterCycle::detectTick(bool watchOff) {
  if (!awaitingDisc_ || watchOff) return false;
  EnginePorts& ports = engine_->ports_;
  const std::string drive = this->drive();
  ++detectCount_;
  ports.diagLog(plat::format("Checking writer time out [%s] (%d)", drive.c_str(), detectCount_));
  if (detectCount_ < 6) return true;
  ports.userLog(
      plat::format("[%s] %s failed to detect disc", ports.caption().c_str(), drive.c_str()));
  awaitingDisc_ = false;
  ports.setDriveWatchOff(letter(), true);
  engine_->RejectDisc(drive);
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
    const int limit = large ? JobEngine::kWorkerLimitLarge : JobEngine::kWorkerLimit;
    if (workerSeconds_ >= limit && now - workerSince_ >= engine_->minimumWait) {
      workerBusy_ = false;
      if (job) {
        const std::string robotId = job->robotId;
        engine_->abortJob(*job, plat::format("no answer from the tool on %s", drive().c_str()));
        engine_->ResumePendingJobs(robotId);
        job = this->job();
      }
    }
  }
  const bool awaitsAnswer =
      state_ == kWriterLoadSent || state_ == kWriterUnloadSent || state_ == kWriterRejectSent;
  const auto answerLimit = std::max<std::chrono::milliseconds>(
      plat::scaled(JobEngine::kAnswerLimit * 1000LL), engine_->minimumWait);
  if (!awaitsAnswer || now - commandSent_ < answerLimit) return;
  EnginePorts& ports = engine_->ports_;
  const std::string line = plat::format("[%s] No answer from the robots manager for [%s]",
                                        ports.caption().c_str(), drive().c_str());
  if (!job) {
    ports.userLog(line);
    setState(kWriterIdle);
    return;
  }
  if (state_ == kWriterUnloadSent) unloadNotDone(*job, false);
  commandFailed(*job, line);
}

// A writer whose job is gone: a disc it holds leaves the robot by the reject
// place (it is no copy of any job); a writer without a disc is idle again.
void WriterCycle::orphan() {
  workerBusy_ = false;
  awaitingDisc_ = false;
  if (holdsDisc())
    engine_->RejectDisc(drive());
  else if (state_ != kWriterLoadSent && state_ != kWriterUnloadSent && state_ != kWriterRejectSent)
    setState(kWriterIdle);  // a command on its way is settled by its answer
}

// A load, unload or reject that failed: the job waits as Pending for the
// user, the robot is released when it holds no disc, the writer is idle.
void WriterCycle::commandFailed(Job& job, const std::string& line) {
  EnginePorts& ports = engine_->ports_;
  ports.userLog(line);
  ports.diagLog(line);
  engine_->setStatus(job, JobStatus::Pending);
  engine_->queues_.saveJobState(job);
  RobotQueue* robot = engine_->robotOf(job);
  setState(kWriterIdle);
  awaitingDisc_ = false;
  workerBusy_ = false;
  if (robot) {
    if (robot->nDiscsInRobot < 1 && engine_->robotTaken(*robot))
      engine_->ReserveAutoloader(robot->szAutoloaderKey, false);
    robot->bJobProcessing = true;
  }
}

void WriterCycle::countDone() {
  Job* job = this->job();
  if (!job || countedDone_) return;
  // The journal first: whenever the program ends from here on, its next run
  // knows this disc is a finished copy and whether it was counted.
  UnloadJournal::add(engine_->journalOf(job->robotId),
                     {drive(), job->rec.nDoneDiscs + 1, job->stateFile.filename()});
  ++job->rec.nDoneDiscs;
  countedDone_ = true;
  engine_->queues_.saveJobState(*job);
  engine_->ports_.jobChanged(job->rec.nJobId);
}

// A disc of the unload journal is a finished copy: it goes to the output
// bin, and its job's count is brought up to it when the earlier run ended
// before saving it. Any other disc (a load, check or burn of the earlier run)
// goes to the reject place; it is no copy of any job.
void WriterCycle::clearLeftover(const UnloadEntry* finishedCopy) {
  EnginePorts& ports = engine_->ports_;
  const std::string drive = this->drive();
  if (!finishedCopy) {
    if (!ports.discInDrive(drive[0])) return;
    ports.diagLog(plat::format("Disc of an earlier run in [%s]", drive.c_str()));
    foreignDisc_ = true;  // never counted as a disc of this run
    engine_->RejectDisc(drive);
    return;
  }
  if (RobotQueue* robot = engine_->queues_.robot(slot().szAutoloaderKey)) {
    for (auto& job : robot->JobList) {
      if (job->stateFile.filename() != finishedCopy->stateFile ||
          job->rec.nDoneDiscs >= finishedCopy->doneWith)
        continue;
      job->rec.nDoneDiscs = finishedCopy->doneWith;
      engine_->queues_.saveJobState(*job);
      ports.jobChanged(job->rec.nJobId);
    }
  }
  ports.diagLog(plat::format("Finished disc of an earlier run in [%s]", drive.c_str()));
  journalUnload_ = true;
  setState(kWriterUnloadSent);
  engine_->robotCommand("unload", drive);
  ports.userLog(plat::format("Unloading disc from [%s]", drive.c_str()));
}

}  // namespace kestrin
