// A writer's disc check: the disc-information tool on the reported disc, the
// decision on its answer (burn, erase or reject), and the start of the
// burner of the job's type or of the eraser.
#include <memory>
#include <vector>

#include "platform/core/process.h"
#include "platform/core/text.h"
#include "queue/engine/burner_options.h"
#include "frame/device_tables.h"
#include "queue/engine/cycle_host.h"
#include "queue/engine/writer_cycle.h"
#include "suite/audio_job.h"
#include "suite/tool_answers.h"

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

// A disc of another kind than the job asks (an image job takes any kind).
bool wrongKind(const JobRecord& rec, const std::string& discType) {
  if (std::string(rec.szJobType) == "Burn Image") return false;
  return (rec.bCD && !contains(discType, "CD")) || (rec.bDVD && !contains(discType, "DVD")) ||
         (rec.bBD && !contains(discType, "BD"));
}

}  // namespace

void WriterCycle::startDiscCheck() {
  if (const Job* job = this->job(); job && dropsUnburnedDiscs(*job))
    return leaveUnburned(*job);
  EnginePorts& ports = host_->ports();
  const std::string drive = this->drive();
  const std::vector<std::string> args{"--caller", ports.caption(), "--target", drive};
  ports.diagLog("Calling Testrel [" + plat::joinCommandLine(args) + "]");
  std::string error;
  if (startWorker(Tool::Testrel, args, true, &error)) return;
  Job* job = this->job();
  if (!job) return orphan();
  host_->RejectDisc(drive);
  host_->abortJob(*job, "the disc-information tool could not be started: " + error);
}

bool WriterCycle::startWorker(Tool tool, const std::vector<std::string>& args, bool hidden,
                              std::string* error) {
  const std::uint64_t run = ++workerRun_;
  worker_ = tool;
  workerSeconds_ = 0;
  workerBusy_ = true;
  std::weak_ptr<bool> alive = host_->aliveMark();
  workerId_ = host_->ports().startWorker(tool, args, hidden, error, [this, alive, run] {
    if (auto a = alive.lock(); a && *a) workerEnded(run);
  });
  if (workerId_ != 0) return true;
  workerBusy_ = false;
  return false;
}

// The program ended. Every record it sent was acknowledged to it before it
// ended: they are all handled first, so a final record still on its way
// through the mailbox or the record pump is never taken for missing,
// however slow the machine.
void WriterCycle::workerEnded(std::uint64_t run) {
  if (!host_->handleDeliveredRecords()) {
    // Seen from inside a record's handler: once that handler is done.
    return host_->later(0, [this, run] { workerEnded(run); });
  }
  if (run != workerRun_ || !workerBusy_) return;
  workerBusy_ = false;
  EnginePorts& ports = host_->ports();
  const std::string line =
      plat::format("[%s] %s on %s ended without a result", ports.caption().c_str(),
                   toolName(worker_), drive().c_str());
  Job* job = this->job();
  if (!job) {
    ports.userLog(line);
    return orphan();
  }
  rejectFailed(*job, line);
}

void WriterCycle::rejectDisc(const std::string& line) {
  host_->ports().userLog(line);
  host_->ports().diagLog(line);
  host_->RejectDisc(drive());
}

void WriterCycle::rejectFailed(Job& job, const std::string& line) {
  forgetWorker();
  rejectDisc(line);
  host_->discFailed(*this, job);
}

void WriterCycle::leaveUnburned(const Job& job) {
  forgetWorker();
  rejectDisc(plat::format("[%s] The disc in %s leaves unburned: job %s is %s",
                          host_->ports().caption().c_str(), drive().c_str(), job.rec.szJobTitle,
                          std::string(jobStatusText(job.rec.status())).c_str()));
}

void WriterCycle::discChecked(const PeerRecord& reply) {
  forgetWorker();
  if (state_ != kWriterDiscSeen) return;  // not the answer this writer waits for
  Job* job = this->job();
  if (!job) return orphan();
  if (dropsUnburnedDiscs(*job)) return leaveUnburned(*job);
  EnginePorts& ports = host_->ports();
  const std::string drive = this->drive();
  const std::string& discType = reply.result;
  const std::vector<std::string> info = lines(reply.info);
  ports.diagLog(plat::format("TestrelNotify: [%s] [%s] [%s] ", drive.c_str(), discType.c_str(),
                             info[0].c_str()) +
                (info.size() > 1 ? info[1] : std::string()));
  // Blank by the answer's form: a recorded disc whose label reads "Blank"
  // is not blank.
  const std::optional<suite::DiscInfo> disc = suite::readDiscInfo(discType, reply.info);
  const bool blank = disc && disc->kind == suite::DiscInfo::Kind::Blank;
  if (earlierDisc_ && !earlierDiscFits(*job, discType, blank)) return;
  if (discType == "Empty") {
    awaitingDisc_ = false;
    return rejectFailed(
        *job, plat::format("Reject Writer [%s] with %s", drive.c_str(), discType.c_str()));
  }
  const JobRecord& rec = job->rec;
  if (wrongKind(rec, discType)) {
    const std::string line =
        plat::format("[%s] disc required, not %s", rec.szDiscType, discType.c_str());
    ports.userLog(line);
    ports.diagLog(line);
    return rejectFailed(
        *job, plat::format("Reject Writer [%s] with %s", drive.c_str(), discType.c_str()));
  }
  if (blank && rec.bBD) {
    const auto megabytes = static_cast<long>(disc->freeMb);
    if ((rec.bDL && megabytes < 40000) || (rec.bXL && megabytes < 80000))
      return rejectFailed(
          *job,
          plat::format(rec.bDL ? "%s disc is not BD DL" : "%s disc is not BD XL", drive.c_str()));
  }
  bool blankHoldsNow = false;
  if (blank && job->audioSectors > 0) {
    // An audio CD is measured against the blank in the writer: no blank of
    // its kind holds more, so the job ends at this disc, which leaves
    // unburned.
    const std::uint64_t holds = audiojob::blankSectorsOfMb(disc->freeMb);
    if (const std::string why = audiojob::blankTooSmallText(job->audioSectors, holds);
        !why.empty()) {
      forgetWorker();
      rejectDisc(
          plat::format("[%s] Reject Writer [%s]: the blank %s is too short for the tracks "
                       "and leaves unburned",
                       ports.caption().c_str(), drive.c_str(), discType.c_str()));
      return host_->abortJob(*job, why);
    }
    blankHoldsNow = !job->audioBlankHolds;
    job->audioBlankHolds = true;
  }
  if (blank) {
    setState(kWriterWorking);
    workerSeconds_ = 0;
    workerBusy_ = true;
    const std::uint64_t serial = job->serial;
    host_->later(settle(host_->burnerDelay()), [this, serial] {
      if (jobSerial_ != serial || state_ != kWriterWorking) return;
      Job* job = this->job();
      if (!job) return orphan();
      if (dropsUnburnedDiscs(*job)) return leaveUnburned(*job);
      startBurner(*job);
    });
    // A job that loaded one disc until a blank was seen to hold it loads
    // the others now.
    if (blankHoldsNow) host_->LoadNextDisc(*job);
    return;
  }
  ports.diagLog(plat::format("Disc in [%s] [%s] is not blank", drive.c_str(), discType.c_str()));
  if (!rec.bAutoErase) {
    ports.userLog(
        plat::format("[%s] %s disc is not blank", ports.caption().c_str(), rec.szDiscType));
    return rejectFailed(*job, plat::format("Reject Writer [%s] when is not Auto-erase to %s",
                                           drive.c_str(), discType.c_str()));
  }
  if (!contains(discType, "RW") && !contains(discType, "RE")) {
    ports.userLog(plat::format("[%s] This disc is not capable to erase", ports.caption().c_str()));
    return rejectFailed(*job, plat::format("Reject Writer [%s] when is Auto-erase to %s",
                                           drive.c_str(), discType.c_str()));
  }
  startEraser(discType);
}

