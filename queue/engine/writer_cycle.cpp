// The writer cycle of one disc: the loads and the end of a job
// (LoadNextDisc), the reported disc (OnDiscReady), the detection time-out,
// the disc check on the disc-information tool's answer (TestrelNotify) and
// the start of the burner or the eraser.
#include <cstdlib>

#include "platform/core/process.h"
#include "platform/core/text.h"
#include "queue/engine/engine_text.h"
#include "queue/engine/job_engine.h"

namespace kestrin {

namespace {

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> list;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    list.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return list;
}

}  // namespace

void JobEngine::LoadNextDisc(Job& job) {
  RobotQueue* robot = robotOf(job);
  if (!robot) return;
  const JobStatus status = job.rec.status();
  if (status == JobStatus::Canceling) {
    if (robot->nDiscsInRobot > 0 || writersBusy(job)) return;
    ports_.diagLog(format("Setting JobProcessing off to [%s] due to no disc in it",
                          robot->szCallName.c_str()));
    const std::string robotId = robotIdOf(job);
    setStatus(job, JobStatus::Finished);
    unbindJob(job);
    MoveJobToHistory(job);
    ProcessNextJob(robotId);
    return;
  }
  if (status == JobStatus::Aborted) {
    afterJobLeftRobot(job);
    return;
  }
  if (job.rec.bStopMark) job.rec.nCopies = job.rec.nDoneDiscs;
  if (job.rec.nDoneDiscs >= job.rec.nCopies) {
    // Discs still on their way (copies lowered meanwhile) end first.
    if (writersBusy(job)) return;
    plat::copyToField(job.rec.szDoneTime, jobTimeStamp());
    setStatus(job, JobStatus::Finished);
    queues_.saveJobState(job);
    emit jobEnded(job.rec.nJobId);
    const std::string robotId = robotIdOf(job);
    unbindJob(job);
    ProcessNextJob(robotId);
    return;
  }
  // Only a running job takes discs (an out-of-discs job waits for Continue).
  if (status != JobStatus::Processing) return;
  // Every disc on its way counts, loads still waiting for their answer
  // included, so no disc beyond the copies is ever loaded.
  int n = job.rec.nDoneDiscs + discsUnderWay(job);
  for (int i = 0; i < frame::kDriveLetters && n < job.rec.nCopies; ++i) {
    if (jobSerial_[i] != job.serial || writers_[i].nState != kWriterIdle) continue;
    const std::string drive = driveOf(i);
    if (!robotCommand("load", drive, {"--timeout", std::to_string(job.rec.nTimeout)})) {
      commandFailed(
          i, job,
          format("[%s] Failed to load disc to [%s]", ports_.caption().c_str(), drive.c_str()));
      return;
    }
    ++n;
    setWriterState(i, kWriterLoadSent);
    hasDiscMark_[i] = false;
    countedDone_[i] = false;
    const std::string line = format("Loading disc # %d to %s", n, drive.c_str());
    ports_.userLog(line);
    ports_.diagLog(line);
  }
}

void JobEngine::OnDiscReady(char driveLetter, bool arrived) {
  if (!arrived) return;
  const int i = writerIndex(driveLetter);
  if (i < 0) return;
  ports_.setDriveWatchOff(driveLetter, true);
  auto& w = writers_[i];
  // Only a disc this engine loaded (or erased) is checked; any other arrival
  // (a disc taken out, a drive of no job) changes nothing.
  if (w.nState != kWriterLoaded && w.nState != kWriterDiscSeen) return;
  w.bAwaitingDisc = false;
  Job* job = writerJob(i);
  RobotQueue* robot = job ? robotOf(*job) : nullptr;
  if (!job || !robot || !robot->bJobProcessing) {
    ports_.diagLog(format("[%s] Do nothing to %s because JobProcessing is off",
                          ports_.caption().c_str(), driveOf(i)));
    orphanDisc(i);
    return;
  }
  setWriterState(i, kWriterDiscSeen);
  const std::string drive = driveOf(i);
  ports_.userLog(format("[%s] Get disc info for %s", ports_.caption().c_str(), drive.c_str()));
  const std::uint64_t serial = job->serial;
  w.nWorkerSeconds = 0;
  w.bWorkerBusy = true;  // the watchdog covers the pause and the tool
  later(1000, [this, i, serial, drive] {
    if (jobSerial_[i] != serial || writers_[i].nState != kWriterDiscSeen) return;
    const std::vector<std::string> args{"--caller", ports_.caption(), "--target", drive};
    ports_.diagLog("Calling Testrel [" + plat::joinCommandLine(args) + "]");
    std::string error;
    writers_[i].nWorkerSeconds = 0;
    writers_[i].bWorkerBusy = true;
    if (!ports_.startTool(Tool::Testrel, args, true, &error)) {
      writers_[i].bWorkerBusy = false;
      Job* job = writerJob(i);
      if (!job) return orphanDisc(i);
      RejectDisc(drive);
      abortJob(*job, "the disc-information tool could not be started: " + error);
    }
  });
}

