// The job engine's frame: construction and timers, the writer table helpers,
// robot reservation, the choice and start of a robot's next job, the job
// states, and the watchdog that ends waits that never end.
#include "queue/engine/job_engine.h"

#include <QMetaObject>
#include <algorithm>

#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "queue/engine/engine_text.h"
#include "queue/engine/unload_journal.h"
#include "queue/model/job_reader.h"

namespace kestrin {

const char* toolName(Tool tool) {
  switch (tool) {
    case Tool::Harnel:
      return "Harnel";
    case Tool::Testrel:
      return "Testrel";
    case Tool::Trimbel:
      return "Trimbel";
    case Tool::Corvath:
      return "Corvath";
    case Tool::Sundral:
      return "Sundral";
    case Tool::Lumerra:
      return "Lumerra";
    case Tool::Eraser:
      return "Eraser";
    case Tool::Ulvic:
      return "Ulvic";
  }
  return "";
}

JobEngine::JobEngine(QueueData& queues, Writers& writers, Printers& printers, EnginePorts& ports,
                     QObject* parent)
    : QObject(parent), queues_(queues), writers_(writers), printers_(printers), ports_(ports) {
  PumpHandlers handlers;
  handlers.autoloader = [this](const plat::NotifyMessage& m) { HandleAutoloaderReply(m); };
  handlers.testrel = [this](const plat::NotifyMessage& m) { TestrelNotify(m); };
  handlers.burner = [this](const plat::NotifyMessage& m) { HandleBurnerReply(m); };
  handlers.eraser = [this](const plat::NotifyMessage& m) { HandleEraserReply(m); };
  handlers.command = [this](const std::string& text) {
    if (commandHandler_) commandHandler_(text);
  };
  handlers.plainUserLine = [this](const std::string& line) { ports_.userLog(line); };
  pump_ = std::make_unique<RecordPump>(std::move(handlers), this);

  tmrDiscReadyTimeout.setSingleShot(true);
  tmrDiscReadyTimeout.setInterval(plat::scaled(10000));
  connect(&tmrDiscReadyTimeout, &QTimer::timeout, this, &JobEngine::tmrDiscReadyTimeoutTimer);
  tmrSystemTimeoutCheck.setSingleShot(true);
  tmrSystemTimeoutCheck.setInterval(plat::scaled(20000));
  connect(&tmrSystemTimeoutCheck, &QTimer::timeout, this, &JobEngine::tmrSystemTimeoutCheckTimer);
  tmrSystemTimeoutCheck.start();

  // A job that leaves its list is forgotten by every writer at once.
  connect(&queues_, &QueueData::jobRemoving, this, [this](Job* job) {
    if (job) unbindJob(*job);
  });
}

JobEngine::~JobEngine() {
  *alive_ = false;
  for (auto& worker : trayCycles_)
    if (worker.joinable()) worker.join();
}

void JobEngine::setCommandHandler(std::function<void(const std::string&)> handler) {
  commandHandler_ = std::move(handler);
}

void JobEngine::later(int ms, std::function<void()> action) {
  std::weak_ptr<bool> alive = alive_;
  QTimer::singleShot(plat::scaled(ms), this, [alive, action = std::move(action)] {
    if (auto a = alive.lock(); a && *a) action();
  });
}

// ---------------------------------------------------------------- writers

int JobEngine::writerIndex(char letter) const {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return -1;
  return letter - 'A';
}

std::string JobEngine::driveOf(int writer) const {
  const char* name = writers_[writer].szDrive;
  if (name[0] != 0 && name[1] == ':') return std::string(name, 2);
  return std::string(1, static_cast<char>('A' + writer)) + ":";
}

// The writer a device answer names: "E:" (or a longer name that begins so).
int JobEngine::writerOfDevice(const std::string& device) const {
  if (device.size() < 2 || device[1] != ':') return -1;
  const int index = writerIndex(device[0]);
  if (index < 0 || writers_[index].szRegistryPath[0] == 0) return -1;
  return index;
}

Job* JobEngine::writerJob(int index) const {
  if (index < 0 || index >= frame::kDriveLetters || jobSerial_[index] == 0) return nullptr;
  Job* job = queues_.findJobBySerial(jobSerial_[index]);
  if (!job || !job->robot || job->robot->isHistory()) return nullptr;
  return job;
}

RobotQueue* JobEngine::robotOf(const Job& job) const { return queues_.robot(job.robotId); }

std::string JobEngine::robotIdOf(const Job& job) const { return job.robotId; }

std::string JobEngine::callNameOf(const Job& job) const {
  if (const RobotQueue* robot = robotOf(job); robot && !robot->szCallName.empty())
    return robot->szCallName;
  return job.rec.szCallName;
}

void JobEngine::bindWriter(int index, Job* job) {
  writers_[index].pJob = job;
  jobSerial_[index] = job ? job->serial : 0;
}

void JobEngine::setWriterState(int index, std::int32_t state) {
  writers_[index].nState = state;
  if (state == kWriterLoadSent || state == kWriterUnloadSent || state == kWriterRejectSent)
    commandSent_[index] = std::chrono::steady_clock::now();
}

void JobEngine::unbindJob(const Job& job) {
  for (int i = 0; i < frame::kDriveLetters; ++i) {
    if (jobSerial_[i] == job.serial) {
      jobSerial_[i] = 0;
      writers_[i].pJob = nullptr;
      writers_[i].bWorkerBusy = false;
    }
    if (printers_[i].pJob == &job) printers_[i].pJob = nullptr;
  }
}

std::vector<int> JobEngine::robotWriters(const std::string& robotId) const {
  std::vector<int> list;
  for (int i = 0; i < frame::kDriveLetters; ++i)
    if (writers_[i].szRegistryPath[0] != 0 && robotId == writers_[i].szAutoloaderKey)
      list.push_back(i);
  return list;
}

// Discs of the job in its writers that may still become copies: loads sent,
// loaded, seen, being checked, erased or burned. Unloads are already counted
// as done; rejects never become copies.
int JobEngine::discsUnderWay(const Job& job) const {
  int n = 0;
  for (int i = 0; i < frame::kDriveLetters; ++i) {
    if (jobSerial_[i] != job.serial) continue;
    switch (writers_[i].nState) {
      case kWriterLoadSent:
      case kWriterLoaded:
      case kWriterDiscSeen:
      case kWriterWorking:
      case kWriterToPrinter:
        ++n;
        break;
      default:
        break;
    }
  }
  return n;
}

bool JobEngine::writersBusy(const Job& job) const {
  for (int i = 0; i < frame::kDriveLetters; ++i)
    if (jobSerial_[i] == job.serial && writers_[i].nState != kWriterIdle) return true;
  return false;
}

// ---------------------------------------------------------------- commands

bool JobEngine::robotCommand(const std::string& action, const std::string& target,
                             const std::vector<std::string>& extra) {
  std::vector<std::string> args{"--caller", ports_.caption(), "--action",
                                action,     "--target",       target};
  args.insert(args.end(), extra.begin(), extra.end());
  std::string error;
  if (ports_.startTool(Tool::Harnel, args, true, &error)) return true;
  const std::string line =
      format("[%s] The robots manager could not be started for %s %s: %s", ports_.caption().c_str(),
             action.c_str(), target.c_str(), error.c_str());
  ports_.userLog(line);
  ports_.diagLog(line);
  return false;
}

void JobEngine::setStatus(Job& job, JobStatus status) {
  queues_.setStatus(job, status);
  ports_.jobChanged(job.rec.nJobId);
}

void JobEngine::setAutoCheckDisc(bool on) {
  const bool wasOn = AutoCheckDisc_;
  AutoCheckDisc_ = on;
  if (!on || wasOn) return;
  // Switched on: robots whose job ran out of discs try again by themselves.
  for (const auto& robot : queues_.robots()) {
    if (robot->isHistory() || !robot->firstJob(JobStatus::OutOfDiscs)) continue;
    const std::string id = robot->szAutoloaderKey;
    later(3000, [this, id] {
      if (AutoCheckDisc_) popContinue(id);
    });
  }
}

// ---------------------------------------------------------------- reservation

void JobEngine::ReserveAutoloader(const std::string& robotId, bool reserve) {
  const std::string line =
      format(reserve ? "Reseration autoloader [%s]" : "Release autoloader [%s]", robotId.c_str());
  ports_.diagLog(line);
  if (reserve && std::find(reserving_.begin(), reserving_.end(), robotId) == reserving_.end())
    reserving_.push_back(robotId);
  robotCommand(reserve ? "Reserve" : "Release", robotId);
  if (const RobotQueue* robot = queues_.robot(robotId); robot && !robot->isHistory()) {
    ports_.userLog(format(reserve ? "[%s] Reserving autoloader %s" : "[%s] Releasing autoloader %s",
                          ports_.caption().c_str(), robot->szCallName.c_str()));
  } else {
    ports_.userLog(line);
  }
}

void JobEngine::jobQueued(Job& job) {
  if (job.rec.status() != JobStatus::Waiting) return;
  RobotQueue* robot = robotOf(job);
  if (!robot || robot->isHistory()) return;
  if (robot->bRobotReserved) {
    // A reserved robot with nothing running takes the job at once.
    if (!robot->bJobProcessing) ProcessNextJob(robot->szAutoloaderKey);
    return;
  }
  if (std::find(reserving_.begin(), reserving_.end(), robot->szAutoloaderKey) == reserving_.end())
    ReserveAutoloader(robot->szAutoloaderKey, true);
}

void JobEngine::robotOnline(const std::string& robotId) {
  RobotQueue* robot = queues_.robot(robotId);
  if (!robot || robot->isHistory()) return;
  // Jobs held only by the robot being offline, or by the end of the program
  // while they waited or ran, continue where their files left them. Jobs the
  // user canceled, or whose robot command failed, keep waiting for "Process".
  for (auto& job : robot->JobList) {
    if (!job->resumeWhenOnline) continue;
    job->resumeWhenOnline = false;
    if (job->rec.status() == JobStatus::Pending) setStatus(*job, JobStatus::Waiting);
  }
  if (Job* waiting = robot->firstJob(JobStatus::Waiting)) jobQueued(*waiting);
}

void JobEngine::ResumePendingJobs(const std::string& robotId) {
  RobotQueue* robot = queues_.robot(robotId);
  if (!robot) return;
  for (auto& job : robot->JobList)
    if (job->rec.status() == JobStatus::Pending) setStatus(*job, JobStatus::Waiting);
}

// ---------------------------------------------------------------- writers left over

std::filesystem::path JobEngine::journalOf(const std::string& robotId) const {
  return UnloadJournal::pathFor(QueueFolder::forRobot(robotId));
}

// Once per robot and run, before its first job starts: discs that an earlier
// run of the program left in the robot's writers leave them. A disc of the
// unload journal is a finished copy: it goes to the output bin, and its job's
// count is brought up to it when the earlier run ended before saving it. Any
// other disc (a load, check or burn of the earlier run) goes to the reject
// place; it is no copy of any job.
void JobEngine::clearWritersOnce(RobotQueue& robot) {
  const std::string robotId = robot.szAutoloaderKey;
  if (std::find(cleared_.begin(), cleared_.end(), robotId) != cleared_.end()) return;
  cleared_.push_back(robotId);
  const auto journal = journalOf(robotId);
  const std::vector<UnloadEntry> entries = UnloadJournal::read(journal);
  for (int i : robotWriters(robotId)) {
    if (writers_[i].nState != kWriterIdle) continue;
    const std::string drive = driveOf(i);
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&](const UnloadEntry& e) { return e.drive == drive; });
    if (entry != entries.end()) {
      for (auto& job : robot.JobList) {
        if (job->stateFile.filename() != entry->stateFile) continue;
        if (job->rec.nDoneDiscs < entry->doneWith) {
          job->rec.nDoneDiscs = entry->doneWith;
          queues_.saveJobState(*job);
          ports_.jobChanged(job->rec.nJobId);
        }
      }
      ports_.diagLog(format("Finished disc of an earlier run in [%s]", drive.c_str()));
      journalUnload_[i] = true;
      setWriterState(i, kWriterUnloadSent);
      robotCommand("unload", drive);
      ports_.userLog(format("Unloading disc from [%s]", drive.c_str()));
      continue;
    }
    if (!ports_.discInDrive(drive[0])) continue;
    ports_.diagLog(format("Disc of an earlier run in [%s]", drive.c_str()));
    hasDiscMark_[i] = true;  // never counted as a disc of this run
    RejectDisc(drive);
  }
  // Entries for writers that are not online are dropped with their drive.
  for (const auto& e : entries) {
    const int i = writerOfDevice(e.drive);
    if (i < 0 || !journalUnload_[i]) UnloadJournal::remove(journal, e.drive);
  }
}

