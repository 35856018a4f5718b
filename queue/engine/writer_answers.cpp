// The robots manager's answers for a writer: the load (with the empty input
// bin and the foreign disc), the reject and the unload, with the discs in the
// robot and the count of done discs kept right on every way.
#include "platform/core/text.h"
#include "queue/engine/job_engine.h"
#include "queue/engine/writer_cycle.h"

namespace kestrin {

void WriterCycle::loadAnswered(const PeerRecord& answer) {
  // Only the answer to the load this writer waits for counts; an answer
  // meant for an earlier run of the program changes nothing.
  if (state_ != kWriterLoadSent) return;
  Job* job = this->job();
  if (!job) {
    setState(answer.result == "OK" ? kWriterLoaded : kWriterIdle);
    return orphan();
  }
  if (answer.result == "OK") return loaded(*job, answer);
  if (answer.info == "No disc") return noDiscToLoad(*job);
  if (answer.info == "Has disc") {
    // A disc no job loaded sits in the writer (left there by an earlier
    // run): it goes to the reject place and does not count.
    engine_->ports_.diagLog(
        plat::format("Reject [%s] when there is a disc in it", answer.device.c_str()));
    if (RobotQueue* robot = engine_->robotOf(*job)) robot->bHasDiscMark = true;
    foreignDisc_ = true;
    setState(kWriterLoaded);
    engine_->RejectDisc(drive());
    return;
  }
  commandFailed(*job, plat::format("[%s] Failed to load disc to [%s]",
                                   engine_->ports_.caption().c_str(), answer.device.c_str()));
}

void WriterCycle::loaded(Job& job, const PeerRecord& answer) {
  EnginePorts& ports = engine_->ports_;
  const std::string drive = this->drive();
  ports.userLog(
      plat::format("[%s] Disc loaded in %s", answer.sender.c_str(), answer.device.c_str()));
  ports.diagLog(
      plat::format("[%s] Disc loaded in writer [%s]", answer.sender.c_str(), drive.c_str()));
  ports.setDriveWatchOff(drive[0], false);
  if (RobotQueue* robot = engine_->robotOf(job)) ++robot->nDiscsInRobot;
  awaitDisc();
  ports.diagLog(plat::format("Set [%s] Timeout Counting flag on", drive.c_str()));
  setState(kWriterLoaded);
  if (JobEngine::dropsUnburnedDiscs(job)) {
    // The job ended while the load travelled: the disc goes out again.
    awaitingDisc_ = false;
    leaveUnburned(job);
    return;
  }
  engine_->armDetectTimer();
}

void WriterCycle::noDiscToLoad(Job& job) {
  EnginePorts& ports = engine_->ports_;
  const std::string drive = this->drive();
  const std::string line =
      plat::format("[%s] There is no disc to load to %s", ports.caption().c_str(), drive.c_str());
  ports.userLog(line);
  ports.diagLog(line);
  setState(kWriterIdle);
  if (job.rec.status() == JobStatus::Processing) engine_->setStatus(job, JobStatus::OutOfDiscs);
  if (RobotQueue* robot = engine_->robotOf(job)) {
    if (robot->nDiscsInRobot < 1 && engine_->robotTaken(*robot) && !engine_->writersBusy(job))
      engine_->ReserveAutoloader(robot->szAutoloaderKey, false);
    robot->bOutOfDiscs = true;
  }
  if (engine_->AutoCheckDisc_) engine_->retryWhenOutOfDiscs(drive, job.robotId);
}

void WriterCycle::rejectAnswered(const PeerRecord& answer) {
  if (state_ != kWriterRejectSent) return;
  Job* job = this->job();
  RobotQueue* robot = job ? engine_->robotOf(*job) : nullptr;
  if (foreignDisc_) {
    foreignDisc_ = false;
    if (robot) robot->bHasDiscMark = false;
  } else if (robot && robot->nDiscsInRobot > 0) {
    --robot->nDiscsInRobot;
  }
  if (answer.result == "OK") {
    engine_->ports_.userLog(
        plat::format("[%s] Disc rejected from %s", answer.sender.c_str(), answer.device.c_str()));
    setState(kWriterIdle);
    if (job) engine_->LoadNextDisc(*job);
    return;
  }
  if (!job) return setState(kWriterIdle);
  commandFailed(*job, plat::format("[%s] Failed to reject disc from [%s]",
                                   engine_->ports_.caption().c_str(), answer.device.c_str()));
}

void WriterCycle::unloadAnswered(const PeerRecord& answer) {
  if (state_ != kWriterUnloadSent) return;
  Job* job = this->job();
  RobotQueue* robot = job ? engine_->robotOf(*job) : nullptr;
  if (robot && robot->nDiscsInRobot < 0) robot->nDiscsInRobot = 0;
  const bool earlierRun = journalUnload_;
  journalUnload_ = false;
  // A counted disc of an earlier run that is no longer there was taken out
  // by that run's own unload: it is in the output bin and counted already.
  const bool gone = earlierRun && answer.result != "OK" && answer.info == "No disc";
  if (answer.result != "OK" && !gone) {
    if (!job) return setState(kWriterIdle);
    unloadNotDone(*job, earlierRun);
    return commandFailed(*job,
                         plat::format("[%s] Failed to unload disc from [%s]",
                                      engine_->ports_.caption().c_str(), answer.device.c_str()));
  }
  if (earlierRun && robot) ++robot->nDiscsInRobot;  // never counted in by this run
  if (const std::string id = job ? job->robotId : slot().szAutoloaderKey; !id.empty())
    UnloadJournal::remove(engine_->journalOf(id), drive());
  if (robot && robot->nDiscsInRobot > 0) --robot->nDiscsInRobot;
  const std::string line =
      plat::format("[%s] Disc unloaded from %s", answer.sender.c_str(), answer.device.c_str());
  engine_->ports_.userLog(line);
  engine_->ports_.diagLog(line);
  countedDone_ = false;
  setState(kWriterIdle);
  if (job) {
    engine_->ports_.jobChanged(job->rec.nJobId);
    engine_->LoadNextDisc(*job);
  }
}

// An unload that did not reach the output bin (it failed, or its tray or
// its answer never came): the disc is no copy after all, so its count and
// its journal entry are taken back.
void WriterCycle::unloadNotDone(Job& job, bool earlierRun) {
  if ((countedDone_ || earlierRun) && job.rec.nDoneDiscs > 0) {
    --job.rec.nDoneDiscs;
    engine_->queues_.saveJobState(job);
  }
  countedDone_ = false;
  UnloadJournal::remove(engine_->journalOf(job.robotId), drive());
}

}  // namespace kestrin
