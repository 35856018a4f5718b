// The queue manager's job engine: takes each robot's jobs from the queues to
// finished discs. It reserves a robot, starts its first waiting job, loads
// discs into every free writer, ends the job into the history and starts
// the next job or releases the robot. Each writer runs its own disc cycle
// (WriterCycle): it waits for its disc to be reported, has it checked by the
// disc-information tool, starts the burner or the eraser or has the disc
// rejected, and sends it on.
//
// Widget-free and event-driven: records and commands come through the record
// pump, detections through OnDiscReady, all on the main thread, one at a
// time. Nothing sleeps: the pauses the cycle asks for are single-shot timers,
// and every wait for a robot answer, a disc or a tool has a time-out that
// ends in its error path.
//
// Rules that keep discs safe in every answer order:
//  - a disc counts towards the copies from its load on (loads still waiting
//    for their answer included), so no extra disc is ever loaded;
//  - a disc counts as done when its unload is decided (the state file is
//    saved before the wait for its tray and before the robots manager is
//    asked), so a program killed while a disc travels to the output bin
//    never burns a further copy for it, and no extra disc is loaded while it
//    waits; the count is never given back on a guess: an unload that did not
//    happen leaves the disc waiting in its writer and is sent again, and an
//    answer that never comes is settled by asking the drive where the disc is;
//  - a job that cannot succeed ends Aborted before any disc moves, three
//    failed discs in a row leave a writer out of the job or end it, and an
//    Aborted job goes to the history;
//  - the robot is released only when nothing of it is in the robot or on
//    its way; what no answer wakes (a robot held by another program or lost
//    with the robots manager, a full output bin, a job held by a failed
//    robot command, a free writer of a running job) is retried on a timer,
//    the waiting states at growing intervals and told only when they begin
//    and end; jobs behind one that ran out of discs wait for its Continue;
//  - a copy is counted only for a disc whose burn on that writer ended OK;
//    an unload asked for any other disc, or a tray report meant for another
//    command, never turns a reject into an unload;
//  - a writer remembers its job by the job's serial: a job removed while a
//    writer still points at it is never touched again;
//  - an answer is acted on only when the writer waits for it, so answers
//    meant for an earlier run of the program change nothing;
//  - a disc counted as done is written into the robot's unload journal
//    before the count, and the first reservation of a robot in a run of the
//    program clears its writers: a counted disc still in a writer is unloaded
//    (and counted when the count never reached the state file), any other
//    disc an earlier run left behind is rejected.
#pragma once

#include <QObject>
#include <QTimer>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "frame/device_tables.h"
#include "platform/core/timescale.h"
#include "platform/mailbox/notify_message.h"
#include "queue/engine/cycle_host.h"
#include "queue/engine/engine_ports.h"
#include "queue/engine/job_labels.h"
#include "queue/engine/printer_cycle.h"
#include "queue/engine/record_pump.h"
#include "queue/engine/retry_backoff.h"
#include "queue/engine/robot_reservations.h"
#include "queue/engine/writer_cycle.h"
#include "queue/model/queue_data.h"
#include "suite/jobfile.h"

namespace kestrin {

// Audio job preparation (off the main thread): for a "Burn Audio" job
// (`normalize`), every track that is not CD audio as it stands (an MP3, a
// WMA, a mono or other WAV file, or a CD audio WAV with chunks in front of
// its format and data chunks) is made so in a "tmp~<n>_<stamp>.wav" file
// beside the job file, and the job's lines are pointed at the copies; then
// the tracks are checked for an audio CD. The job file itself is rewritten
// by SavePreparedJob, on the engine's thread and only while the job is still
// queued, so a job that ended meanwhile never comes back. DeleteTempAudio
// removes those copies at the end of the job (never the user's own files).
//
// Nothing is written before the tracks' lengths are known to go on a CD
// (read from their headers and packets) and the disk beside the job file
// has room for the copies; `keepGoing` (when given) is asked all along, as
// the tracks are read and between blocks of a copy or a decode, and false
// stops the preparation (`stopped`).
struct PreparationHooks {
  std::function<bool()> keepGoing;
  // Free bytes where the copies go (plat::freeSpace when not given).
  std::function<std::optional<std::uint64_t>(const std::filesystem::path&)> freeSpace;
};
struct AudioPreparation {
  std::string problem;                        // why the job cannot be burned; empty when it can
  std::vector<std::string> lines;             // for the logs
  std::vector<std::filesystem::path> copies;  // the "tmp~" files made
  std::vector<jobfile::Line> jobLines;        // the job file's lines, pointed at the copies
  std::uint64_t sectors = 0;                  // the disc's length, pauses included
  bool stopped = false;
};
AudioPreparation PrepareAudioJob(const std::filesystem::path& jobFile, bool normalize,
                                 const std::string& stamp, const PreparationHooks& hooks = {});
// The room the copies take beyond their own bytes (the file system's
// blocks, the job's other files).
inline constexpr std::uint64_t kAudioCopyReserve = 16ull << 20;
// Writes the prepared lines into the job file when copies were made; false
// (with `error`) when it cannot be written.
bool SavePreparedJob(const std::filesystem::path& jobFile, const AudioPreparation& prep,
                     std::string* error);
// Its lines go to the day log.
std::vector<std::string> DeleteTempAudio(const std::filesystem::path& jobFile);

class JobEngine : public QObject, private CycleHost {
  Q_OBJECT
 public:
  // `writers` and `printers` are the frame's device tables (what the
  // autoloader scan found); the engine only reads them.
  JobEngine(QueueData& queues, const frame::WriterSlots& writers,
            const frame::PrinterSlots& printers, EnginePorts& ports, QObject* parent = nullptr);
  ~JobEngine() override;

