// The queue manager's job engine: takes each robot's jobs from the queues to
// finished discs. It reserves a robot, starts its first waiting job, loads
// discs into every free writer, waits for each disc to be reported, checks
// it with the disc-information tool, starts the burner or the eraser or has
// the disc rejected, unloads finished discs, counts them into the job's state
// file, ends the job into the history and starts the next job or releases
// the robot.
//
// Widget-free and event-driven: records and commands come through the record
// pump, detections through OnDiscReady, all on the main thread, one at a
// time. Nothing sleeps: the pauses the cycle asks for are single-shot timers,
// and every wait for a robot answer, a disc or a tool has a time-out that
// ends in its error path.
//
// Soundness rules kept beyond the letter of the cycle:
//  - a disc counts towards the copies from its load on (loads still waiting
//    for their answer included), so no extra disc is ever loaded;
//  - a disc counts as done when its unload is decided (the state file is
//    saved before the wait for its tray and before the robots manager is
//    asked), and is taken back if the unload fails or is never answered, so
//    a program killed while a disc travels to the output bin never burns a
//    further copy for it, and no extra disc is loaded while it waits;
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
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "frame/device_tables.h"
#include "platform/mailbox/notify_message.h"
#include "queue/engine/engine_ports.h"
#include "queue/engine/record_pump.h"
#include "queue/model/queue_data.h"

namespace kestrin {

// Writer states (WriterSlot::nState) as the engine uses them.
enum WriterState : std::int32_t {
  kWriterIdle = 0,
  kWriterLoadSent = 2,
  kWriterLoaded = 3,
  kWriterWorking = 4,
  kWriterToPrinter = 5,
  kWriterUnloadSent = 6,
  kWriterDiscSeen = 9,
  kWriterRejectSent = 12,
};

// Audio job preparation: WAV files with chunks in front of their format and
// data chunks are copied without them to "tmp~" files beside the job file,
// and the job file's lines are pointed at the copies; DeleteTempAudio removes
// those copies at the end of the job (never the user's own files).
void NormalizeAudioJob(const std::filesystem::path& jobFile, EnginePorts& ports);
void DeleteTempAudio(const std::filesystem::path& jobFile, EnginePorts& ports);

class JobEngine : public QObject {
  Q_OBJECT
 public:
  using Writers = std::array<frame::WriterSlot, frame::kDriveLetters>;
  using Printers = std::array<frame::PrinterSlot, frame::kDriveLetters>;

  JobEngine(QueueData& queues, Writers& writers, Printers& printers, EnginePorts& ports,
            QObject* parent = nullptr);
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
  // The drive watch saw a disc (main thread).
  void OnDiscReady(char driveLetter, bool arrived);
  // The tray watch opened the tray that a postponed command waited for.
  void openTrayReport(int driveCommand, const std::string& drive);
  // "--AUTOCHECKDISC": a load answered "No disc" is tried again by itself.
  // Switching it on also retries the robots whose job is out of discs.
  void setAutoCheckDisc(bool on);
  bool autoCheckDisc() const { return AutoCheckDisc_; }

  // ---- the job cycle (Parts of the cycle call each other through these)
  void ReserveAutoloader(const std::string& robotId, bool reserve);
  void ProcessNextJob(const std::string& robotId);
  void StartJob(Job& job);
  void LoadNextDisc(Job& job);
  void popContinue(const std::string& robotId);  // "Continue" and the automatic retry
  void ResumePendingJobs(const std::string& robotId);
  void RejectDisc(const std::string& drive, bool afterTrayWait = false);
  void UnloadDisc(const std::string& drive, bool afterTrayWait = false);
  void MoveJobToHistory(Job& job);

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

  // The job a writer works for, or null (checked against the live lists).
  Job* writerJob(int index) const;
  // The robot queue of a job, or null.
  RobotQueue* robotOf(const Job& job) const;