bool WriterCycle::earlierDiscFits(const Job& job, const std::string& discType, bool blankDisc) {
  earlierDisc_ = false;
  const RobotQueue* robot = host_->robotOf(job);
  const bool blank = blankDisc && !wrongKind(job.rec, discType);
  const bool needed = robot && host_->runningJob(*robot) == &job &&
                      job.rec.nDoneDiscs + host_->discsUnderWay(job) <= job.rec.nCopies;
  if (blank && needed) {
    host_->ports().userLog(plat::format("[%s] The blank disc in [%s] becomes a copy of %s",
                                         host_->ports().caption().c_str(), drive().c_str(),
                                         job.rec.szJobTitle));
    return true;
  }
  rejectDisc(
      plat::format("[%s] Disc of an earlier run in [%s]: it is no blank disc job %s needs "
                   "(%s %s) and leaves",
                   host_->ports().caption().c_str(), drive().c_str(), job.rec.szJobTitle,
                   discType.c_str(), blankDisc ? "Blank" : "not blank"));
  return false;
}

void WriterCycle::startBurner(Job& job) {
  EnginePorts& ports = host_->ports();
  const std::string drive = this->drive();
  const std::string type = job.rec.szJobType;
  Tool tool;
  std::string action = "burn", source = job.rec.szJobFile, line;
  bool hidden = true;
  if (type == "Burn Data") {
    tool = Tool::Trimbel;
    hidden = false;
    line = plat::format("Calling Trimbel to burn disc in [%s]", drive.c_str());
  } else if (type == "Burn Image" || type == "Copy Disc") {
    tool = Tool::Corvath;
    action = imageBurnerAction(job.rec);
    source = job.rec.szImageFile;
  } else if (type == "Burn Audio" || type == "Copy Audio CD") {
    tool = Tool::Sundral;
    line = plat::format("Calling Sundral to burn disc in [%s]", drive.c_str());
  } else if (type == "Burn Video") {
    tool = Tool::Lumerra;
    line = plat::format("Call Lumerra to burn disc in [%s]", drive.c_str());
  } else {
    forgetWorker();
    host_->RejectDisc(drive);
    host_->abortJob(job, plat::format("no burner for the job type [%s]", type.c_str()));
    return;
  }
  const std::vector<std::string> args{"--CALLER", ports.caption(), "--action", action,
                                      "--source", source,          "--target", drive,
                                      "--speed",  job.rec.szSpeed};
  ports.diagLog(line.empty() ? plat::joinCommandLine(args) : line);
  forgetBurnResult();  // a result left from an earlier burn is no result of this one
  std::string error;
  if (startWorker(tool, args, hidden, &error)) return;
  // A burner that is not there cannot burn any disc of the job: the disc
  // goes out and the job ends visibly instead of rejecting every disc.
  host_->RejectDisc(drive);
  host_->abortJob(job,
                    plat::format("%s could not be started: %s", toolName(tool), error.c_str()));
}

void WriterCycle::startEraser(const std::string& discType) {
  EnginePorts& ports = host_->ports();
  const std::string drive = this->drive();
  const std::string line =
      plat::format("Calling Eraser to erase [%s] in [%s]", discType.c_str(), drive.c_str());
  ports.diagLog(line);
  ports.userLog(line);
  const std::vector<std::string> args{"--CALLER", ports.caption(), "--action",
                                      "erase",    "--target",      drive};
  std::string error;
  if (startWorker(Tool::Eraser, args, true, &error)) return;
  ports.userLog(
      plat::format("[%s] Eraser could not be started: %s", ports.caption().c_str(), error.c_str()));
  host_->RejectDisc(drive);
}

}  // namespace kestrin
