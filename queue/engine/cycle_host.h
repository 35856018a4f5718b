// What a writer's or a printer's cycle may ask of the job engine that runs
// it: the ports and queues, its neighbours, the engine's limits, and the
// job-level decisions (the next load, a failed disc, the end of a job, the
// robot's state). The engine implements it; the cycles see nothing else of
// the engine.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "queue/engine/engine_ports.h"
#include "queue/model/queue_data.h"

namespace frame {
struct WriterSlot;
struct PrinterSlot;
}  // namespace frame

namespace kestrin {

class JobLabels;
class WriterCycle;

// Watchdog limits in seconds (a tool on a drive; a robot answer).
inline constexpr int kWorkerLimitSeconds = 150;
inline constexpr int kWorkerLimitLargeSeconds = 1260;  // BD, DL or XL discs
inline constexpr int kAnswerLimitSeconds = 180;

// A job whose discs not yet under a burner must leave the robot unburned
// (canceled or aborted).
bool dropsUnburnedDiscs(const Job& job);

class CycleHost {
 public:
  // ---- the world and the neighbours
  virtual EnginePorts& ports() = 0;
  virtual QueueData& queues() = 0;
  virtual const frame::WriterSlot& writerSlot(int index) const = 0;
  virtual const frame::PrinterSlot& printerSlot(int index) const = 0;
  // The writer of a drive letter's index (0 = A:).
  virtual WriterCycle& writerCycle(int index) = 0;
  // Where the robot's unload journal lives (its queue folder).
  virtual std::filesystem::path journalOf(const std::string& robotId) const = 0;

  // ---- limits and pauses
  // The shortest real wait before a watchdog ends anything.
  virtual std::chrono::milliseconds shortestWait() const = 0;
  virtual std::chrono::milliseconds printTimeLimit() const = 0;
  virtual std::chrono::milliseconds discCheckDelay() const = 0;
  virtual std::chrono::milliseconds burnerDelay() const = 0;
  virtual bool autoCheckDisc() const = 0;

  // ---- running things
  // Starts the robots manager with a command for `target`; false, with a
  // user-log line, when it could not be started.
  virtual bool robotCommand(const std::string& action, const std::string& target,
                            const std::vector<std::string>& extra = {}) = 0;
  // Runs `action` on the main thread after `ms` (scaled), unless the engine
  // has gone by then.
  virtual void later(int ms, std::function<void()> action) = 0;
  void later(std::chrono::milliseconds pause, std::function<void()> action) {
    later(static_cast<int>(pause.count()), std::move(action));
  }
  // Runs `work` off the main thread and hands its result to `done` on the
  // main thread, unless the engine has gone by then.
  virtual void inBackground(std::function<int()> work, std::function<void(int)> done) = 0;
  // Whether the engine still lives (for callbacks from other threads).
  virtual std::weak_ptr<bool> aliveMark() const = 0;
  // Handles every record the mailbox acknowledged now; false from inside a
  // handler.
  virtual bool handleDeliveredRecords() = 0;
  virtual void armDetectTimer() = 0;

  // ---- job-level decisions
  virtual void LoadNextDisc(Job& job) = 0;
  virtual void ResumePendingJobs(const std::string& robotId) = 0;
  virtual void MoveDiscToPrinter(WriterCycle& writer) = 0;
  virtual void RejectDisc(const std::string& drive) = 0;
  virtual void UnloadDisc(const std::string& drive) = 0;
  virtual void discFailed(WriterCycle& writer, Job& job) = 0;
  virtual void discSucceeded(WriterCycle& writer, Job& job) = 0;
  // A print failed: one more failed disc in a row for the job.
  virtual void printFailed(Job& job) = 0;
  virtual void abortJob(Job& job, const std::string& why) = 0;
  // A robot command failed: the job waits as Pending for "Process".
  virtual void holdJob(Job& job) = 0;
  // Sets the status, saves the state file and tells the window.
  virtual void setStatus(Job& job, JobStatus status) = 0;
  virtual int discsUnderWay(const Job& job) const = 0;
  virtual Job* jobOfStateFile(const std::string& robotId,
                              const std::string& stateFileName) const = 0;
  // An earlier run counted the job up to `doneWith` in its journal.
  virtual void countUpTo(Job& job, std::int32_t doneWith) = 0;

  // ---- a labelled job's label, and the discs that wait for it
  virtual JobLabels& labels() = 0;
  // Printers and writers of the robot that wait for a label or a printer go on.
  virtual void dispatchLabelled(const std::string& robotId) = 0;
  virtual bool robotHasPrinter(const std::string& robotId) const = 0;
  // The names of the robot's printers of its own (not its writers that print).
  virtual std::vector<std::string> robotPrinterNames(const std::string& robotId) const = 0;
  // The online writers of the robot.
  virtual std::vector<WriterCycle*> robotWriters(const std::string& robotId) = 0;
  // The job cannot have its label: its burned discs that wait for it leave
  // by the reject place.
  virtual void dropDiscsWithoutLabel(Job& job, const std::string& why) = 0;

  // ---- the robot
  virtual RobotQueue* robotOf(const Job& job) const = 0;
  // The robot's running job: Processing, Out of Discs or Canceling.
  virtual Job* runningJob(const RobotQueue& robot) const = 0;
  // The robot is ours for loads: reserved, and no Release on its way.
  virtual bool robotTaken(const RobotQueue& robot) const = 0;
  virtual void settleRobot(const std::string& robotId) = 0;
  // Another program holds the robot ("Occupied").
  virtual void robotTakenAway(const std::string& robotId) = 0;
  virtual void outputFull(const std::string& robotId, const std::string& drive) = 0;
  virtual void outputHasRoom(const std::string& robotId) = 0;
  virtual void retryWhenOutOfDiscs(const std::string& drive, const std::string& robotId) = 0;

 protected:
  ~CycleHost() = default;
};

}  // namespace kestrin