void JobEngine::tmrDiscReadyTimeoutTimer() {
  tmrDiscReadyTimeout.stop();
  bool keep = false;
  for (int i = 0; i < frame::kDriveLetters; ++i) {
    auto& w = writers_[i];
    const char letter = static_cast<char>('A' + i);
    if (!w.bAwaitingDisc || ports_.driveWatchOff(letter)) continue;
    ++w.nDetectCount;
    ports_.diagLog(
        format("Checking writer time out [%s] (%d)", driveOf(i).c_str(), w.nDetectCount));
    if (w.nDetectCount < 6) {
      keep = true;
      continue;
    }
    ports_.userLog(
        format("[%s] %s failed to detect disc", ports_.caption().c_str(), driveOf(i).c_str()));
    w.bAwaitingDisc = false;
    ports_.setDriveWatchOff(letter, true);
    RejectDisc(driveOf(i));
  }
  if (keep) tmrDiscReadyTimeout.start();
  bDetectTimerOn = tmrDiscReadyTimeout.isActive();
}

void JobEngine::armDetectTimer() {
  if (bDetectTimerOn && tmrDiscReadyTimeout.isActive()) return;
  bDetectTimerOn = true;
  tmrDiscReadyTimeout.start();
}

void JobEngine::TestrelNotify(const plat::NotifyMessage& reply) {
  const std::string device = plat::deviceText(reply);
  const int i = device.empty() ? -1 : writerIndex(device[0]);
  if (i < 0) return;
  auto& w = writers_[i];
  w.bWorkerBusy = false;
  if (w.nState != kWriterDiscSeen) return;  // not the answer this writer waits for
  Job* job = writerJob(i);
  if (!job) return orphanDisc(i);
  const std::string drive = driveOf(i);
  const std::string discType = plat::resultText(reply);
  const std::vector<std::string> info = lines(plat::infoText(reply));
  ports_.diagLog(
      format("TestrelNotify: [%s] [%s] [%s] ", drive.c_str(), discType.c_str(), info[0].c_str()) +
      (info.size() > 1 ? info[1] : std::string()));
  const auto reject = [&](const std::string& line) {
    ports_.userLog(line);
    ports_.diagLog(line);
    RejectDisc(drive);
  };
  if (discType == "Empty") {
    w.bAwaitingDisc = false;
    return reject(format("Reject Writer [%s] with %s", drive.c_str(), discType.c_str()));
  }
  const JobRecord& rec = job->rec;
  const std::string jobType = rec.szJobType;
  if (jobType != "Burn Image" &&
      ((rec.bCD && !contains(discType, "CD")) || (rec.bDVD && !contains(discType, "DVD")) ||
       (rec.bBD && !contains(discType, "BD")))) {
    const std::string line = format("[%s] disc required, not %s", rec.szDiscType, discType.c_str());
    ports_.userLog(line);
    ports_.diagLog(line);
    ports_.userLog(format("Reject Writer [%s] with %s", drive.c_str(), discType.c_str()));
    RejectDisc(drive);
    return;
  }
  if (contains(plat::infoText(reply), "Blank") && info.size() > 1 && rec.bBD) {
    const long megabytes = std::strtol(info[1].c_str(), nullptr, 10);
    if ((rec.bDL && megabytes < 40000) || (rec.bXL && megabytes < 80000)) {
      return reject(
          format(rec.bDL ? "%s disc is not BD DL" : "%s disc is not BD XL", drive.c_str()));
    }
  }
  if (info[0] == "Blank") {
    setWriterState(i, kWriterWorking);
    w.nWorkerSeconds = 0;
    w.bWorkerBusy = true;
    const std::uint64_t serial = job->serial;
    later(2000, [this, i, serial] {
      if (jobSerial_[i] != serial || writers_[i].nState != kWriterWorking) return;
      if (Job* job = writerJob(i)) startTool(i, *job);
    });
    return;
  }
  ports_.diagLog(format("Disc in [%s] [%s] is not blank", drive.c_str(), discType.c_str()));
  if (!rec.bAutoErase) {
    ports_.userLog(format("[%s] %s disc is not blank", ports_.caption().c_str(), rec.szDiscType));
    return reject(
        format("Reject Writer [%s] when is not Auto-erase to %s", drive.c_str(), discType.c_str()));
  }
  if (!contains(discType, "RW") && !contains(discType, "RE")) {
    ports_.userLog(format("[%s] This disc is not capable to erase", ports_.caption().c_str()));
    return reject(
        format("Reject Writer [%s] when is Auto-erase to %s", drive.c_str(), discType.c_str()));
  }
  startEraser(i, discType);
}

