// A robot's jobs one after the other: the choice and start of its next job,
// the loads that keep its writers busy up to the copies, the end of a job
// (finished, canceled or aborted) and "Continue".
#include <algorithm>

#include "platform/core/text.h"
#include "queue/engine/data_job_size.h"
#include "queue/engine/job_engine.h"
#include "queue/model/job_reader.h"
#include "suite/audio_job.h"

namespace kestrin {

void JobEngine::ProcessNextJob(const std::string& robotId) {
  if (!runStarted_) {
    runStarted_ = true;
    ports_.startDriveWatch();
  }
  RobotQueue* robot = queues_.robot(robotId);
  if (!robot || robot->isHistory()) return;
  robot->bJobProcessing = false;
  ports_.diagLog(plat::format("Setting JobProcessing off to [%s]", robot->szCallName.c_str()));

  // One running job per robot: Processing, Out of Discs or Canceling.
  for (auto& job : robot->JobList) {
    const JobStatus s = job->rec.status();
    if (s == JobStatus::Processing || s == JobStatus::OutOfDiscs || s == JobStatus::Canceling) {
      ports_.diagLog(plat::format("[%s] Job %s is marked still in processing.",
                                  robot->szCallName.c_str(), job->rec.szJobTitle));
      robot->bJobProcessing = true;
      // A wake-up (a reservation answered, a writer freed): the running job
      // takes what it can now; a canceled one ends once its discs are out.
      if (s != JobStatus::OutOfDiscs) LoadNextDisc(*job);
      return;
    }
  }
  bool started = false;
  Job* waiting = robot->firstJob(JobStatus::Waiting);
  if (waiting && !robotTaken(*robot)) {
    // A robot released meanwhile (its bin was empty) is taken again first;
    // the reservation answer starts the job.
    takeRobot(robotId);
    waiting = nullptr;
    started = true;
  }
  if (waiting) {
    ports_.diagLog(plat::format("Setting JobProcessing on to [%s] with waiting job %s",
                                robot->szCallName.c_str(), waiting->rec.szJobTitle));
    robot->bJobProcessing = true;
    started = true;
    StartJob(*waiting);
  }
  // StartJob may have ended the job at once (a job the engine cannot run).
  robot = queues_.robot(robotId);
  if (!robot) return;
  // Released only when nothing of it is in the robot or on its way.
  if (!started && robotTaken(*robot) && !robotBusy(robotId) && robot->nDiscsInRobot < 1)
    ReserveAutoloader(robotId, false);
  for (auto it = robot->JobList.rbegin(); it != robot->JobList.rend(); ++it) {
    if ((*it)->rec.status() == JobStatus::Finished) {
      MoveJobToHistory(**it);
      break;
    }
  }
}

void JobEngine::StartJob(Job& job) {
  plat::copyToField(job.rec.szStartTime, jobTimeStamp());
  job.failuresInRow = 0;
  job.writersLeftOut = 0;
  setStatus(job, JobStatus::Processing);
  ports_.diagLog(plat::format("Process NewJob [%s]", job.rec.szJobTitle));
  // Checked before any disc moves: a job that cannot succeed costs no disc.
  if (const std::string why = whyJobCannotRun(job); !why.empty()) return abortJob(job, why);
  const std::string type = job.rec.szJobType;
  if (type == "Burn Audio" || type == "Copy Audio CD") return prepareAudioJob(job);
  if (dataJobCheckedOffThread(job.rec)) return checkDataJobOffThread(job);
  bindAndLoad(job);
}

// The job takes its robot's writers and printers and loads its first discs.
void JobEngine::bindAndLoad(Job& job) {
  bindDevices(job);
  ports_.userLog(plat::format("[%s] Start job %s", ports_.caption().c_str(), job.rec.szJobTitle));
  // A label is made before any disc moves: one that cannot be made costs
  // no disc (the loads follow it).
  if (job.rec.bLabeled) return labels_.prepare(job);
  LoadNextDisc(job);
}

void JobEngine::LoadNextDisc(Job& job) {
  if (!robotOf(job)) return;
  const JobStatus status = job.rec.status();
  if (status == JobStatus::Canceling) return endCanceledJob(job);
  if (status == JobStatus::Aborted) return afterJobLeftRobot(job);
  if (job.rec.bStopMark) job.rec.nCopies = job.rec.nDoneDiscs;
  if (job.rec.nDoneDiscs >= job.rec.nCopies) {
    // Discs still on their way (copies lowered meanwhile) end first.
    if (!writersBusy(job)) endJob(job);
    return;
  }
  // Only a running job takes discs (an out-of-discs job waits for Continue).
  if (status == JobStatus::Processing) sendLoads(job);
}

// A canceled job ends once the last of its discs has left the robot and no
// command for it is on its way.
void JobEngine::endCanceledJob(Job& job) {
  const RobotQueue* robot = robotOf(job);
  if (robot->nDiscsInRobot > 0 || writersBusy(job)) return;
  plat::copyToField(job.rec.szDoneTime, jobTimeStamp());
  ports_.diagLog(plat::format("Setting JobProcessing off to [%s] due to no disc in it",
                              robot->szCallName.c_str()));
  const std::string robotId = job.robotId;
  setStatus(job, JobStatus::Finished);
  emit jobEnded(job.rec.nJobId);  // its progress goes from the window
  unbindJob(job);
  MoveJobToHistory(job);
  ProcessNextJob(robotId);
}

void JobEngine::endJob(Job& job) {
  plat::copyToField(job.rec.szDoneTime, jobTimeStamp());
  setStatus(job, JobStatus::Finished);
  queues_.saveJobState(job);
  emit jobEnded(job.rec.nJobId);
  const std::string robotId = job.robotId;
  unbindJob(job);
  ProcessNextJob(robotId);
}

// Loads into every free writer of the job while the copies are not reached.
// Every disc on its way counts, loads still waiting for their answer
// included, so no disc beyond the copies is ever loaded; and after failed
// discs no more discs are under way than the failures the job may still
// stand, so a job that cannot succeed costs no more than kFailuresInRow.
bool JobEngine::sendLoads(Job& job) {
  RobotQueue* robot = robotOf(job);
  if (robot && !robotTaken(*robot)) {
    takeRobot(job.robotId);  // the reservation answer sends the loads
    return true;
  }
  if (job.preparing) return true;  // the preparation's or check's end loads
  // Its discs that wait to leave go first, and burned discs on to a printer.
  for (WriterCycle& writer : writers_) {
    if (!writer.worksFor(job) || !writer.discWaitsToLeave()) continue;
    if (writer.state() == kWriterUnloadWaits && robot && !mayTryUnload(*robot)) continue;
    writer.sendOutAgain();
  }
  dispatchLabelled(job.robotId);
  if (robot && robot->bOutputFull) return true;  // burned discs could not leave
  if (labels_.loadsWait(job)) return true;
  int underWay = discsUnderWay(job);
  for (WriterCycle& writer : writers_) {
    if (job.rec.nDoneDiscs + underWay >= job.rec.nCopies) break;
    if (job.failuresInRow + underWay >= kFailuresInRow) break;
    // An audio job longer than the usual 80-minute blank loads one disc
    // until a blank was seen to hold it: a shorter blank ends the job, and
    // only that disc moved.
    if (underWay > 0 && job.audioSectors > audiojob::kBlankCdSectors && !job.audioBlankHolds) break;
    if (!writerFree(writer, job)) continue;
    writer.bind(job);
    if (!writer.load(job, job.rec.nDoneDiscs + underWay + 1)) return false;
    ++underWay;
  }
  return true;
}

void JobEngine::abortJob(Job& job, const std::string& why) {
  setStatus(job, JobStatus::Aborted);
  const std::string line =
      plat::format("[%s] Job %s is aborted by error.", callNameOf(job).c_str(), job.rec.szJobTitle);
  ports_.diagLog(line + " " + why);
  ports_.userLog(line);
  ports_.userLog(
      plat::format("[%s] %s: %s", ports_.caption().c_str(), job.rec.szJobTitle, why.c_str()));
  emit jobEnded(job.rec.nJobId);
  // Its discs leave the robot at their writers' next step: unburned ones by
  // the reject place, those being burned as copies. The robot goes on with
  // its next job once they are out.
  afterJobLeftRobot(job);
}

// An aborted job: once no writer of it holds a disc or waits for an answer,
// it goes to the history (Aborted is final) and the robot takes its next job.
void JobEngine::afterJobLeftRobot(Job& job) {
  if (writersBusy(job)) return;
  const std::string robotId = job.robotId;
  unbindJob(job);
  MoveJobToHistory(job);
  settleRobot(robotId);
}

void JobEngine::popContinue(const std::string& robotId) {
  for (WriterCycle* writer : robotWriters(robotId)) {
    if (Job* job = writer->job()) {
      if (job->rec.status() == JobStatus::Processing)
        LoadNextDisc(*job);
      else
        ContinueJob(*job);
      return;
    }
  }
}

bool JobEngine::ContinueJob(Job& job) {
  if (job.rec.status() != JobStatus::OutOfDiscs) return false;
  RobotQueue* robot = robotOf(job);
  if (!robot || robot->isHistory()) return false;
  setStatus(job, JobStatus::Processing);
  robot->bOutOfDiscs = false;
  robot->bJobProcessing = true;
  // A robot released while its bin was empty is taken again first; its
  // reservation answer sends the loads.
  LoadNextDisc(job);
  return true;
}

bool JobEngine::CancelJob(Job& job) {
  RobotQueue* robot = robotOf(job);
  if (!robot || robot->isHistory()) return false;
  const JobStatus status = job.rec.status();
  if (status == JobStatus::Waiting) {
    job.rec.nHeldBy = JobRecord::kHeldByUser;  // saved with the status
    job.resumeWhenOnline = false;
    setStatus(job, JobStatus::Pending);
    ports_.userLog(plat::format("[%s] Job %s is canceled; it waits for Process",
                                ports_.caption().c_str(), job.rec.szJobTitle));
    return true;
  }
  if (status != JobStatus::Processing && status != JobStatus::OutOfDiscs) return false;
  setStatus(job, JobStatus::Canceling);
  robot->bOutOfDiscs = false;
  ports_.userLog(plat::format("[%s] Job %s is canceled; the discs under way leave the robot first",
                              ports_.caption().c_str(), job.rec.szJobTitle));
  // Nothing of it in the robot: it ends now. Otherwise each of its discs
  // leaves at its writer's next step (see WriterCycle).
  endCanceledJob(job);
  return true;
}

}  // namespace kestrin
