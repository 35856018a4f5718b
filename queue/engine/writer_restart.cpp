// What an earlier run of the queue manager left in a writer, settled at the
// robot's first reservation in this run: a copy the unload journal names
// goes to the output bin; a burn the earlier run did not see end is taken by
// the result its burner kept beside the job (a good disc counts as a copy,
// a labelled job's once it is printed; a burner still at work is watched to
// its end); a disc loaded for a job that
// still needs copies is checked, and burned when blank; any other disc goes
// to the reject place.
#include <algorithm>
#include <system_error>

#include "platform/core/process.h"
#include "platform/core/text.h"
#include "frame/device_tables.h"
#include "queue/engine/cycle_host.h"
#include "queue/engine/writer_cycle.h"
#include "suite/burn_result.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

void removeQuietly(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
}

}  // namespace

void WriterCycle::clearLeftover(const UnloadEntry* finishedCopy) {
  EnginePorts& ports = host_->ports();
  const std::string drive = this->drive();
  burnedGood_ = false;
  if (finishedCopy && finishedCopy->mark == UnloadEntry::kToPrint)
    return adoptBurnedDisc(*finishedCopy);
  if (finishedCopy && finishedCopy->mark == UnloadEntry::kLoaded)
    return adoptLoadedDisc(*finishedCopy);
  if (!finishedCopy) {
    if (takeOverBurn()) return;
    if (!ports.discInDrive(drive[0]).value_or(false)) return;
    return rejectEarlierDisc();
  }
  if (RobotQueue* robot = host_->queues().robot(slot().szAutoloaderKey)) {
    for (auto& job : robot->JobList) {
      if (job->stateFile.filename() != finishedCopy->stateFile ||
          job->rec.nDoneDiscs >= finishedCopy->doneWith)
        continue;
      job->rec.nDoneDiscs = finishedCopy->doneWith;
      host_->queues().saveJobState(*job);
      ports.jobChanged(job->rec.nJobId);
    }
  }
  ports.diagLog(plat::format("Finished disc of an earlier run in [%s]", drive.c_str()));
  unloadEarlierCopy();
}

// A burned disc of a labelled job that waited for the printer: it goes on
// to the printer once its job's label is ready (a drive that turns out
// empty is settled by the printer's load answer).
void WriterCycle::adoptBurnedDisc(const UnloadEntry& entry) {
  EnginePorts& ports = host_->ports();
  Job* job = host_->jobOfStateFile(slot().szAutoloaderKey, entry.stateFile);
  if (RobotQueue* robot = host_->queues().robot(slot().szAutoloaderKey)) ++robot->nDiscsInRobot;
  if (!job) {
    setState(kWriterLoaded);
    return rejectDisc(plat::format("[%s] Burned disc of an earlier run in [%s]: its job is gone",
                                   ports.caption().c_str(), drive().c_str()));
  }
  bind(*job);
  countedDone_ = false;
  burnedGood_ = true;  // the journal names it a burned disc of the job
  ports.userLog(plat::format("[%s] Burned disc of an earlier run in [%s]: it goes to the printer",
                             ports.caption().c_str(), drive().c_str()));
  setState(kWriterToPrinter);
}

void WriterCycle::rejectEarlierDisc() {
  EnginePorts& ports = host_->ports();
  const std::string line =
      plat::format("[%s] Disc of an earlier run in [%s]: it is no copy of any job and leaves",
                   ports.caption().c_str(), drive().c_str());
  ports.diagLog(line);
  ports.userLog(line);
  foreignDisc_ = true;  // never counted as a disc of this run
  host_->RejectDisc(drive());
}

// A disc loaded and never burned: its job takes it when it is the job the
// robot runs, or starts next, and still needs copies; the disc check then
// decides (earlierDiscFits).
void WriterCycle::adoptLoadedDisc(const UnloadEntry& entry) {
  if (takeOverBurn()) return;  // a burn was started on it
  EnginePorts& ports = host_->ports();
  const std::string robotId = slot().szAutoloaderKey;
  if (!ports.discInDrive(letter()).value_or(false)) {
    UnloadJournal::remove(host_->journalOf(robotId), drive());
    return;
  }
  Job* job = host_->jobOfStateFile(robotId, entry.stateFile);
  RobotQueue* robot = host_->queues().robot(robotId);
  const Job* running = robot ? host_->runningJob(*robot) : nullptr;
  const bool next =
      job && robot && (running ? running == job : robot->firstJob(JobStatus::Waiting) == job);
  if (!next || dropsUnburnedDiscs(*job) ||
      job->rec.nDoneDiscs + host_->discsUnderWay(*job) >= job->rec.nCopies)
    return rejectEarlierDisc();
  bind(*job);
  ++robot->nDiscsInRobot;
  foreignDisc_ = false;
  countedDone_ = false;
  earlierDisc_ = true;
  ports.userLog(plat::format("[%s] Disc of an earlier run in [%s]: checked for job %s",
                             ports.caption().c_str(), drive().c_str(), job->rec.szJobTitle));
  setState(kWriterDiscSeen);
  workerSeconds_ = 0;
  workerBusy_ = true;  // the watchdog covers the pause and the tool
  const std::uint64_t serial = job->serial;
  host_->later(settle(host_->discCheckDelay()), [this, serial] {
    if (jobSerial_ == serial && state_ == kWriterDiscSeen) startDiscCheck();
  });
}

