// One writer of a robot as the job engine drives it: the writer's place in
// the disc cycle (load, detection, disc check, burn or erase, unload or
// reject), the job it works for, and the marks that keep its discs counted
// right. It handles every answer meant for its drive: the robots manager's
// load, unload and reject answers, the detection of its disc, the disc check,
// and the burner's and eraser's records. Job-level decisions (the next load,
// the end of a job, the robot's reservation) stay with the engine.
//
// An answer is acted on only when the writer waits for it, so answers meant
// for an earlier run of the program change nothing. A writer remembers its
// job by the job's serial: a job removed while the writer still points at it
// is never touched again.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/mailbox/notify_message.h"
#include "queue/engine/engine_ports.h"
#include "queue/engine/unload_journal.h"

namespace frame {
struct WriterSlot;
}
namespace suite {
struct BurnResult;
}

namespace kestrin {

class CycleHost;
struct Job;
struct JobRecord;

// Writer states as the engine uses them (the frame's writer state names).
enum WriterState : std::int32_t {
  kWriterIdle = 0,
  kWriterLoadSent = 2,
  kWriterLoaded = 3,
  kWriterWorking = 4,
  kWriterToPrinter = 5,
  kWriterUnloadSent = 6,
  kWriterDiscSeen = 9,
  kWriterRejectSent = 12,
  // A disc that must leave the writer whose command is to be sent again (the
  // robot was taken by another program, its output bin is full, the robots
  // manager ended, or the command failed); a finished copy stays counted.
  kWriterUnloadWaits = 14,
  kWriterRejectWaits = 15,
  // The move of its burned disc into the printer has been sent (the
  // printer's cycle takes the answer).
  kWriterPrinterLoadSent = 16,
};

// Failed discs in a row after which a writer is left out of its job, or the
// job ends Aborted.
inline constexpr int kFailuresInRow = 3;

// Whether a burner's "OK" for `stage` ends the disc's work for the job:
// "Verifying"; "Burning" or "burn" without VERIFY; "Emulating" with EMULATE.
bool finishesDisc(const JobRecord& rec, const std::string& stage);

// One record of a peer program with its fields read once.
struct PeerRecord {
  explicit PeerRecord(const plat::NotifyMessage& record);
  // The line both logs take for a worker record: "[sender] device stage result".
  std::string line() const;
  const std::string sender, device, action, result, info;
};

class WriterCycle {
 public:
  using Clock = std::chrono::steady_clock;

  void attach(CycleHost& host, int index);

  // What the frame's scan says of the writer.
  const frame::WriterSlot& slot() const;
  bool online() const;  // a writer of an online robot
  // The drive as the robots manager and the tools take it ("E:"), whatever
  // name the robot tree gives it ("E: VENDOR PRODUCT").
  std::string drive() const;
  char letter() const { return static_cast<char>('A' + index_); }

  // The job it works for, or null (checked against the live lists).
  Job* job() const;
  bool worksFor(const Job& job) const;
  void bind(const Job& job);
  void unbind();

  WriterState state() const { return state_; }
  void setState(WriterState state);
  // A disc of its job on the way to becoming a copy: loads sent, loaded,
  // seen, checked, erased or burned (unloads count as done already).
  bool discUnderWay() const;
  bool holdsDisc() const;     // a disc is in the drive and no command is on its way
  bool awaitsAnswer() const;  // a load, unload or reject is on its way
  bool awaitingDisc() const { return awaitingDisc_; }
  // The disc in the drive was burned by this writer's burner and its last
  // stage reported OK (or an earlier run's journal or burn result says so):
  // only such a disc is ever unloaded as a copy.
  bool burnedGood() const { return burnedGood_; }
  // The tray watch command its disc waits for (unload, reject, move to the
  // printer), or kNoDriveCommand.
  int trayCommand() const;
  // Its disc waits to leave (kWriterUnloadWaits or kWriterRejectWaits);
  // `byItself`: the command goes again once the robot is ours, without the
  // user's "Process".
  bool discWaitsToLeave() const;
  bool leavesByItself() const { return leavesByItself_; }
  // Failed discs in a row on this writer for its job: one more (the new
  // count), or none after a good disc.
  int addFailure() { return ++failuresInRow_; }
  void clearFailures() { failuresInRow_ = 0; }
  // When the command it awaits an answer for was sent.
  Clock::time_point commandSent() const { return commandSent_; }

  // ---- steps the engine asks for
  // Sends the load of the job's disc number `n`; false when the robots
  // manager could not be started (the job then waits as Pending).
  bool load(Job& job, int n);
  // The drive watch saw a disc (the drive's watch is off again).
  void discReady();
  // The volume went away: the wait for a disc is no longer counted.
  void volumeRemoved() { awaitingDisc_ = false; }
  // The disc leaves for the output bin: counts it into its job (journal
  // first) unless counted already.
  void countDone();
  // A disc of an earlier run is in the drive: unloaded when the journal
  // says it is a finished copy (its job's count brought up to it), sent on
  // to the printer when it is a burned disc that waited for its label,
  // checked when it was loaded for a job that still needs copies (a blank
  // disc is burned as its next copy), else rejected when a disc is there.
  // Only for an idle writer.
  void clearLeftover(const UnloadEntry* finishedCopy);
  // A burner of an earlier run (its result kept beside the job) that has
  // ended is settled by that result (retry timer).
  void adoptedTick();
  // The job is gone: a disc it holds leaves by the reject place (a finished
  // copy still goes to the output bin).
  void orphan();
  // A robot command for this writer failed: its job waits as Pending.
  void commandFailed(Job& job, const std::string& line);
  // Its disc leaves by the reject place, with the line in both logs.
  void rejectDisc(const std::string& line);
  // Sends again the unload or reject its disc waits for.
  void sendOutAgain();
  // The command its disc waits for went out before (sendOutAgain): its
  // tries stay quiet until the disc has left.
  bool resending() const { return resending_; }
  // The answer to its command will not come (the robots manager ended, or
  // kept silent): settled by asking the drive where the disc is.
  void answerLost();
  // The robots manager answered "Occupied": another program holds the robot.
  void robotTakenAway();

  // ---- answers and records for this writer (main thread)
  void loadAnswered(const PeerRecord& answer);
  void rejectAnswered(const PeerRecord& answer);
  void unloadAnswered(const PeerRecord& answer);
  void discChecked(const PeerRecord& reply);
  void burnerRecord(const PeerRecord& record);
  void eraserRecord(const PeerRecord& record);
  // A worker program's record shows it alive: the watchdog starts again.
  void workerAlive() { workerSeconds_ = 0; }
  // No worker program is watched on the drive any more; the end of the one
  // that ran changes nothing.
  void forgetWorker() {
    workerBusy_ = false;
    ++workerRun_;
  }

  // ---- timers
  // One detection tick; true while the writer still waits for its disc.
  bool detectTick(bool watchOff);
  void watchdogTick(Clock::time_point now);

 private:
  void loaded(Job& job, const PeerRecord& answer);
  void startDiscCheck();
  // `pause` for a drive that needs time before its disc is worked on; none
  // for one whose disc can be read as soon as it is reported.
  std::chrono::milliseconds settle(std::chrono::milliseconds pause) const;
  void startBurner(Job& job);
  void startEraser(const std::string& discType);
  // Starts a worker program on the drive under the watchdog; its end without
  // a final record rejects the disc. False when it could not be started.
  bool startWorker(Tool tool, const std::vector<std::string>& args, bool hidden,
                   std::string* error);
  void workerEnded(std::uint64_t run);
  // A disc that failed (for the disc's or the job's sake) leaves by the
  // reject place and counts towards the failures in a row.
  void rejectFailed(Job& job, const std::string& line);
  // Its disc waits in the writer for the command to go again.
  void waitToLeave(WriterState waits, bool byItself);
  // Another program holds the robot ("Occupied"): the disc waits and goes
  // again once the robot is ours. False for any other answer.
  bool leaveRefused(WriterState waits, const PeerRecord& answer);
  // The unload or reject failed with the disc still there: it waits, and its
  // job is held until "Process" or until its robot comes back.
  void leaveFailed(WriterState waits, const char* what, const PeerRecord& answer);
  void unloaded(const PeerRecord& answer);
  void unloadFoundNoDisc(const PeerRecord& answer);
  void noDiscSettled(const PeerRecord& answer, std::optional<bool> present);
  void loadSettled(std::optional<bool> present);
  // Asks the drive, its tray closed and off the main thread, whether it holds
  // a disc; `settle` gets the answer (nothing: the drive cannot tell) unless
  // the writer has left `awaited` or asked again meanwhile.
  void askWhetherTheDriveHoldsADisc(WriterState awaited,
                                    std::function<void(std::optional<bool>)> settle);
  // The counted copy left the drive without an unload: it is made again.
  void copyLost();
  // What an earlier run left: a burn whose result its burner kept (false
  // when there is none), a copy to unload.
  bool takeOverBurn();
  void settleEarlierBurn(const suite::BurnResult& result, Job* job);
  void unloadEarlierCopy();
  void adoptBurnedDisc(const UnloadEntry& entry);
  // A disc loaded for the job of `entry` and not burned: checked when the
  // job still needs copies, else rejected.
  void adoptLoadedDisc(const UnloadEntry& entry);
  void rejectEarlierDisc();
  // The disc check of an earlier run's disc: false when the disc is no
  // blank disc the job still needs (it is then rejected as no disc of the
  // job, and counts as no failure).
  bool earlierDiscFits(const Job& job, const std::string& discType, bool blank);
  Job* jobOfResult(const std::filesystem::path& file) const;
  // The burn's result file has served (the final record was handled).
  void forgetBurnResult();
  // The result file the job's burners keep for this drive, found once per
  // job (finding it resolves the job file's folder).
  const std::filesystem::path& burnResultOf(const Job& job);
  void rejected(const PeerRecord& answer);
  void finishDisc(Job& job);
  // The job was canceled or aborted: its disc leaves by the reject place
  // before any burner writes on it.
  void leaveUnburned(const Job& job);
  void noDiscToLoad(Job& job);
  bool progress(const PeerRecord& record);
  void startTrayCycle();
  void trayCycleDone(int elapsedMs);
  void awaitDisc();

  CycleHost* host_ = nullptr;
  int index_ = 0;
  WriterState state_ = kWriterIdle;
  std::uint64_t jobSerial_ = 0;  // 0 = no job
  bool awaitingDisc_ = false;    // a loaded disc waits to be detected
  int detectCount_ = 0;          // detection ticks spent waiting
  bool workerBusy_ = false;      // a worker program works on the drive
  int workerSeconds_ = 0;        // the watchdog's count of that work
  Clock::time_point workerSince_;
  Clock::time_point commandSent_;  // when a robot answer was last awaited
  int eraseCycles_ = 0;            // tray cycles after an erase
  int workerId_ = 0;               // the watched worker program (stopWorker)
  std::uint64_t workerRun_ = 0;    // which start of a worker program is watched
  Tool worker_ = Tool::Testrel;
  int failuresInRow_ = 0;        // failed discs in a row for its job
  bool leavesByItself_ = false;  // see discWaitsToLeave()
  bool adoptedWorker_ = false;   // the burner is an earlier run's (workerId_ is its process)
  std::filesystem::path burnResultFile_;  // the result file of an earlier run's burn
  std::uint64_t resultFileJob_ = 0;       // the job serial burnResultOf() found its file for
  std::filesystem::path resultFile_;
  bool foreignDisc_ = false;  // the disc in the drive is no disc of this run
  bool earlierDisc_ = false;  // the disc checked now was loaded by an earlier run
  bool countedDone_ = false;  // its disc is counted into the job already
  bool burnedGood_ = false;   // see burnedGood()
  bool resending_ = false;    // see resending()
  int noDiscAnswers_ = 0;     // unloads answered "No disc" while the drive held the disc
  std::uint64_t askRun_ = 0;  // which question to the drive is awaited
  // An unload sent for a disc that an earlier run counted: a "No disc"
  // answer means that run's unload got there first.
  bool journalUnload_ = false;
};

}  // namespace kestrin
