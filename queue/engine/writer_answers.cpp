// The robots manager's answers for a writer: the load (with the empty input
// bin and the foreign disc), the reject and the unload, with the discs in the
// robot and the count of done discs kept right on every way. A disc whose
// unload or reject did not happen waits in the writer for the command to go
// again; a finished copy stays counted.
#include "frame/device_tables.h"
#include "platform/core/text.h"
#include "queue/engine/cycle_host.h"
#include "queue/engine/writer_cycle.h"

namespace kestrin {

namespace {

// Another program holds the robot.
bool occupied(const PeerRecord& answer) { return answer.info == "Occupied"; }

}  // namespace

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
    const std::string line =
        plat::format("Reject [%s] when there is a disc in it", answer.device.c_str());
    host_->ports().diagLog(line);
    host_->ports().userLog(line);
    if (RobotQueue* robot = host_->robotOf(*job)) robot->bHasDiscMark = true;
    foreignDisc_ = true;
    setState(kWriterLoaded);
    host_->RejectDisc(drive());
    return;
  }
  if (occupied(answer)) {
    setState(kWriterIdle);  // nothing was loaded; the load goes again
    host_->robotTakenAway(job->robotId);
    return;
  }
  commandFailed(*job, plat::format("[%s] Failed to load disc to [%s]",
                                   host_->ports().caption().c_str(), answer.device.c_str()));
}

void WriterCycle::loaded(Job& job, const PeerRecord& answer) {
  EnginePorts& ports = host_->ports();
  const std::string drive = this->drive();
  ports.userLog(
      plat::format("[%s] Disc loaded in %s", answer.sender.c_str(), answer.device.c_str()));
  ports.diagLog(
      plat::format("[%s] Disc loaded in writer [%s]", answer.sender.c_str(), drive.c_str()));
  ports.setDriveWatchOff(drive[0], false);
  if (RobotQueue* robot = host_->robotOf(job)) ++robot->nDiscsInRobot;
  awaitDisc();
  ports.diagLog(plat::format("Set [%s] Timeout Counting flag on", drive.c_str()));
  setState(kWriterLoaded);
  if (dropsUnburnedDiscs(job)) {
    // The job ended while the load travelled: the disc goes out again.
    awaitingDisc_ = false;
    leaveUnburned(job);
    return;
  }
  host_->armDetectTimer();
}

void WriterCycle::noDiscToLoad(Job& job) {
  EnginePorts& ports = host_->ports();
  const std::string drive = this->drive();
  const std::string line =
      plat::format("[%s] There is no disc to load to %s", ports.caption().c_str(), drive.c_str());
  ports.userLog(line);
  ports.diagLog(line);
  setState(kWriterIdle);
  if (job.rec.status() == JobStatus::Processing) host_->setStatus(job, JobStatus::OutOfDiscs);
  if (RobotQueue* robot = host_->robotOf(job)) robot->bOutOfDiscs = true;
  host_->settleRobot(job.robotId);  // released once nothing is in it or on its way
  if (host_->autoCheckDisc()) host_->retryWhenOutOfDiscs(drive, job.robotId);
}

void WriterCycle::rejectAnswered(const PeerRecord& answer) {
  if (state_ != kWriterRejectSent) return;
  if (answer.result == "OK") return rejected(answer);
  if (leaveRefused(kWriterRejectWaits, answer)) return;
  // Failed (the robot finds no disc to reject, say, after a load answered
  // "Has disc" of an empty writer): the drive tells, its tray closed,
  // whether the disc is still there; asked off the main thread as for an
  // unload. Gone, the writer takes its next disc; there, or a drive that
  // cannot tell, holds the job.
  askWhetherTheDriveHoldsADisc(kWriterRejectSent, [this, answer](std::optional<bool> present) {
    if (present == false) {
      const std::string line = plat::format(
          "[%s] The reject from %s failed, but the drive holds no disc: the writer goes on",
          host_->ports().caption().c_str(), drive().c_str());
      host_->ports().userLog(line);
      host_->ports().diagLog(line);
      return rejected(answer);
    }
    leaveFailed(kWriterRejectWaits, "reject", answer);
  });
}

bool WriterCycle::leaveRefused(WriterState waits, const PeerRecord& answer) {
  if (!occupied(answer)) return false;
  waitToLeave(waits, true);
  host_->robotTakenAway(slot().szAutoloaderKey);
  return true;
}

void WriterCycle::leaveFailed(WriterState waits, const char* what, const PeerRecord& answer) {
  waitToLeave(waits, false);
  const std::string line =
      plat::format("[%s] Failed to %s disc from [%s]", host_->ports().caption().c_str(), what,
                   answer.device.c_str());
  if (Job* job = this->job()) return commandFailed(*job, line);
  host_->ports().userLog(line);
}

void WriterCycle::rejected(const PeerRecord& answer) {
  Job* job = this->job();
  RobotQueue* robot = job ? host_->robotOf(*job) : host_->queues().robot(slot().szAutoloaderKey);
  if (foreignDisc_) {
    foreignDisc_ = false;
    if (robot) robot->bHasDiscMark = false;
  } else if (robot && robot->nDiscsInRobot > 0) {
    --robot->nDiscsInRobot;
  }
  host_->ports().userLog(
      plat::format("[%s] Disc rejected from %s", answer.sender.c_str(), answer.device.c_str()));
  if (robot) UnloadJournal::remove(host_->journalOf(robot->szAutoloaderKey), drive());
  setState(kWriterIdle);
  host_->settleRobot(job ? job->robotId : std::string(slot().szAutoloaderKey));
}