  // ---- record pump (records and command texts in arrival order)
  RecordPump& pump() { return *pump_; }
  void post(frame::QueuedMessage message) { pump_->post(std::move(message)); }
  // Kind-1002 texts go here (the command channel).
  void setCommandHandler(std::function<void(const std::string&)> handler);

  // ---- entry points of the program
  // A job entered its robot's list (read from a job file, or loaded at
  // start): a Waiting job reserves its robot when the robot is not reserved.
  void jobQueued(Job& job);
  // A robot is online (the autoloader scan): jobs that came back from state
  // files as Pending continue (Waiting), and the robot is reserved.
  void robotOnline(const std::string& robotId);
  // The drive watch saw a disc, or a drive's volume went away (main thread).
  void OnDiscReady(char driveLetter, bool arrived);
  void volumeRemoved(char driveLetter);
  // The tray watch opened the tray that a postponed command waited for.
  void openTrayReport(int driveCommand, const std::string& drive);
  // "--AUTOCHECKDISC": a load answered "No disc" is tried again by itself.
  // Switching it on also retries the robots whose job is out of discs.
  void setAutoCheckDisc(bool on);
  bool autoCheckDisc() const override { return AutoCheckDisc_; }

  // ---- the job cycle
  // `retry`: a Reserve tried again for a robot another program holds (the
  // user log heard when the waiting began).
  void ReserveAutoloader(const std::string& robotId, bool reserve, bool retry = false);
  void ProcessNextJob(const std::string& robotId);
  void StartJob(Job& job);
  void LoadNextDisc(Job& job) override;
  // "Continue" for a robot: its job that ran out of discs goes on (the
  // automatic retry); nothing when the robot has no writer or no such job.
  void popContinue(const std::string& robotId);
  void ResumePendingJobs(const std::string& robotId) override;
  // A labelled job's burned disc goes from its writer into the robot's
  // printer, once a printer is free and the disc's label is ready.
  void MoveDiscToPrinter(WriterCycle& writer) override;
  // A message of the printer library (on the main thread): progress (1000)
  // or the end (1001) of a print session.
  void PrintCallback(int session, int message, int value);
  void RejectDisc(const std::string& drive) override;
  // An unload sent again for a disc that waited (WriterCycle::resending)
  // stays out of the user log and the listeners' records: they heard of it
  // at its first unload.
  void UnloadDisc(const std::string& drive) override;
  void MoveJobToHistory(Job& job);

  // ---- the user's operations on a job (the job menu)
  // "Cancel". A Waiting job becomes Pending and waits for "Process", also
  // across restarts. A running job (Processing, or Out of Discs) becomes
  // Canceling: it takes no further disc, a disc of it that no burner has
  // started on leaves by the reject place (it stays blank), a disc being
  // burned finishes and counts as a copy; once nothing of the job is left in
  // the robot or on its way, it is Finished, moves to the history and the
  // robot takes its next job. A job with nothing in the robot ends so at
  // once. The state file follows every step. False (nothing changed) for a
  // job in any other state.
  bool CancelJob(Job& job);
  // "Continue" on a job that ran out of discs: Processing again, the robot
  // reserved again when it was released, and loads sent to its idle writers
  // once it is. False for a job in any other state.
  bool ContinueJob(Job& job);

