// The user's operations on jobs: the entries a job's menu enables, and
// Process, Cancel, Continue and Delete. Each operation checks the menu's
// rules again, so a key, or a menu that stayed open while the job moved on,
// does no more than the menu offers for the job as it is now.
#include <filesystem>
#include <system_error>

#include "frame/file_helpers.h"
#include "platform/core/text.h"
#include "queue/manager/queue_manager.h"
#include "suite/day_log.h"
#include "suite/suite_folders.h"

namespace fs = std::filesystem;

namespace kestrin {
namespace {

bool isRunning(JobStatus status) {
  return status == JobStatus::Processing || status == JobStatus::OutOfDiscs ||
         status == JobStatus::Canceling;
}

}  // namespace

QueueManager::JobMenu QueueManager::jobMenu(std::uint64_t jobSerial) const {
  JobMenu menu;
  const Job* job = queues_.findJobBySerial(jobSerial);
  if (!job || !job->robot) return menu;
  const RobotQueue& robot = *job->robot;
  if (robot.isHistory()) {
    menu.remove = bRobotSelectedOnce;
    return menu;
  }
  // The list of a robot whose job is being canceled takes no operation
  // until that job has ended.
  if (robot.firstJob(JobStatus::Canceling)) return menu;
  switch (job->rec.status()) {
    case JobStatus::Pending:
      menu.remove = true;
      menu.process = !robot.bOutOfDiscs && robot.online();
      break;
    case JobStatus::Processing:
      menu.cancel = true;
      break;
    case JobStatus::Waiting:
      menu.cancel = true;
      menu.remove = true;
      break;
    case JobStatus::OutOfDiscs:
      menu.cont = true;
      menu.remove = true;
      break;
    case JobStatus::Aborted:
      // An aborted job that could not reach the history can still go.
      menu.remove = true;
      break;
    case JobStatus::Finished:
    case JobStatus::Canceling:
      break;
  }
  return menu;
}

void QueueManager::popProcessClick(std::uint64_t jobSerial) {
  Job* job = queues_.findJobBySerial(jobSerial);
  if (!job || !jobMenu(jobSerial).process) return;
  timers_.processJob(*job);
}

void QueueManager::popCancelClick(std::uint64_t jobSerial) {
  Job* job = queues_.findJobBySerial(jobSerial);
  if (job && jobMenu(jobSerial).cancel) engine_.CancelJob(*job);
}

void QueueManager::popContinueClick(std::uint64_t jobSerial) {
  Job* job = queues_.findJobBySerial(jobSerial);
  if (job && jobMenu(jobSerial).cont) engine_.ContinueJob(*job);
}

void QueueManager::popDeleteClick(const std::vector<std::uint64_t>& jobSerials) {
  // From the last selected row to the first, as the rows are removed.
  for (auto it = jobSerials.rbegin(); it != jobSerials.rend(); ++it) {
    Job* job = queues_.findJobBySerial(*it);
    if (!job || !jobMenu(*it).remove) continue;
    if (!deleteJob(*job)) return;
  }
}

// One job of a Delete; false when the deletion ends here (a job with done
// discs went to the history instead).
bool QueueManager::deleteJob(Job& job) {
  const std::string title = job.rec.szJobTitle;
  std::error_code ec;
  if (job.robot->isHistory()) {
    if (job.stateFile.parent_path() == QueueFolder::history()) fs::remove(job.stateFile, ec);
    queues_.removeJob(job);
    return true;
  }
  const std::string robotId = job.robotId;
  const std::string callName = job.robot->szCallName;
  if (engine_.jobHasDiscsInRobot(job)) {
    // Its burner may still read the job file; the discs would be lost.
    AppendLogLine(
        plat::format("[%s] Job %s still has discs in the robot; delete it once they are out.",
                     callName.c_str(), title.c_str()));
    return true;
  }
  const bool wasRunning = isRunning(job.rec.status());
  if (job.rec.nDoneDiscs > 0) {
    queues_.setStatus(job, JobStatus::Finished);
    engine_.MoveJobToHistory(job);
    if (wasRunning) runningJobLeft(robotId);
    return false;
  }
  const std::string type = job.rec.szJobType;
  const fs::path jobFile = job.rec.szJobFile;
  const bool inQueueFolder = jobFile.parent_path() == QueueFolder::forRobot(robotId);
  if (type == "Copy Audio CD") frame::DeleteJobAudioFiles(jobFile, suite::suiteFolders().temp);
  if (type == "Burn Audio" && inQueueFolder)
    for (const std::string& line : DeleteTempAudio(jobFile)) suite::ProgramLog(line);
  engine_.removeFilesOfJob(job);
  if (job.stateFile.parent_path() == QueueFolder::forRobot(robotId)) fs::remove(job.stateFile, ec);
  queues_.removeJob(job);
  AppendLogLine(plat::format("[%s] Job %s deleted", callName.c_str(), title.c_str()));
  if (wasRunning) runningJobLeft(robotId);
  return true;
}

// The robot's job that ran out of discs left its list: the robot holds no
// empty-bin job any more (its held jobs can be processed again) and takes its
// next job.
void QueueManager::runningJobLeft(const std::string& robotId) {
  if (RobotQueue* robot = queues_.robot(robotId); robot && !robot->firstJob(JobStatus::OutOfDiscs))
    robot->bOutOfDiscs = false;
  engine_.ProcessNextJob(robotId);
}

std::vector<std::uint64_t> QueueManager::runningJobs() const {
  std::vector<std::uint64_t> serials;
  for (const auto& robot : queues_.robots()) {
    if (robot->isHistory()) continue;
    for (const auto& job : robot->JobList)
      if (isRunning(job->rec.status())) serials.push_back(job->serial);
  }
  return serials;
}

}  // namespace kestrin