// ---------------------------------------------------------------- next job

void JobEngine::ProcessNextJob(const std::string& robotId) {
  if (!runStarted_) {
    runStarted_ = true;
    ports_.startDriveWatch();
  }
  RobotQueue* robot = queues_.robot(robotId);
  if (!robot || robot->isHistory()) return;
  robot->bJobProcessing = false;
  ports_.diagLog(format("Setting JobProcessing off to [%s]", robot->szCallName.c_str()));

  // One running job per robot: Processing, Out of Discs or Canceling.
  for (auto& job : robot->JobList) {
    const JobStatus s = job->rec.status();
    if (s == JobStatus::Processing || s == JobStatus::OutOfDiscs || s == JobStatus::Canceling) {
      ports_.diagLog(format("[%s] Job %s is marked still in processing.", robot->szCallName.c_str(),
                            job->rec.szJobTitle));
      robot->bJobProcessing = true;
      return;
    }
  }
  bool started = false;
  if (Job* waiting = robot->firstJob(JobStatus::Waiting)) {
    ports_.diagLog(format("Setting JobProcessing on to [%s] with waiting job %s",
                          robot->szCallName.c_str(), waiting->rec.szJobTitle));
    robot->bJobProcessing = true;
    started = true;
    StartJob(*waiting);
  }
  // StartJob may have ended the job at once (a job the engine cannot run).
  robot = queues_.robot(robotId);
  if (!robot) return;
  if (!started && robot->bRobotReserved) ReserveAutoloader(robotId, false);
  for (auto it = robot->JobList.rbegin(); it != robot->JobList.rend(); ++it) {
    if ((*it)->rec.status() == JobStatus::Finished) {
      MoveJobToHistory(**it);
      break;
    }
  }
}

void JobEngine::StartJob(Job& job) {
  plat::copyToField(job.rec.szStartTime, jobTimeStamp());
  setStatus(job, JobStatus::Processing);
  ports_.diagLog(format("Process NewJob [%s]", job.rec.szJobTitle));
  const std::string type = job.rec.szJobType;
  const std::string robotId = robotIdOf(job);
  RobotQueue* robot = robotOf(job);
  if (!isKnownJobType(type)) {
    abortJob(job, format("unknown job type [%s]", type.c_str()));
    return;
  }
  if (type == "Burn Audio") NormalizeAudioJob(job.rec.szJobFile, ports_);

  for (int i : robotWriters(robotId)) {
    bindWriter(i, &job);
    writers_[i].bWorkerBusy = false;
  }
  for (auto& printer : printers_)
    if (printer.szRegistryPath[0] != 0 && robotId == printer.szAutoloaderKey) printer.pJob = &job;
  queues_.saveJobState(job);
  ports_.userLog(format("[%s] Start job %s", ports_.caption().c_str(), job.rec.szJobTitle));

  const std::string style = robot ? robot->szStyle : std::string();
  if (style != "Writer only" && style != "Writer-Printer") {
    abortJob(job, format("no disc cycle for a robot of the style [%s]", style.c_str()));
    return;
  }
  if (robotWriters(robotId).empty()) {
    abortJob(job, "the robot has no writer online");
    return;
  }
  if (job.rec.nLabelFromDesign == 1) {
    std::string design = job.rec.szJobFile;
    if (design.size() >= 3) design.replace(design.size() - 3, 3, "jvd");
    for (auto& printer : printers_) {
      if (printer.szRegistryPath[0] != 0 && robotId == printer.szAutoloaderKey) {
        plat::copyToField(printer.szPrintFile, design);
        printer.bPrintFileReady = true;
      }
    }
  }
  LoadNextDisc(job);
}

void JobEngine::abortJob(Job& job, const std::string& why) {
  setStatus(job, JobStatus::Aborted);
  queues_.saveJobState(job);
  const std::string line =
      format("[%s] Job %s is aborted by error.", callNameOf(job).c_str(), job.rec.szJobTitle);
  ports_.diagLog(line + " " + why);
  ports_.userLog(line);
  ports_.userLog(format("[%s] %s: %s", ports_.caption().c_str(), job.rec.szJobTitle, why.c_str()));
  emit jobEnded(job.rec.nJobId);
  // Discs of the job still in its writers leave the robot; the robot goes
  // on with its next job once they are out.
  for (int i = 0; i < frame::kDriveLetters; ++i) {
    if (jobSerial_[i] != job.serial) continue;
    const std::int32_t s = writers_[i].nState;
    if (s == kWriterLoaded || s == kWriterDiscSeen || s == kWriterWorking ||
        s == kWriterToPrinter) {
      writers_[i].bWorkerBusy = false;
      RejectDisc(driveOf(i));
    }
  }
  afterJobLeftRobot(job);
}

// An aborted job: once no writer of it holds a disc or waits for an answer,
// the writers are free and the robot takes its next job.
void JobEngine::afterJobLeftRobot(Job& job) {
  if (writersBusy(job)) return;
  const std::string robotId = robotIdOf(job);
  unbindJob(job);
  ProcessNextJob(robotId);
}

void JobEngine::popContinue(const std::string& robotId) {
  for (int i : robotWriters(robotId)) {
    Job* job = writerJob(i);
    if (!job) continue;
    if (job->rec.status() != JobStatus::OutOfDiscs && job->rec.status() != JobStatus::Processing)
      return;
    setStatus(*job, JobStatus::Processing);
    if (RobotQueue* robot = robotOf(*job)) {
      robot->bOutOfDiscs = false;
      robot->bJobProcessing = true;
      // A robot released while its bin was empty is taken again.
      if (!robot->bRobotReserved &&
          std::find(reserving_.begin(), reserving_.end(), robotId) == reserving_.end())
        ReserveAutoloader(robotId, true);
    }
    LoadNextDisc(*job);
    return;
  }
}

// ---------------------------------------------------------------- watchdog

void JobEngine::tmrSystemTimeoutCheckTimer() {
  const auto now = std::chrono::steady_clock::now();
  const auto answerLimit = plat::scaled(kAnswerLimit * 1000LL);
  for (int i = 0; i < frame::kDriveLetters; ++i) {
    auto& w = writers_[i];
    Job* job = writerJob(i);
    if (w.bWorkerBusy) {
      // nWorkerSeconds is reset by every start and record; a reset since the
      // last check starts the clock again.
      if (w.nWorkerSeconds == 0) workerSince_[i] = now;
      w.nWorkerSeconds += 20;
      const bool large = job && (job->rec.bBD || job->rec.bDL || job->rec.bXL);
      const int limit = large ? kWorkerLimitLarge : kWorkerLimit;
      if (w.nWorkerSeconds >= limit && now - workerSince_[i] >= minimumWait) {
        w.bWorkerBusy = false;
        if (job) {
          const std::string robotId = robotIdOf(*job);
          abortJob(*job, format("no answer from the tool on %s", driveOf(i).c_str()));
          ResumePendingJobs(robotId);
        }
      }
    }
    const bool awaitsAnswer = w.nState == kWriterLoadSent || w.nState == kWriterUnloadSent ||
                              w.nState == kWriterRejectSent;
    if (awaitsAnswer &&
        now - commandSent_[i] >= std::max<std::chrono::milliseconds>(answerLimit, minimumWait)) {
      const std::string line = format("[%s] No answer from the robots manager for [%s]",
                                      ports_.caption().c_str(), driveOf(i).c_str());
      if (job) {
        if (w.nState == kWriterUnloadSent) unloadNotDone(i, *job, false);
        commandFailed(i, *job, line);
      } else {
        ports_.userLog(line);
        setWriterState(i, kWriterIdle);
      }
    }
  }
  tmrSystemTimeoutCheck.start();
}

}  // namespace kestrin