  // ---- handlers run by the pump
  void HandleAutoloaderReply(const plat::NotifyMessage& reply);
  void TestrelNotify(const plat::NotifyMessage& reply);
  void HandleBurnerReply(const plat::NotifyMessage& reply);
  void HandleEraserReply(const plat::NotifyMessage& reply);

  // ---- timers (public so tests can tick them)
  void tmrDiscReadyTimeoutTimer();
  void tmrSystemTimeoutCheckTimer();
  QTimer tmrDiscReadyTimeout;    // 10,000 ms detection tick
  QTimer tmrSystemTimeoutCheck;  // 20,000 ms watchdog
  bool bDetectTimerOn = false;

  // For the user's operations: whether a writer of the job holds a disc of
  // it or waits for an answer, and the removal of the files the queue
  // manager owns for a job (job file, label temporaries, a disc copy's image).
  bool jobHasDiscsInRobot(const Job& job) const { return writersBusy(job); }
  void removeFilesOfJob(const Job& job) { removeJobFiles(job); }

  // The printer of a printer slot's index.
  const PrinterCycle& printer(int index) const { return printers_[std::size_t(index)]; }
  // The writer of a drive letter's index (0 = A:), and the job it works for.
  const WriterCycle& writer(int index) const { return writers_[std::size_t(index)]; }
  Job* writerJob(int index) const;
  // The robot queue of a job, or null.
  RobotQueue* robotOf(const Job& job) const override;

  // Something changed for the robot's jobs outside the engine (copies, the
  // stop mark): its running job takes what it can, ends, or the next starts.
  void wakeRobot(const std::string& robotId) { settleRobot(robotId); }

  // The robot's jobs that ended (Aborted, or Finished) go to the history:
  // at the program's start, before any robot is taken.
  void moveEndedJobsToHistory();

  // Retries on a timer what no answer will wake: a robot held by another
  // program or lost with the robots manager is reserved again while it has
  // work, a disc that waits to leave is sent again, a running job whose
  // writers are free loads, and a robot with nothing to do is released.
  void tmrRetryRobotsTimer();
  QTimer tmrRetryRobots;  // 5,000 ms

  // Watchdog limits in seconds (a tool on a drive; a robot answer).
  static constexpr int kWorkerLimit = kWorkerLimitSeconds;
  static constexpr int kWorkerLimitLarge = kWorkerLimitLargeSeconds;  // BD, DL or XL discs
  static constexpr int kAnswerLimit = kAnswerLimitSeconds;
  // The shortest real wait before a watchdog ends anything: starting a
  // program takes real time, whatever the time scale.
  std::chrono::milliseconds minimumWait{30000};
  // How long a print may run before its disc is rejected (the printer
  // library's own limit is shorter).
  std::chrono::milliseconds printLimit{plat::scaled(kPrintLimitMs)};
  // The least real time a robot command waits before the robots manager's
  // absence counts as its answer being lost (a robots manager that is just
  // starting is not there yet).
  std::chrono::milliseconds answerGrace{2000};
  // The pauses a drive takes before its disc is worked on (scaled): from the
  // report of its disc to the disc check, and from the check to the burner's
  // start. A drive that is ready at once (a simulated one) may take none.
  std::chrono::milliseconds discCheckPause{1000};
  std::chrono::milliseconds burnerPause{2000};
  // The waiting states retried on the timer (a robot held by another
  // program, a full output bin): the first try after retryFirst, then each
  // after twice the interval before, at most retryLongest (scaled).
  std::chrono::milliseconds retryFirst{plat::scaled(5000)};
  std::chrono::milliseconds retryLongest{plat::scaled(30000)};
  std::function<std::chrono::steady_clock::time_point()> clock = [] {
    return std::chrono::steady_clock::now();
  };

 signals:
  // A job reached an end state (Finished and moved, or Aborted).
  void jobEnded(int jobId);