void WriterCycle::unloadEarlierCopy() {
  journalUnload_ = true;  // its disc was never counted into the robot by this run
  burnedGood_ = true;     // a finished copy (the journal's, or its burner's result)
  setState(kWriterUnloadSent);
  host_->robotCommand("unload", drive());
  host_->ports().userLog(plat::format("Unloading disc from [%s]", drive().c_str()));
}

// The listed job whose burn result file this is, or null.
Job* WriterCycle::jobOfResult(const fs::path& file) const {
  if (RobotQueue* robot = host_->queues().robot(slot().szAutoloaderKey))
    for (auto& job : robot->JobList)
      if (suite::burnResultFile(job->rec.szJobFile, drive()) == file) return job.get();
  return nullptr;
}

bool WriterCycle::takeOverBurn() {
  auto files = suite::burnResultFilesOf(QueueFolder::forRobot(slot().szAutoloaderKey), drive());
  if (files.empty()) return false;
  // The newest result speaks for the disc in the drive; older ones are stale.
  std::error_code ec;
  std::sort(files.begin(), files.end(), [&](const fs::path& a, const fs::path& b) {
    return fs::last_write_time(a, ec) < fs::last_write_time(b, ec);
  });
  const fs::path file = files.back();
  files.pop_back();
  for (const auto& stale : files) removeQuietly(stale);
  const auto result = suite::readBurnResult(file);
  if (!result) {
    removeQuietly(file);
    return false;
  }
  Job* job = jobOfResult(file);
  if (job) bind(*job);
  burnResultFile_ = file;
  if (result->result != "OK" && result->result != "Error" &&
      plat::programRuns(static_cast<pid_t>(result->pid))) {
    // Still burning: watched to its end like a burner of this run.
    host_->ports().diagLog(
        plat::format("A burner of an earlier run works in [%s]", drive().c_str()));
    setState(kWriterWorking);
    worker_ = Tool::Trimbel;
    workerId_ = static_cast<int>(result->pid);
    workerSeconds_ = 0;
    workerBusy_ = true;
    adoptedWorker_ = true;
    return true;
  }
  settleEarlierBurn(*result, job);
  return true;
}

// The burn's last record decides: a finished good disc is a copy of its job
// (counted, through the unload journal, then unloaded; a labelled job's goes
// to the printer first); any other leaves by the reject place.
void WriterCycle::settleEarlierBurn(const suite::BurnResult& result, Job* job) {
  EnginePorts& ports = host_->ports();
  adoptedWorker_ = false;
  workerBusy_ = false;
  removeQuietly(burnResultFile_);
  burnResultFile_.clear();
  const bool good = result.result == "OK" && (!job || finishesDisc(job->rec, result.action));
  if (!good) {
    ports.userLog(plat::format("[%s] The burn of an earlier run in %s did not finish (%s %s)",
                               ports.caption().c_str(), drive().c_str(), result.action.c_str(),
                               result.result.c_str()));
    foreignDisc_ = true;
    setState(kWriterLoaded);
    host_->RejectDisc(drive());
    return;
  }
  ports.userLog(plat::format("[%s] The burn of an earlier run in %s finished: a copy of %s",
                             ports.caption().c_str(), drive().c_str(),
                             job ? job->rec.szJobTitle : "a job no longer queued"));
  if (!job) return unloadEarlierCopy();
  setState(kWriterWorking);
  burnedGood_ = true;
  // A labelled job's disc is printed first; it counts once printed.
  if (job->rec.bLabeled) return finishDisc(*job);
  countDone();
  journalUnload_ = true;
  host_->UnloadDisc(drive());
}

// A burner of an earlier run that ended: its record may have reached this
// run already; if not, its result file settles the disc.
void WriterCycle::adoptedTick() {
  if (!adoptedWorker_ || plat::programRuns(static_cast<pid_t>(workerId_))) return;
  adoptedWorker_ = false;
  if (state_ != kWriterWorking) return;
  const auto result = suite::readBurnResult(burnResultFile_);
  settleEarlierBurn(result.value_or(suite::BurnResult{0, "", "", "Error", ""}), job());
}

const fs::path& WriterCycle::burnResultOf(const Job& job) {
  if (resultFileJob_ != job.serial) {
    resultFile_ = suite::burnResultFile(job.rec.szJobFile, drive());
    resultFileJob_ = job.serial;
  }
  return resultFile_;
}

void WriterCycle::forgetBurnResult() {
  if (const Job* job = this->job()) removeQuietly(burnResultOf(*job));
  if (!burnResultFile_.empty()) removeQuietly(burnResultFile_);
  burnResultFile_.clear();
  adoptedWorker_ = false;
}

}  // namespace kestrin