void JobEngine::startTool(int i, Job& job) {
  auto& w = writers_[i];
  const std::string drive = driveOf(i);
  const std::string type = job.rec.szJobType;
  Tool tool;
  std::string action = "burn", source = job.rec.szJobFile, line;
  bool hidden = true;
  if (type == "Burn Data") {
    tool = Tool::Trimbel;
    hidden = false;
    line = format("Calling Trimbel to burn disc in [%s]", drive.c_str());
  } else if (type == "Burn Image" || type == "Copy Disc") {
    tool = Tool::Corvath;
    if (job.rec.bEmulate) action = "EMULATE";
    source = job.rec.szImageFile;
  } else if (type == "Burn Audio" || type == "Copy Audio CD") {
    tool = Tool::Sundral;
    line = format("Calling Sundral to burn disc in [%s]", drive.c_str());
  } else if (type == "Burn Video") {
    tool = Tool::Lumerra;
    line = format("Call Lumerra to burn disc in [%s]", drive.c_str());
  } else {
    w.bWorkerBusy = false;
    RejectDisc(drive);
    abortJob(job, format("no burner for the job type [%s]", type.c_str()));
    return;
  }
  const std::vector<std::string> args{"--CALLER", ports_.caption(), "--action", action,
                                      "--source", source,           "--target", drive,
                                      "--speed",  job.rec.szSpeed};
  ports_.diagLog(line.empty() ? plat::joinCommandLine(args) : line);
  std::string error;
  w.nWorkerSeconds = 0;
  w.bWorkerBusy = true;
  if (!ports_.startTool(tool, args, hidden, &error)) {
    // A burner that is not there cannot burn any disc of the job: the disc
    // goes out and the job ends visibly instead of rejecting every disc.
    w.bWorkerBusy = false;
    RejectDisc(drive);
    abortJob(job, format("%s could not be started: %s", toolName(tool), error.c_str()));
  }
}

void JobEngine::startEraser(int i, const std::string& discType) {
  auto& w = writers_[i];
  const std::string drive = driveOf(i);
  const std::string line =
      format("Calling Eraser to erase [%s] in [%s]", discType.c_str(), drive.c_str());
  ports_.diagLog(line);
  ports_.userLog(line);
  const std::vector<std::string> args{"--CALLER", ports_.caption(), "--action",
                                      "erase",    "--target",       drive};
  std::string error;
  w.nWorkerSeconds = 0;
  w.bWorkerBusy = true;
  if (!ports_.startTool(Tool::Eraser, args, true, &error)) {
    w.bWorkerBusy = false;
    ports_.userLog(
        format("[%s] Eraser could not be started: %s", ports_.caption().c_str(), error.c_str()));
    RejectDisc(drive);
  }
}

// A writer whose job is gone: a disc it holds leaves the robot by the reject
// place (it is no copy of any job); a writer without a disc is idle again.
void JobEngine::orphanDisc(int i) {
  auto& w = writers_[i];
  w.bWorkerBusy = false;
  w.bAwaitingDisc = false;
  switch (w.nState) {
    case kWriterLoaded:
    case kWriterDiscSeen:
    case kWriterWorking:
    case kWriterToPrinter:
      RejectDisc(driveOf(i));
      break;
    case kWriterLoadSent:
    case kWriterUnloadSent:
    case kWriterRejectSent:
      break;  // the answer settles it
    default:
      setWriterState(i, kWriterIdle);
      break;
  }
}

}  // namespace kestrin