void WriterCycle::unloadAnswered(const PeerRecord& answer) {
  if (state_ != kWriterUnloadSent) return;
  if (answer.result == "OK") return unloaded(answer);
  if (answer.info == "No disc") return unloadFoundNoDisc(answer);
  if (leaveRefused(kWriterUnloadWaits, answer)) return;
  if (host_->ports().discInDrive(letter()) == false) return unloaded(answer);
  if (answer.info == "Output full") {
    // The disc waits in the writer, still a copy; the unload goes again
    // until the bin has room.
    waitToLeave(kWriterUnloadWaits, true);
    host_->outputFull(slot().szAutoloaderKey, drive());
    return;
  }
  leaveFailed(kWriterUnloadWaits, "unload", answer);
}

// The robot found no disc to unload. The drive tells where the disc is,
// nothing is guessed: still in the drive, the unload goes again (three such
// answers in a row hold the job); gone after an unload of ours whose answer
// was lost, that unload took it to the output bin; gone otherwise, the copy
// is lost, its count is given back and it is made again. A drive that
// cannot tell holds the job for the user.
void WriterCycle::unloadFoundNoDisc(const PeerRecord& answer) {
  // The drive is asked off the main thread: its tray, opened for the
  // unload, closes first. The writer keeps waiting for its unload meanwhile.
  askWhetherTheDriveHoldsADisc(kWriterUnloadSent, [this, answer](std::optional<bool> present) {
    noDiscSettled(answer, present);
  });
}

void WriterCycle::askWhetherTheDriveHoldsADisc(WriterState awaited,
                                               std::function<void(std::optional<bool>)> settle) {
  EnginePorts& ports = host_->ports();
  const char letter = this->letter();
  const std::uint64_t run = ++askRun_;
  host_->inBackground(
      [&ports, letter] {
        const std::optional<bool> present = ports.discInClosedDrive(letter);
        return present ? int(*present) : -1;
      },
      [this, run, awaited, settle = std::move(settle)](int present) {
        if (run != askRun_ || state_ != awaited) return;  // settled meanwhile
        settle(present < 0 ? std::nullopt : std::optional<bool>(present == 1));
      });
}

void WriterCycle::noDiscSettled(const PeerRecord& answer, std::optional<bool> present) {
  EnginePorts& ports = host_->ports();
  if (!present) return leaveFailed(kWriterUnloadWaits, "unload", answer);
  if (!*present) {
    if (resending_ || journalUnload_) return unloaded(answer);
    return copyLost();
  }
  const std::string line =
      plat::format("[%s] No disc to unload from %s was found, but the drive holds one",
                   ports.caption().c_str(), drive().c_str());
  ports.diagLog(line);
  if (++noDiscAnswers_ >= kFailuresInRow) return leaveFailed(kWriterUnloadWaits, "unload", answer);
  ports.userLog(line + ": the unload goes again");
  waitToLeave(kWriterUnloadWaits, true);
  host_->settleRobot(slot().szAutoloaderKey);
}

void WriterCycle::copyLost() {
  EnginePorts& ports = host_->ports();
  Job* job = this->job();
  const std::string robotId = job ? job->robotId : std::string(slot().szAutoloaderKey);
  const std::string line =
      plat::format("[%s] The copy in %s is gone from the drive without an unload: it is made again",
                   ports.caption().c_str(), drive().c_str());
  ports.userLog(line);
  ports.diagLog(line);
  if (job && countedDone_ && job->rec.nDoneDiscs > 0) {
    --job->rec.nDoneDiscs;
    host_->queues().saveJobState(*job);
    ports.jobChanged(job->rec.nJobId);
  }
  countedDone_ = false;
  if (RobotQueue* robot = host_->queues().robot(robotId)) {
    UnloadJournal::remove(host_->journalOf(robotId), drive());
    if (robot->nDiscsInRobot > 0) --robot->nDiscsInRobot;
  }
  setState(kWriterIdle);
  host_->settleRobot(robotId);
}

void WriterCycle::unloaded(const PeerRecord& answer) {
  Job* job = this->job();
  const std::string robotId = job ? job->robotId : std::string(slot().szAutoloaderKey);
  RobotQueue* robot = host_->queues().robot(robotId);
  if (robot && robot->nDiscsInRobot < 0) robot->nDiscsInRobot = 0;
  if (journalUnload_ && robot) ++robot->nDiscsInRobot;  // never counted in by this run
  journalUnload_ = false;
  if (!robotId.empty()) UnloadJournal::remove(host_->journalOf(robotId), drive());
  if (robot && robot->nDiscsInRobot > 0) --robot->nDiscsInRobot;
  const std::string line =
      plat::format("[%s] Disc unloaded from %s", answer.sender.c_str(), answer.device.c_str());
  host_->ports().userLog(line);
  host_->ports().diagLog(line);
  countedDone_ = false;
  setState(kWriterIdle);
  host_->outputHasRoom(robotId);
  if (job) host_->ports().jobChanged(job->rec.nJobId);
  host_->settleRobot(robotId);
}

}  // namespace kestrin