  // Watchdog limits in seconds (a tool on a drive; a robot answer).
  static constexpr int kWorkerLimit = 150;
  static constexpr int kWorkerLimitLarge = 1260;  // BD, DL or XL discs
  static constexpr int kAnswerLimit = 180;
  // The shortest real wait before a watchdog ends anything: starting a
  // program takes real time, whatever the time scale.
  std::chrono::milliseconds minimumWait{30000};

 signals:
  // A job reached an end state (Finished and moved, or Aborted).
  void jobEnded(int jobId);

 private:
  // Writer helpers.
  int writerIndex(char letter) const;
  // The writer's drive as the robots manager and the tools take it ("E:"),
  // whatever name the robot tree gives it ("E: VENDOR PRODUCT").
  std::string driveOf(int writer) const;
  int writerOfDevice(const std::string& device) const;
  void bindWriter(int index, Job* job);
  void setWriterState(int index, std::int32_t state);
  void unbindJob(const Job& job);
  std::vector<int> robotWriters(const std::string& robotId) const;
  int discsUnderWay(const Job& job) const;
  bool writersBusy(const Job& job) const;
  void orphanDisc(int writer);
  void finishDisc(int writer, Job& job);
  // A worker program's record (burner or eraser) with its fields read once.
  struct WorkerRecord;
  // The writer a worker record names, its watchdog count restarted (the
  // record shows the worker alive); -1 when no writer has its device.
  int workerWriter(const WorkerRecord& record);
  // Shows a "Progress" record on its writer's line; true when it was one.
  bool workerProgress(int writer, const WorkerRecord& record);
  void startTrayCycle(int writer);
  void trayCycleDone(int writer, int elapsedMs);
  // Harnel commands.
  bool robotCommand(const std::string& action, const std::string& target,
                    const std::vector<std::string>& extra = {});
  void startTool(int writer, Job& job);
  void startEraser(int writer, const std::string& discType);
  void commandFailed(int writer, Job& job, const std::string& line);
  void unloadNotDone(int writer, Job& job, bool earlierRun);
  void abortJob(Job& job, const std::string& why);
  void afterJobLeftRobot(Job& job);
  void clearWritersOnce(RobotQueue& robot);
  std::filesystem::path journalOf(const std::string& robotId) const;
  void setStatus(Job& job, JobStatus status);
  void armDetectTimer();
  void later(int ms, std::function<void()> action);
  std::string robotIdOf(const Job& job) const;
  std::string callNameOf(const Job& job) const;

  QueueData& queues_;
  Writers& writers_;
  Printers& printers_;
  EnginePorts& ports_;
  std::unique_ptr<RecordPump> pump_;
  std::function<void(const std::string&)> commandHandler_;

  // Per writer: the serial of its job (0 = none) and when a robot answer or a
  // tool's start was last awaited.
  std::array<std::uint64_t, frame::kDriveLetters> jobSerial_{};
  std::array<std::chrono::steady_clock::time_point, frame::kDriveLetters> commandSent_{};
  std::array<int, frame::kDriveLetters> eraseCycles_{};
  std::array<std::chrono::steady_clock::time_point, frame::kDriveLetters> workerSince_{};
  // Robots whose Reserve was sent and not yet answered.
  std::vector<std::string> reserving_;
  std::array<bool, frame::kDriveLetters> hasDiscMark_{};
  std::array<bool, frame::kDriveLetters> countedDone_{};
  // Unloads sent for a disc that an earlier run counted: a "No disc" answer
  // means that run's unload got there first.
  std::array<bool, frame::kDriveLetters> journalUnload_{};
  // Robots whose writers were cleared in this run.
  std::vector<std::string> cleared_;
  std::vector<std::thread> trayCycles_;
  bool AutoCheckDisc_ = false;
  std::string szNoDiscDevice;
  std::vector<std::string> RejectInfoList;
  bool runStarted_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrin
