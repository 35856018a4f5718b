// The job engine's frame: construction and timers, the writers and printers
// of a robot, robot reservation, and the pauses and background work the
// cycles ask for.
#include "queue/engine/job_engine.h"

#include <QMetaObject>
#include <algorithm>

#include "platform/core/start_port.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"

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

JobEngine::JobEngine(QueueData& queues, const frame::WriterSlots& writers,
                     const frame::PrinterSlots& printers, EnginePorts& ports, QObject* parent)
    : QObject(parent),
      queues_(queues),
      writerSlots_(writers),
      printerSlots_(printers),
      ports_(ports) {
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
  for (int i = 0; i < frame::kDriveLetters; ++i) {
    writers_[std::size_t(i)].attach(*this, i);
    printers_[std::size_t(i)].attach(*this, i);
    writerPrinters_[std::size_t(i)].attach(*this, i, true);
  }

  tmrDiscReadyTimeout.setSingleShot(true);
  tmrDiscReadyTimeout.setInterval(plat::scaled(10000));
  connect(&tmrDiscReadyTimeout, &QTimer::timeout, this, &JobEngine::tmrDiscReadyTimeoutTimer);
  tmrSystemTimeoutCheck.setSingleShot(true);
  tmrSystemTimeoutCheck.setInterval(plat::scaled(20000));
  connect(&tmrSystemTimeoutCheck, &QTimer::timeout, this, &JobEngine::tmrSystemTimeoutCheckTimer);
  tmrSystemTimeoutCheck.start();
  tmrRetryRobots.setSingleShot(true);
  tmrRetryRobots.setInterval(plat::scaled(5000));
  connect(&tmrRetryRobots, &QTimer::timeout, this, &JobEngine::tmrRetryRobotsTimer);
  tmrRetryRobots.start();

  // A job that leaves its list is forgotten by every writer at once.
  connect(&queues_, &QueueData::jobRemoving, this, [this](Job* job) {
    if (job) unbindJob(*job);
  });
}

JobEngine::~JobEngine() {
  *alive_ = false;
  for (auto& [serial, stop] : preparationStops_) *stop = true;
  labels_.stopChecks();
  for (auto& worker : background_)
    if (worker.thread.joinable()) worker.thread.join();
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

// A thread the system refuses (after the retries of a refused start) does
// not lose the work: it runs on the main thread at its next turn, and its
// result is handed over as always.
void JobEngine::inBackground(std::function<int()> work, std::function<void(int)> done) {
  endFinishedBackground();
  std::weak_ptr<bool> alive = alive_;
  auto finished = std::make_shared<std::atomic<bool>>(false);
  auto shared = std::make_shared<std::pair<std::function<int()>, std::function<void(int)>>>(
      std::move(work), std::move(done));
  plat::ThreadStart started = plat::startThread(
      [this, alive, finished, shared] {
        const int result = shared->first();
        if (auto a = alive.lock(); a && *a) {
          QMetaObject::invokeMethod(
              this,
              [this, alive, shared, result] {
                auto a = alive.lock();
                if (!a || !*a) return;
                shared->second(result);
                if (*a) endFinishedBackground();  // unless done() ended the engine
              },
              Qt::QueuedConnection);
        }
        *finished = true;
      },
      "the queue manager's background work");
  if (started.started()) {
    background_.push_back({std::move(started.thread), std::move(finished)});
    return;
  }
  ports_.diagLog(started.error + "; the work runs on the main thread");
  QMetaObject::invokeMethod(
      this,
      [alive, shared] {
        if (auto a = alive.lock(); !a || !*a) return;
        const int result = shared->first();
        if (auto a = alive.lock(); a && *a) shared->second(result);
      },
      Qt::QueuedConnection);
}

void JobEngine::endFinishedBackground() {
  std::erase_if(background_, [](Background& worker) {
    if (!*worker.finished) return false;
    worker.thread.join();  // its work is done: the thread is ending
    return true;
  });
}

bool JobEngine::handleDeliveredRecords() {
  if (pump_->handling()) return false;
  ports_.takeDeliveredMessages();
  pump_->drainAll();
  return true;
}

// ---------------------------------------------------------------- writers

WriterCycle* JobEngine::writerOfLetter(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return nullptr;
  return &writers_[std::size_t(letter - 'A')];
}

// A writer that waits for an answer takes it even when its robot has gone
// offline meanwhile.
WriterCycle* JobEngine::writerOfDevice(const std::string& device) {
  if (device.size() < 2 || device[1] != ':') return nullptr;
  WriterCycle* writer = writerOfLetter(device[0]);
  return writer && (writer->online() || writer->state() != kWriterIdle) ? writer : nullptr;
}

Job* JobEngine::writerJob(int index) const {
  if (index < 0 || index >= frame::kDriveLetters) return nullptr;
  return writers_[std::size_t(index)].job();
}

RobotQueue* JobEngine::robotOf(const Job& job) const { return queues_.robot(job.robotId); }

std::string JobEngine::callNameOf(const Job& job) const {
  if (const RobotQueue* robot = robotOf(job); robot && !robot->szCallName.empty())
    return robot->szCallName;
  return job.rec.szCallName;
}

std::vector<WriterCycle*> JobEngine::robotWriters(const std::string& robotId) {
  std::vector<WriterCycle*> list;
  for (WriterCycle& writer : writers_)
    if (writer.online() && robotId == writer.slot().szAutoloaderKey) list.push_back(&writer);
  return list;
}

void JobEngine::unbindJob(const Job& job) {
  for (WriterCycle& writer : writers_)
    if (writer.worksFor(job)) writer.unbind();
  forEachPrinter([&](PrinterCycle& printer) {
    if (printer.worksFor(job) && printer.idle()) printer.unbind();
  });
  labels_.forget(job);
}

// A writer takes a job's discs when it is present now, holds no disc and
// waits for no answer (of this job or another), and was not left out of the
// job after failing.
bool JobEngine::writerFree(const WriterCycle& writer, const Job& job) const {
  return writer.online() && writer.state() == kWriterIdle &&
         job.robotId == writer.slot().szAutoloaderKey &&
         !(job.writersLeftOut & (1u << (writer.letter() - 'A')));
}

// Every free writer and every printer of the job's robot works for the job;
// a writer that is busy joins when it is free (sendLoads).
void JobEngine::bindDevices(Job& job) {
  for (WriterCycle& writer : writers_)
    if (writerFree(writer, job)) writer.bind(job);
  for (PrinterCycle& printer : printers_)
    if (printer.online() && printer.idle() && job.robotId == printer.robotId()) printer.bind(job);
}

int JobEngine::discsUnderWay(const Job& job) const {
  const auto underWay = [&](const auto& device) {
    return device.worksFor(job) && device.discUnderWay();
  };
  return static_cast<int>(std::count_if(writers_.begin(), writers_.end(), underWay) +
                          std::count_if(printers_.begin(), printers_.end(), underWay));
}

bool JobEngine::writersBusy(const Job& job) const {
  return std::any_of(writers_.begin(), writers_.end(),
                     [&](const auto& w) { return w.worksFor(job) && w.state() != kWriterIdle; }) ||
         std::any_of(printers_.begin(), printers_.end(),
                     [&](const auto& p) { return p.worksFor(job) && !p.idle(); });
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
      plat::format("[%s] The robots manager could not be started for %s %s: %s",
                   ports_.caption().c_str(), action.c_str(), target.c_str(), error.c_str());
  ports_.userLog(line);
  ports_.diagLog(line);
  return false;
}

void JobEngine::setStatus(Job& job, JobStatus status) {
  if (status == JobStatus::Canceling || status == JobStatus::Aborted) {
    // Its tracks are no longer needed: their preparation stops.
    if (auto it = preparationStops_.find(job.serial); it != preparationStops_.end())
      *it->second = true;
  }
  queues_.setStatus(job, status);
  queues_.saveJobState(job);
  ports_.jobChanged(job.rec.nJobId);
}

bool dropsUnburnedDiscs(const Job& job) {
  const JobStatus s = job.rec.status();
  return s == JobStatus::Canceling || s == JobStatus::Aborted;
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

void JobEngine::ReserveAutoloader(const std::string& robotId, bool reserve, bool retry) {
  const std::string line = plat::format(
      reserve ? "Reseration autoloader [%s]" : "Release autoloader [%s]", robotId.c_str());
  ports_.diagLog(line);
  reservations_.sent(robotId, reserve, clock());
  robotCommand(reserve ? "Reserve" : "Release", robotId);
  if (retry) return;
  if (const RobotQueue* robot = queues_.robot(robotId); robot && !robot->isHistory()) {
    ports_.userLog(
        plat::format(reserve ? "[%s] Reserving autoloader %s" : "[%s] Releasing autoloader %s",
                     ports_.caption().c_str(), robot->szCallName.c_str()));
  } else {
    ports_.userLog(line);
  }
}

bool JobEngine::robotTaken(const RobotQueue& robot) const {
  return robot.bRobotReserved && !reservations_.releasing(robot.szAutoloaderKey);
}

// A robot another program holds is tried again only when its growing
// interval has passed, whatever asks for it meanwhile.
void JobEngine::takeRobot(const std::string& robotId) {
  if (reservations_.onItsWay(robotId)) return;
  RetryBackoff& held = reservations_.held(robotId);
  const auto now = clock();
  if (!held.due(now)) return;
  if (held.waiting()) held.tried(now, retryFirst, retryLongest);
  ReserveAutoloader(robotId, true, held.waiting());
}

void JobEngine::jobQueued(Job& job) {
  if (job.rec.status() != JobStatus::Waiting) return;
  RobotQueue* robot = robotOf(job);
  if (!robot || robot->isHistory()) return;
  if (robotTaken(*robot)) {
    // A reserved robot with nothing running takes the job at once.
    if (!robot->bJobProcessing) ProcessNextJob(robot->szAutoloaderKey);
    return;
  }
  // Behind a job that ran out of discs it waits for that job's Continue.
  if (robotNeedsTaking(*robot)) takeRobot(robot->szAutoloaderKey);
}

void JobEngine::robotOnline(const std::string& robotId) {
  RobotQueue* robot = queues_.robot(robotId);
  if (!robot || robot->isHistory()) return;
  // Jobs held only by the robot being offline, or by the end of the program
  // while they waited or ran, continue where their files left them. Jobs the
  // user canceled, or whose robot command failed, keep waiting for "Process".
  // Their state files are written together: one flush of the disk for a
  // queue of a thousand jobs, not a thousand.
  // A job whose file still says Waiting (held only for this start) needs
  // no write at all.
  std::vector<Job*> toWrite;
  for (auto& job : robot->JobList) {
    if (!job->resumeWhenOnline) continue;
    job->resumeWhenOnline = false;
    if (job->rec.status() != JobStatus::Pending) continue;
    const bool fileSaysSo = job->fileSaysWaiting && job->rec.nHeldBy == JobRecord::kHeldByEngine;
    queues_.setStatus(*job, JobStatus::Waiting);
    if (!fileSaysSo) toWrite.push_back(job.get());
  }
  // (Each status change reached the windows already: no second refresh of
  // every row, which would look each job up among all of them.)
  queues_.saveJobStates(toWrite);
  if (Job* waiting = robot->firstJob(JobStatus::Waiting)) jobQueued(*waiting);
}

void JobEngine::ResumePendingJobs(const std::string& robotId) {
  RobotQueue* robot = queues_.robot(robotId);
  if (!robot) return;
  std::vector<Job*> resumed;
  for (auto& job : robot->JobList) {
    if (job->rec.status() != JobStatus::Pending || job->rec.nHeldBy == JobRecord::kHeldByUser)
      continue;
    queues_.setStatus(*job, JobStatus::Waiting);
    resumed.push_back(job.get());
  }
  queues_.saveJobStates(resumed);
}

// ---------------------------------------------------------------- writers left over

std::filesystem::path JobEngine::journalOf(const std::string& robotId) const {
  return QueueFolder::forRobot(robotId);
}

// Once per robot and run, before its first job starts: discs that an earlier
// run of the program left in the robot's writers leave them (see
// WriterCycle::clearLeftover), and a printer's disc is printed or unloaded
// as the journal says (PrinterCycle::clearLeftover). Journal entries of
// devices that are not online are dropped with their device.
void JobEngine::clearWritersOnce(RobotQueue& robot) {
  const std::string robotId = robot.szAutoloaderKey;
  if (std::find(cleared_.begin(), cleared_.end(), robotId) != cleared_.end()) return;
  cleared_.push_back(robotId);
  const auto journal = journalOf(robotId);
  std::vector<UnloadEntry> entries = UnloadJournal::read(journal);
  settleMovesIntoPrinters(robotId, entries);
  std::vector<std::string> unloading;
  for (WriterCycle* writer : robotWriters(robotId)) {
    if (writer->state() != kWriterIdle) continue;
    const std::string drive = writer->drive();
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&](const UnloadEntry& e) { return e.drive == drive; });
    writer->clearLeftover(entry != entries.end() ? &*entry : nullptr);
    if (entry != entries.end()) unloading.push_back(drive);
  }
  for (PrinterCycle& printer : printers_) {
    if (!printer.online() || robotId != printer.robotId() || !printer.idle()) continue;
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const UnloadEntry& e) {
      return e.drive == printer.name();
    });
    if (entry == entries.end()) continue;
    unloading.push_back(entry->drive);
    printer.clearLeftover(*entry);
  }
  for (const auto& e : entries)
    if (std::find(unloading.begin(), unloading.end(), e.drive) == unloading.end())
      UnloadJournal::remove(journal, e.drive);
}

// A printer's entry that names the writer its disc came from: the move was
// not answered. The writer's drive tells where the disc is: still in the
// writer, it is the writer's burned disc to send on (its entry written again
// if it was gone, the printer's dropped: the printer is empty); gone from
// it, it is in the printer, and the writer holds nothing. A drive that
// cannot tell leaves both entries as they are.
void JobEngine::settleMovesIntoPrinters(const std::string& robotId,
                                        std::vector<UnloadEntry>& entries) {
  const auto journal = journalOf(robotId);
  std::vector<UnloadEntry> moves;
  for (const UnloadEntry& e : entries)
    if (e.mark == UnloadEntry::kToPrint && !e.source.empty()) moves.push_back(e);
  for (const UnloadEntry& move : moves) {
    const std::optional<bool> inWriter = ports_.discInDrive(move.source[0]);
    if (!inWriter) continue;
    const std::string& gone = *inWriter ? move.drive : move.source;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const UnloadEntry& e) { return e.drive == gone; }),
                  entries.end());
    UnloadJournal::remove(journal, gone);
    if (!*inWriter) continue;
    const UnloadEntry burned{move.source, 0, move.stateFile, UnloadEntry::kToPrint};
    if (UnloadJournal::add(journal, burned)) entries.push_back(burned);
    ports_.diagLog(plat::format("The burned disc bound for [%s] is still in [%s]",
                                move.drive.c_str(), move.source.c_str()));
  }
}

// ---------------------------------------------------------------- watchdogs

void JobEngine::tmrDiscReadyTimeoutTimer() {
  tmrDiscReadyTimeout.stop();
  bool keep = false;
  for (WriterCycle& writer : writers_)
    if (writer.detectTick(ports_.driveWatchOff(writer.letter()))) keep = true;
  for (PrinterCycle& printer : printers_)
    if (printer.detectTick()) keep = true;
  if (keep) tmrDiscReadyTimeout.start();
  bDetectTimerOn = tmrDiscReadyTimeout.isActive();
}

void JobEngine::armDetectTimer() {
  if (bDetectTimerOn && tmrDiscReadyTimeout.isActive()) return;
  bDetectTimerOn = true;
  tmrDiscReadyTimeout.start();
}

void JobEngine::tmrSystemTimeoutCheckTimer() {
  const auto now = WriterCycle::Clock::now();
  for (WriterCycle& writer : writers_) writer.watchdogTick(now);
  forEachPrinter([&](PrinterCycle& printer) { printer.watchdogTick(now); });
  tmrSystemTimeoutCheck.start();
}

}  // namespace kestrin
