// A robot after each change, and what no answer wakes: discs that wait to
// leave go again, ended jobs leave, the running job takes what it can, the
// next job starts, or the robot is released once nothing of it is in the
// robot or on its way. A robot held by another program, or lost with the
// robots manager, is taken again on a timer while it has work.
#include <algorithm>

#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "queue/engine/job_engine.h"

namespace kestrin {

bool JobEngine::robotBusy(const std::string& robotId) const {
  return std::any_of(writers_.begin(), writers_.end(),
                     [&](const WriterCycle& w) {
                       return w.state() != kWriterIdle && robotId == w.slot().szAutoloaderKey;
                     }) ||
         std::any_of(printers_.begin(), printers_.end(),
                     [&](const PrinterCycle& p) { return !p.idle() && robotId == p.robotId(); });
}

Job* JobEngine::runningJob(const RobotQueue& robot) const {
  for (const auto& job : robot.JobList) {
    const JobStatus s = job->rec.status();
    if (s == JobStatus::Processing || s == JobStatus::OutOfDiscs || s == JobStatus::Canceling)
      return job.get();
  }
  return nullptr;
}

void JobEngine::settleRobot(const std::string& robotId) {
  RobotQueue* robot = queues_.robot(robotId);
  if (!robot || robot->isHistory()) return;
  if (robotTaken(*robot)) {
    for (WriterCycle& writer : writers_) {
      if (!writer.discWaitsToLeave() || robotId != writer.slot().szAutoloaderKey) continue;
      const Job* job = writer.job();
      const bool jobRuns = job && runningJob(*robot) == job;
      if (!writer.leavesByItself() && !jobRuns && job) continue;
      if (writer.state() == kWriterUnloadWaits && !mayTryUnload(*robot)) continue;
      writer.sendOutAgain();
    }
    for (PrinterCycle& printer : printers_) {
      if (!printer.discWaitsToLeave() || robotId != printer.robotId()) continue;
      const Job* job = printer.job();
      if (!printer.leavesByItself() && job && runningJob(*robot) != job) continue;
      if (printer.state() == kPrinterUnloadWaits && !mayTryUnload(*robot)) continue;
      printer.sendOutAgain();
    }
  }
  // Aborted jobs go to the history once nothing of them is in the robot.
  for (std::size_t i = robot->JobList.size(); i-- > 0;) {
    Job& job = *robot->JobList[i];
    if (job.rec.status() == JobStatus::Aborted && !writersBusy(job)) {
      unbindJob(job);
      MoveJobToHistory(job);
    }
  }
  Job* running = runningJob(*robot);
  if (running && running->rec.status() == JobStatus::OutOfDiscs) {
    // An empty input bin: the robot is released once it holds nothing.
    if (robotTaken(*robot) && !robotBusy(robotId) && robot->nDiscsInRobot < 1)
      ReserveAutoloader(robotId, false);
    return;
  }
  if (!running && !robot->firstJob(JobStatus::Waiting) &&
      (!robotTaken(*robot) || robotBusy(robotId))) {
    // Nothing to start, and the robot is not to be released yet.
    return;
  }
  ProcessNextJob(robotId);
}

// A running job that ran out of discs holds the robot's queue: the jobs
// behind it wait for its Continue, so the robot is not taken for them (it
// would be released at once again, back and forth).
bool JobEngine::robotNeedsTaking(const RobotQueue& robot) const {
  const Job* running = runningJob(robot);
  if (running && running->rec.status() != JobStatus::OutOfDiscs) return true;
  if (!running && robot.firstJob(JobStatus::Waiting)) return true;
  return std::any_of(writers_.begin(), writers_.end(),
                     [&](const WriterCycle& w) {
                       return w.discWaitsToLeave() && w.leavesByItself() &&
                              robot.szAutoloaderKey == w.slot().szAutoloaderKey;
                     }) ||
         std::any_of(printers_.begin(), printers_.end(), [&](const PrinterCycle& p) {
           return p.discWaitsToLeave() && p.leavesByItself() &&
                  robot.szAutoloaderKey == p.robotId();
         });
}

bool JobEngine::robotNeedsWakeUp(const RobotQueue& robot) const {
  const std::string& id = robot.szAutoloaderKey;
  const Job* running = runningJob(robot);
  for (const WriterCycle& w : writers_) {
    if (id != w.slot().szAutoloaderKey) continue;
    if (w.discWaitsToLeave() && (w.leavesByItself() || (running && w.worksFor(*running))))
      return true;
  }
  for (const PrinterCycle& p : printers_)
    if (id == p.robotId() && p.discWaitsToLeave()) return true;
  if (!running) {
    // A job to start, or a robot to release.
    return robot.firstJob(JobStatus::Waiting) || (!robotBusy(id) && robot.nDiscsInRobot < 1);
  }
  if (running->rec.status() != JobStatus::Processing || robot.bOutputFull) return false;
  const int n = running->rec.nDoneDiscs + discsUnderWay(*running);
  if (n >= running->rec.nCopies) return !writersBusy(*running);  // to be ended
  return std::any_of(writers_.begin(), writers_.end(),
                     [&](const WriterCycle& w) { return writerFree(w, *running); });
}

void JobEngine::robotTakenAway(const std::string& robotId) {
  RobotQueue* robot = queues_.robot(robotId);
  if (!robot) return;
  robot->bRobotReserved = false;
  reservations_.heldElsewhere(robotId, clock(), retryFirst, retryLongest);
  if (robot->bOccupiedShown) return;
  robot->bOccupiedShown = true;
  ports_.userLog(plat::format(
      "[%s] Autoloader %s is held by another program; it is taken again once it is free",
      ports_.caption().c_str(), robot->szCallName.c_str()));
}

void JobEngine::tmrRetryRobotsTimer() {
  tmrRetryRobots.stop();
  checkRobotsManager();
  checkReservations(clock());
  for (WriterCycle& writer : writers_) writer.adoptedTick();
  for (const auto& entry : queues_.robots()) {
    RobotQueue& robot = *entry;
    if (robot.isHistory()) continue;
    resumeHeldJob(robot, clock());
    const std::string id = robot.szAutoloaderKey;
    if (!robotTaken(robot)) {
      if (robot.online() && robotNeedsTaking(robot)) takeRobot(id);
    } else if (robotNeedsWakeUp(robot)) {
      settleRobot(id);
    }
  }
  tmrRetryRobots.start();
}

// Gone on two ticks in a row while a command was on its way long enough for
// a robots manager that just starts to be there.
void JobEngine::checkRobotsManager() {
  const auto now = WriterCycle::Clock::now();
  const auto settled = std::max<std::chrono::milliseconds>(plat::scaled(10000), answerGrace);
  const bool reservationWaits = reservations_.anyOnItsWay() && reservations_.lastSent() &&
                                clock() - *reservations_.lastSent() >= settled;
  const bool waiting = reservationWaits ||
                       std::any_of(writers_.begin(), writers_.end(),
                                   [&](const WriterCycle& w) {
                                     return w.awaitsAnswer() && now - w.commandSent() >= settled;
                                   }) ||
                       std::any_of(printers_.begin(), printers_.end(), [&](const PrinterCycle& p) {
                         return p.awaitsAnswer() && now - p.commandSent() >= settled;
                       });
  if (!waiting || ports_.robotsManagerRunning()) {
    managerMissing_ = 0;
    return;
  }
  if (++managerMissing_ >= 2) robotsManagerLost();
}

// A lost reservation is the robots manager's lost state: told once (and
// again when it answers), and its robot taken again at growing intervals.
void JobEngine::checkReservations(std::chrono::steady_clock::time_point now) {
  if (!reservations_.anyOnItsWay()) return;
  const auto limit =
      std::max<std::chrono::milliseconds>(plat::scaled(kAnswerLimit * 1000LL), minimumWait);
  if (!reservations_.lastSent() || now - *reservations_.lastSent() < limit) return;
  if (!managerLost_) {
    const std::string line =
        plat::format("[%s] No answer from the robots manager for a reservation: it is asked again",
                     ports_.caption().c_str());
    ports_.userLog(line);
    ports_.diagLog(line);
  }
  managerLost_ = true;
  const RobotReservations::Lost lost = reservations_.lose(now, retryFirst, retryLongest);
  for (const std::string& id : lost.reserves)
    if (RobotQueue* robot = queues_.robot(id)) robot->bRobotReserved = false;
  for (const std::string& id : lost.releases) ReserveAutoloader(id, false, true);
}

void JobEngine::resumeHeldJob(RobotQueue& robot, std::chrono::steady_clock::time_point now) {
  const std::string id = robot.szAutoloaderKey;
  Job* held = nullptr;
  for (auto& job : robot.JobList)
    if (job->rec.status() == JobStatus::Pending && job->resumeWhenOnline &&
        job->rec.nHeldBy != JobRecord::kHeldByUser) {
      held = job.get();
      break;
    }
  RetryBackoff& retry = heldRetry_[id];
  if (!held || !robot.online() || runningJob(robot)) return retry.end();
  if (!retry.waiting()) return retry.tried(now, retryFirst, retryLongest);
  if (!retry.due(now)) return;
  int& resumes = automaticResumes_[held->serial];
  if (resumes >= kFailuresInRow) {
    if (resumes++ == kFailuresInRow)
      ports_.userLog(plat::format("[%s] Job %s was held %d times in a row: it waits for Process",
                                  ports_.caption().c_str(), held->rec.szJobTitle,
                                  kFailuresInRow + 1));
    return;
  }
  ++resumes;
  retry.tried(now, retryFirst, retryLongest);
  ports_.userLog(plat::format("[%s] Job %s goes on after its robot command failed",
                              ports_.caption().c_str(), held->rec.szJobTitle));
  held->resumeWhenOnline = false;
  setStatus(*held, JobStatus::Waiting);
  jobQueued(*held);
}

// The robots are taken again at growing intervals while the robots manager
// stays away; the logs tell once, and again when it answers.
void JobEngine::robotsManagerLost() {
  managerMissing_ = 0;
  if (!managerLost_) {
    const std::string line = plat::format(
        "[%s] The robots manager has ended: where each disc is, is asked of its drive, and the "
        "robots are taken again",
        ports_.caption().c_str());
    ports_.userLog(line);
    ports_.diagLog(line);
  }
  managerLost_ = true;
  reservations_.lose(clock(), retryFirst, retryLongest);
  for (const auto& robot : queues_.robots()) robot->bRobotReserved = false;
  for (WriterCycle& writer : writers_)
    if (writer.awaitsAnswer()) writer.answerLost();
  for (PrinterCycle& printer : printers_)
    if (printer.awaitsAnswer()) printer.answerLost();
}

void JobEngine::outputFull(const std::string& robotId, const std::string& drive) {
  RobotQueue* robot = queues_.robot(robotId);
  if (!robot || robot->bOutputFull) return;
  robot->bOutputFull = true;
  outputRetry_[robotId].tried(clock(), retryFirst, retryLongest);
  emit queues_.robotChanged(robot);
  const std::string line = plat::format(
      "[%s] The output bin of %s is full: the disc in %s waits until the bin is emptied",
      ports_.caption().c_str(), robot->szCallName.c_str(), drive.c_str());
  ports_.userLog(line);
  ports_.diagLog(line);
}

void JobEngine::outputHasRoom(const std::string& robotId) {
  RobotQueue* robot = queues_.robot(robotId);
  if (!robot || !robot->bOutputFull) return;
  robot->bOutputFull = false;
  outputRetry_[robotId].end();
  emit queues_.robotChanged(robot);
  ports_.userLog(plat::format("[%s] The output bin of %s has room again; the job goes on",
                              ports_.caption().c_str(), robot->szCallName.c_str()));
}

bool JobEngine::mayTryUnload(RobotQueue& robot) {
  if (!robot.bOutputFull) return true;
  RetryBackoff& retry = outputRetry_[robot.szAutoloaderKey];
  const auto now = clock();
  if (!retry.due(now)) return false;
  retry.tried(now, retryFirst, retryLongest);
  return true;
}

void JobEngine::moveEndedJobsToHistory() {
  for (const auto& entry : queues_.robots()) {
    RobotQueue& robot = *entry;
    if (robot.isHistory()) continue;
    for (std::size_t i = robot.JobList.size(); i-- > 0;) {
      Job& job = *robot.JobList[i];
      const JobStatus s = job.rec.status();
      if (s == JobStatus::Aborted || s == JobStatus::Finished) MoveJobToHistory(job);
    }
  }
}

}  // namespace kestrin
