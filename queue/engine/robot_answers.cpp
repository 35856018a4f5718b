// The robots manager's answers ("Autoloader" records): reservation and
// release, and the load, unload and reject answers of the writers, with the
// discs in each robot and every failure the robots manager reports.
#include <algorithm>

#include "platform/core/text.h"
#include "queue/engine/engine_text.h"
#include "queue/engine/job_engine.h"
#include "queue/engine/unload_journal.h"

namespace kestrin {

void JobEngine::HandleAutoloaderReply(const plat::NotifyMessage& reply) {
  const std::string sender = plat::senderText(reply);
  const std::string device = plat::deviceText(reply);
  const std::string action = plat::actionText(reply);
  const std::string result = plat::resultText(reply);
  const std::string info = plat::infoText(reply);
  const std::string caption = ports_.caption();

  if (action == "Check" || action == "Refresh") {
    ports_.sharedLog(format("[%s] Harnel notify to check dll info", caption.c_str()));
    return;
  }
  if (action == "Reserve" || action == "Release") {
    RobotQueue* robot = queues_.robot(device);
    if (!robot || robot->isHistory()) return;
    if (action == "Reserve") {
      reserving_.erase(std::remove(reserving_.begin(), reserving_.end(), device), reserving_.end());
      std::string line;
      if (result == "OK") {
        line = format("[%s] Autoloader %s reserved", sender.c_str(), robot->szCallName.c_str());
        ports_.userLog(line);
        robot->bRobotReserved = true;
        ports_.sharedLog(line);
        clearWritersOnce(*robot);
        ProcessNextJob(device);
      } else {
        line = format("[%s] Autoloader %s occupied", sender.c_str(), robot->szCallName.c_str());
        ports_.userLog(line);
        ports_.sharedLog(line);
      }
    } else {
      robot->bRobotReserved = false;
      if (result == "OK") {
        const std::string line =
            format("[%s] Autoloader %s released", sender.c_str(), robot->szCallName.c_str());
        ports_.userLog(line);
        ports_.sharedLog(line);
      }
      // Jobs that arrived while the release travelled reserve the robot again.
      if (Job* waiting = robot->firstJob(JobStatus::Waiting)) jobQueued(*waiting);
    }
    return;
  }

  // A device answer: only writers run a cycle here (the printer cycle is not
  // part of this engine yet).
  const int i = writerOfDevice(device);
  if (i < 0) return;
  auto& w = writers_[i];
  const std::string drive = driveOf(i);
  Job* job = writerJob(i);

  if (action == "load") {
    // Only the answer to the load this writer waits for counts; an answer
    // meant for an earlier run of the program changes nothing.
    if (w.nState != kWriterLoadSent) return;
    if (!job) {
      setWriterState(i, result == "OK" ? kWriterLoaded : kWriterIdle);
      return orphanDisc(i);
    }
    RobotQueue* robot = robotOf(*job);
    if (result == "OK") {
      ports_.userLog(format("[%s] Disc loaded in %s", sender.c_str(), device.c_str()));
      ports_.diagLog(format("[%s] Disc loaded in writer [%s]", sender.c_str(), drive.c_str()));
      ports_.setDriveWatchOff(drive[0], false);
      if (robot) ++robot->nDiscsInRobot;
      w.nDetectCount = 0;
      w.bAwaitingDisc = true;
      ports_.diagLog(format("Set [%s] Timeout Counting flag on", drive.c_str()));
      setWriterState(i, kWriterLoaded);
      if (job->rec.status() == JobStatus::Aborted) {
        // The job ended while the load travelled: the disc goes out again.
        w.bAwaitingDisc = false;
        RejectDisc(drive);
        return;
      }
      armDetectTimer();
      return;
    }
    if (info == "No disc") {
      const std::string line =
          format("[%s] There is no disc to load to %s", caption.c_str(), drive.c_str());
      ports_.userLog(line);
      ports_.diagLog(line);
      setWriterState(i, kWriterIdle);
      if (job->rec.status() == JobStatus::Processing) setStatus(*job, JobStatus::OutOfDiscs);
      if (robot) {
        if (robot->nDiscsInRobot < 1 && robot->bRobotReserved && !writersBusy(*job))
          ReserveAutoloader(robot->szAutoloaderKey, false);
        robot->bOutOfDiscs = true;
      }
      if (AutoCheckDisc_) {
        ports_.userLog(format("Try to load disc to %s", drive.c_str()));
        szNoDiscDevice = drive;
        later(10000, [this] {
          ports_.sendToListeners(
              plat::makeNotify("Kestrin", szNoDiscDevice, "load", "No disc", ""));
        });
        const std::string robotId = robotIdOf(*job);
        later(3000, [this, robotId] {
          if (AutoCheckDisc_) popContinue(robotId);
        });
      }
      return;
    }
    if (info == "Has disc") {
      // A disc no job loaded sits in the writer (left there by an earlier
      // run): it goes to the reject place and does not count.
      ports_.diagLog(format("Reject [%s] when there is a disc in it", device.c_str()));
      if (robot) robot->bHasDiscMark = true;
      hasDiscMark_[i] = true;
      setWriterState(i, kWriterLoaded);
      RejectDisc(drive);
      return;
    }
    return commandFailed(
        i, *job, format("[%s] Failed to load disc to [%s]", caption.c_str(), device.c_str()));
  }

  if (action == "reject") {
    if (w.nState != kWriterRejectSent) return;
    RobotQueue* robot = job ? robotOf(*job) : nullptr;
    if (hasDiscMark_[i]) {
      hasDiscMark_[i] = false;
      if (robot) robot->bHasDiscMark = false;
    } else if (robot && robot->nDiscsInRobot > 0) {
      --robot->nDiscsInRobot;
    }
    if (result == "OK") {
      ports_.userLog(format("[%s] Disc rejected from %s", sender.c_str(), device.c_str()));
      setWriterState(i, kWriterIdle);
      if (job) LoadNextDisc(*job);
      return;
    }
    if (!job) return setWriterState(i, kWriterIdle);
    return commandFailed(
        i, *job, format("[%s] Failed to reject disc from [%s]", caption.c_str(), device.c_str()));
  }

  if (action == "unload") {
    if (w.nState != kWriterUnloadSent) return;
    RobotQueue* robot = job ? robotOf(*job) : nullptr;
    if (robot && robot->nDiscsInRobot < 0) robot->nDiscsInRobot = 0;
    const bool earlierRun = journalUnload_[i];
    journalUnload_[i] = false;
    // A counted disc of an earlier run that is no longer there was taken out
    // by that run's own unload: it is in the output bin and counted already.
    const bool gone = earlierRun && result != "OK" && info == "No disc";
    if (result == "OK" || gone) {
      if (earlierRun && robot) ++robot->nDiscsInRobot;  // never counted in by this run
      if (const std::string id = job ? robotIdOf(*job) : w.szAutoloaderKey; !id.empty())
        UnloadJournal::remove(journalOf(id), drive);
      if (robot && robot->nDiscsInRobot > 0) --robot->nDiscsInRobot;
      const std::string line = format("[%s] Disc unloaded from %s", sender.c_str(), device.c_str());
      ports_.userLog(line);
      ports_.diagLog(line);
      countedDone_[i] = false;
      setWriterState(i, kWriterIdle);
      if (job) {
        ports_.jobChanged(job->rec.nJobId);
        LoadNextDisc(*job);
      }
      return;
    }
    if (!job) return setWriterState(i, kWriterIdle);
    unloadNotDone(i, *job, earlierRun);
    return commandFailed(
        i, *job, format("[%s] Failed to unload disc from [%s]", caption.c_str(), device.c_str()));
  }
}

// An unload that did not reach the output bin (it failed, or its tray or
// its answer never came): the disc is no copy after all, so its count and
// its journal entry are taken back.
void JobEngine::unloadNotDone(int i, Job& job, bool earlierRun) {
  if ((countedDone_[i] || earlierRun) && job.rec.nDoneDiscs > 0) {
    --job.rec.nDoneDiscs;
    queues_.saveJobState(job);
  }
  countedDone_[i] = false;
  UnloadJournal::remove(journalOf(robotIdOf(job)), driveOf(i));
}

// A load, unload or reject that failed: the job waits as Pending for the
// user, the robot is released when it holds no disc, the writer is idle.
void JobEngine::commandFailed(int i, Job& job, const std::string& line) {
  ports_.userLog(line);
  ports_.diagLog(line);
  setStatus(job, JobStatus::Pending);
  queues_.saveJobState(job);
  RobotQueue* robot = robotOf(job);
  setWriterState(i, kWriterIdle);
  writers_[i].bAwaitingDisc = false;
  writers_[i].bWorkerBusy = false;
  if (robot) {
    if (robot->nDiscsInRobot < 1 && robot->bRobotReserved)
      ReserveAutoloader(robot->szAutoloaderKey, false);
    robot->bJobProcessing = true;
  }
}

}  // namespace kestrin
