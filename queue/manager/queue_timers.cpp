// Commands of the channel and the queue timers they arm.
#include "queue/manager/queue_timers.h"

#include "frame/frame.h"
#include "platform/mailbox/notify_message.h"
#include "queue/manager/one_shot.h"

namespace kestrin {

QueueTimers::QueueTimers(QueueData& queues, JobEngine& engine, frame::Frame& frame, QObject* parent)
    : QObject(parent), queues_(queues), engine_(engine), frame_(frame) {
  makeOneShot(tmrNewJobComing, 5);
  makeOneShot(tmrDeleteQueue, 1000);
  makeOneShot(tmrWaitQueueFree, 5000);
  makeOneShot(tmrQueueFree, 10000);
  makeOneShot(tmrChangeQueue, 100);
  connect(&tmrNewJobComing, &QTimer::timeout, this, [this] { tmrNewJobComingTimer(); });
  connect(&tmrDeleteQueue, &QTimer::timeout, this, [this] { tmrDeleteQueueTimer(); });
  connect(&tmrWaitQueueFree, &QTimer::timeout, this, [this] { tmrWaitQueueFreeTimer(); });
  connect(&tmrQueueFree, &QTimer::timeout, this, [this] { tmrQueueFreeTimer(); });
  connect(&tmrChangeQueue, &QTimer::timeout, this, [this] { tmrChangeQueueTimer(); });
  // Job files a queue folder held without their state file are read as the
  // commands' are.
  connect(&queues_, &QueueData::jobFilesWaiting, this, [this] {
    tmrWaitQueueFree.stop();
    tmrNewJobComing.start();
  });
}

std::vector<std::string> QueueTimers::onlineRobotIds() const {
  std::vector<std::string> ids;
  for (const auto& robot : frame_.autoloaders.robots) ids.push_back(robot.id);
  return ids;
}

void QueueTimers::ParseCommand(const std::string& text) {
  const QueueCommand cmd = parseCommand(text);
  if (!cmd.caller.empty()) frame_.router.addListener(cmd.caller);
  if (!cmd.refused.empty()) {
    queues_.userLog(cmd.refused);
    return;
  }
  if (cmd.kind == CommandKind::None) return;
  queues_.userLog(cmd.logLine());
  switch (cmd.kind) {
    case CommandKind::DeleteQueue:
      queues_.DeleteList.push_back(cmd.value);
      tmrQueueFree.stop();
      tmrDeleteQueue.start();
      break;
    case CommandKind::ChangeTargetCopies:
      queues_.CopiesChangeRobot = cmd.value;
      queues_.CopiesChangeCount = cmd.copies;
      tmrChangeQueue.start();
      break;
    case CommandKind::CheckQueue:
      tmrQueueFree.start();
      break;
    case CommandKind::AutoCheckDisc:
      engine_.setAutoCheckDisc(cmd.autoCheckDisc);
      break;
    case CommandKind::Source:
      // Every path is kept: a second "--SOURCE" before the first was read
      // waits behind it instead of replacing it.
      queues_.pendingJobPaths.push_back(cmd.value);
      tmrWaitQueueFree.stop();
      tmrNewJobComing.start();
      break;
    case CommandKind::None:
      break;
  }
}

void QueueTimers::tmrNewJobComingTimer() {
  tmrNewJobComing.stop();
  // Jobs that arrive before the first scan of the robots wait for it (for a
  // while): read earlier, a job of an online robot would be held as if its
  // robot were offline, and would run after jobs that came later.
  if (robotsListed && !robotsListed() && ++waitsForFirstScan_ < kFirstScanWaits) {
    tmrNewJobComing.start();
    return;
  }
  if (showCurrentView) showCurrentView();
  while (!queues_.pendingJobPaths.empty()) {
    const std::string path = queues_.pendingJobPaths.front();
    queues_.pendingJobPaths.pop_front();
    queues_.readJobFile(path);
  }
}

bool QueueTimers::DeleteQueue(const std::string& id) {
  queues_.userLog("Delete Queue from [" + id + "]");
  RobotQueue* robot = queues_.robot(id);
  queues_.DeletingRobotEntry = robot;
  if (!robot) return false;
  if (robot->JobList.empty()) return false;
  bool processing = false;
  for (const auto& job : robot->JobList) {
    job->rec.bStopMark = true;
    if (job->rec.status() == JobStatus::Processing) processing = true;
    queues_.touch(*job);
  }
  if (!processing && !robot->isHistory()) {
    engine_.ProcessNextJob(id);
    tmrQueueFree.start();
  }
  return true;
}

void QueueTimers::tmrDeleteQueueTimer() {
  tmrDeleteQueue.stop();
  tmrQueueFree.stop();
  if (tmrWaitQueueFree.isActive()) {
    queues_.userLog("Wait DeleteQueue");
    tmrDeleteQueue.start();
    return;
  }
  queues_.DeletingRobotEntry = nullptr;
  for (const std::string& entry : queues_.DeleteList) {
    if (entry != "ALL") {
      DeleteQueue(entry);
      continue;
    }
    for (const std::string& id : onlineRobotIds()) {
      if (id.size() != 14) continue;
      if (DeleteQueue(id)) {
        queues_.userLog("--DELETEQUEUE [" + id + "]");
        tmrWaitQueueFree.start();
        tmrDeleteQueue.start();
        return;
      }
    }
  }
  queues_.DeleteList.clear();
  if (queues_.DeletingRobotEntry)
    tmrWaitQueueFree.start();
  else
    tmrQueueFree.start();
}

void QueueTimers::processJob(Job& job) {
  RobotQueue* robot = job.robot;
  if (!robot || robot->isHistory()) return;
  queues_.setStatus(job, JobStatus::Waiting);
  queues_.saveJobState(job);
  // Started at once on a robot that is ours and idle; otherwise the robot
  // is reserved (once: a Reserve or Release on its way is waited for).
  engine_.jobQueued(job);
}

void QueueTimers::tmrWaitQueueFreeTimer() {
  tmrWaitQueueFree.stop();
  tmrQueueFree.stop();
  RobotQueue* robot = queues_.DeletingRobotEntry;
  if (!robot) {
    tmrQueueFree.start();
    return;
  }
  if (!robot->JobList.empty()) {
    queues_.userLog("[" + robot->szCallName + "]Wait Queue Free!");
    if (robot->isHistory()) {
      // The History queue holds only ended jobs: nothing drains it.
      queues_.DeletingRobotEntry = nullptr;
      tmrQueueFree.start();
      return;
    }
    drainRow(*robot);
    tmrWaitQueueFree.start();
    return;
  }
  queues_.DeletingRobotEntry = nullptr;
  queues_.userLog("[" + robot->szCallName + "] Queue Free!");
  tmrQueueFree.start();
}

// One row of a queue being deleted is pushed on by its status: a running
// job ends after the discs under way (its stop mark), an out-of-discs one
// goes on so that it can end, a waiting or held one is started (and ends at
// once, its copies being its done discs), an ended one goes to the history.
// Every row leaves the list, so the deletion always ends.
void QueueTimers::drainRow(RobotQueue& robot) {
  Job* job = robot.JobList.front().get();
  switch (job->rec.status()) {
    case JobStatus::Processing:
    case JobStatus::Canceling:
      engine_.wakeRobot(robot.szAutoloaderKey);
      return;
    case JobStatus::OutOfDiscs:
      engine_.ContinueJob(*job);
      return;
    case JobStatus::Finished:
    case JobStatus::Aborted:
      engine_.MoveJobToHistory(*job);
      return;
    case JobStatus::Waiting:
    case JobStatus::Pending:
      processJob(*job);
      return;
  }
}

void QueueTimers::tmrQueueFreeTimer() {
  tmrQueueFree.stop();
  for (const std::string& id : onlineRobotIds())
    if (id.size() == 14) BroadcastQueueCleared(id);
  tmrQueueFree.start();
}

// The copies of every job of the robot (see QueueData::changeTargetCopies);
// the running job takes the new count from now on.
void QueueTimers::tmrChangeQueueTimer() {
  tmrChangeQueue.stop();
  const std::string& id = queues_.CopiesChangeRobot;
  const std::int32_t copies = queues_.CopiesChangeCount;
  RobotQueue* robot = queues_.robot(id);
  if (!robot || robot->isHistory()) return;
  if (copies < 1 || copies > QueueData::kMaxCopies) {
    queues_.userLog("--CHANGETARGECOPIES [" + id + "] copies " + std::to_string(copies) +
                    " refused");
    return;
  }
  std::vector<std::string> kept;
  queues_.changeTargetCopies(id, copies, &kept);
  for (const std::string& title : kept)
    queues_.userLog("--CHANGETARGECOPIES [" + id + "] job " + title +
                    " keeps its copies: more discs than that are done");
  engine_.wakeRobot(id);
}

bool QueueTimers::BroadcastQueueCleared(const std::string& id) {
  RobotQueue* robot = queues_.robot(id);
  if (!robot || !robot->JobList.empty()) return false;
  frame_.sendToListeners(plat::makeNotify("Kestrin", id, "ClearQue", "Complete", ""));
  return true;
}

void QueueTimers::BroadcastRefresh() {
  frame_.sendToListeners(plat::makeNotify("Kestrin", "ALL", "Refresh", "Complete", ""));
}

}  // namespace kestrin