 private:
  // ---- what the writers' and printers' cycles see of the engine (CycleHost)
  EnginePorts& ports() override { return ports_; }
  QueueData& queues() override { return queues_; }
  const frame::WriterSlot& writerSlot(int index) const override {
    return writerSlots_[std::size_t(index)];
  }
  const frame::PrinterSlot& printerSlot(int index) const override {
    return printerSlots_[std::size_t(index)];
  }
  WriterCycle& writerCycle(int index) override { return writers_[std::size_t(index)]; }
  std::chrono::milliseconds shortestWait() const override { return minimumWait; }
  std::chrono::milliseconds printTimeLimit() const override { return printLimit; }
  std::chrono::milliseconds discCheckDelay() const override { return discCheckPause; }
  std::chrono::milliseconds burnerDelay() const override { return burnerPause; }
  std::weak_ptr<bool> aliveMark() const override { return alive_; }

  JobLabels& labels() override { return labels_; }
  bool robotHasPrinter(const std::string& robotId) const override;
  std::vector<std::string> robotPrinterNames(const std::string& robotId) const override;
  void dropDiscsWithoutLabel(Job& job, const std::string& why) override;

  // The writer of a drive letter, online or not; null for no letter.
  WriterCycle* writerOfLetter(char letter);
  // The online writer a device answer names ("E:", or a longer name that
  // begins so).
  WriterCycle* writerOfDevice(const std::string& device);
  std::vector<WriterCycle*> robotWriters(const std::string& robotId) override;
  void unbindJob(const Job& job);
  int discsUnderWay(const Job& job) const override;
  // A writer or printer of the job holds a disc of it or waits for an answer.
  bool writersBusy(const Job& job) const;
  // A writer of the robot holds a disc or waits for an answer.
  bool robotBusy(const std::string& robotId) const;
  // The robot's running job: Processing, Out of Discs or Canceling.
  Job* runningJob(const RobotQueue& robot) const override;
  // May the writer take discs of the job now (online, idle, not left out)?
  bool writerFree(const WriterCycle& writer, const Job& job) const;
  void bindDevices(Job& job);
  // An audio job's tracks are checked (and copied) off the main thread;
  // bindAndLoad follows when they can be burned.
  void prepareAudioJob(Job& job);
  // A data job with a large job file has its files measured off the main
  // thread (dataJobCheckedOffThread); bindAndLoad follows when they fit.
  void checkDataJobOffThread(Job& job);
  void bindAndLoad(Job& job);
  bool sendLoads(Job& job);
  // Why the job cannot succeed on its robot, checked before any disc moves;
  // empty when it can run.
  std::string whyJobCannotRun(const Job& job) const;

  // ---- burned discs on their way to a printer (printer_dispatch.cpp)
  // Every printer cycle, the writers' own included.
  template <typename Action>
  void forEachPrinter(Action action) {
    for (PrinterCycle& p : printers_) action(p);
    for (PrinterCycle& p : writerPrinters_) action(p);
  }
  // Printers and writers of the robot that wait for a label or a printer go on.
  void dispatchLabelled(const std::string& robotId) override;
  PrinterCycle* freePrinterFor(const Job& job, const std::string& robotId);
  // A print failed: one more failed disc in a row for the job.
  void printFailed(Job& job) override;
  // A robot command failed: the job waits as Pending for "Process".
  void holdJob(Job& job) override;
  Job* jobOfStateFile(const std::string& robotId, const std::string& stateFileName) const override;
  // An earlier run counted the job up to `doneWith` in its journal.
  void countUpTo(Job& job, std::int32_t doneWith) override;

  // ---- a robot after each change: discs that wait to leave go again, ended
  // jobs leave, the running job takes what it can, the next job starts, or
  // the robot is released once nothing of it is in the robot or on its way.
  void settleRobot(const std::string& robotId) override;
  bool robotNeedsTaking(const RobotQueue& robot) const;
  bool robotNeedsWakeUp(const RobotQueue& robot) const;
  // Another program holds the robot ("Occupied"): it is taken again by the
  // retry timer.
  void robotTakenAway(const std::string& robotId) override;
  // The robots manager ended with commands on their way: each is settled by
  // asking the drive, and the robots are taken again.
  void checkRobotsManager();
  void robotsManagerLost();
  // A Reserve or Release unanswered past the answer limit (lost with a
  // robots manager that ended, also when another instance runs now) is
  // settled: a Reserve is sent again when the robot is needed, a Release
  // goes again.
  void checkReservations(std::chrono::steady_clock::time_point now);
  // A job held by a failed or lost robot command (not by the user, nor by
  // its robot being offline) goes on by itself after a growing interval;
  // after kFailuresInRow such tries in a row it waits for "Process".
  void resumeHeldJob(RobotQueue& robot, std::chrono::steady_clock::time_point now);
  void outputFull(const std::string& robotId, const std::string& drive) override;
  void outputHasRoom(const std::string& robotId) override;
  // Whether a disc of the robot that waits to be unloaded may be sent again
  // now: into a full output bin only the one try that is due goes.
  bool mayTryUnload(RobotQueue& robot);

  // ---- failed discs in a row
  void discFailed(WriterCycle& writer, Job& job) override;
  void discSucceeded(WriterCycle& writer, Job& job) override;
  void endJob(Job& job);
  void endCanceledJob(Job& job);
  // The robot is ours for loads: reserved, and no Release on its way.
  bool robotTaken(const RobotQueue& robot) const override;
  // Reserves the robot unless its Reserve or Release is on its way (the
  // Release answer reserves it again when a job needs it).
  void takeRobot(const std::string& robotId);
  void reservationAnswered(RobotQueue& robot, const PeerRecord& answer);
  void releaseAnswered(RobotQueue& robot, const PeerRecord& answer);
  void retryWhenOutOfDiscs(const std::string& drive, const std::string& robotId) override;
  void sendRejectInfo(const std::string& drive);
  void removeJobFiles(const Job& job);

  // Starts the robots manager with a command for `target`; false, with a
  // user-log line, when it could not be started.
  bool robotCommand(const std::string& action, const std::string& target,
                    const std::vector<std::string>& extra = {}) override;
  void abortJob(Job& job, const std::string& why) override;
  void afterJobLeftRobot(Job& job);
  void clearWritersOnce(RobotQueue& robot);
  // The burned discs whose move into a printer an earlier run sent and saw
  // no answer for: the journal is made to name the device the disc is in.
  void settleMovesIntoPrinters(const std::string& robotId, std::vector<UnloadEntry>& entries);
  // Where the robot's unload journal lives (its queue folder).
  std::filesystem::path journalOf(const std::string& robotId) const override;
  // Sets the status, saves the state file and tells the window.
  void setStatus(Job& job, JobStatus status) override;
  void armDetectTimer() override;
  // Runs `action` on the main thread after `ms` (scaled), unless the engine
  // has gone by then.
  void later(int ms, std::function<void()> action) override;
  void later(std::chrono::milliseconds pause, std::function<void()> action) {
    later(static_cast<int>(pause.count()), std::move(action));
  }
  // Runs `work` off the main thread and hands its result to `done` on the
  // main thread, unless the engine has gone by then.
  void inBackground(std::function<int()> work, std::function<void(int)> done) override;
  // Takes every message the mailbox acknowledged and handles every queued
  // record now; false (nothing handled) when called from inside a handler.
  bool handleDeliveredRecords() override;
  std::string callNameOf(const Job& job) const;

  QueueData& queues_;
  const frame::WriterSlots& writerSlots_;
  const frame::PrinterSlots& printerSlots_;
  EnginePorts& ports_;
  std::unique_ptr<RecordPump> pump_;
  std::function<void(const std::string&)> commandHandler_;

  std::array<WriterCycle, frame::kDriveLetters> writers_;
  std::array<PrinterCycle, frame::kDriveLetters> printers_;
  // The writers of a robot without a printer, as printers of their own discs.
  std::array<PrinterCycle, frame::kDriveLetters> writerPrinters_;
  JobLabels labels_{*this};
  // Reserves and Releases on their way; robots held by another program (or
  // lost with the robots manager).
  RobotReservations reservations_;
  // Robots whose writers were cleared in this run.
  std::vector<std::string> cleared_;
  // Per robot: its output bin full.
  std::map<std::string, RetryBackoff> outputRetry_;
  std::map<std::string, RetryBackoff> heldRetry_;  // per robot: its held job
  std::map<std::uint64_t, int> automaticResumes_;  // per job serial, since its last good disc
  // Work started by inBackground; a finished one is joined and dropped at
  // the next hand-over of a result or start of work, the rest at the end.
  struct Background {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  std::vector<Background> background_;
  void endFinishedBackground();
  // Per job serial: the stop of its audio preparation while that runs.
  std::map<std::uint64_t, std::shared_ptr<std::atomic<bool>>> preparationStops_;
  int managerMissing_ = 0;    // retry ticks that found the robots manager gone
  bool managerLost_ = false;  // told the user; cleared by its next answer
  bool AutoCheckDisc_ = false;
  std::string szNoDiscDevice;
  std::vector<std::string> RejectInfoList;
  bool runStarted_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrin
