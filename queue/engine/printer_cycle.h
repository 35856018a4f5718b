// One disc printer of a robot as the job engine drives it: a burned disc of
// a labelled job comes from a writer (MoveDiscToPrinter), its label is
// printed through the printer library, and it leaves for the output bin, or
// for the reject place when its print failed. The printer step carries the
// disc (load, wait, print with its limit, unload or reject); the cycle adds
// the job: its label, its count, the journal and the robot's answers that
// ask for more than a move (a taken robot, a full output bin).
//
// Every wait is bounded: the robots manager's answers (the engine's answer
// limit, then the disc's place is settled), the print (kPrintLimitMs: a
// printer that never reports the end has its disc rejected). A message of
// the printer library or an answer that the printer does not wait for (one
// that comes twice, late, or after the job ended) changes nothing.
//
// A disc that goes into a printer is written into the robot's unload journal
// as a disc to print, and as a counted copy once printed, so a queue manager
// killed at any moment prints it (or unloads it) at its next start, and
// counts it once.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "labels/print/step/printer_step.h"
#include "queue/engine/unload_journal.h"

namespace frame {
struct PrinterSlot;
}

namespace kestrin {

class CycleHost;
class WriterCycle;
struct Job;
struct PeerRecord;

// Printer states as the engine uses them.
enum PrinterState : std::int32_t {
  kPrinterIdle = 0,
  kPrinterLoadSent = 2,
  kPrinterLoaded = 3,    // the disc is in; a print starts once its label is ready
  kPrinterPrinting = 4,  // a print session is open
  kPrinterUnloadSent = 6,
  kPrinterRejectSent = 12,
  // The unload or reject of its disc goes again once the robot is ours.
  kPrinterUnloadWaits = 14,
  kPrinterRejectWaits = 15,
};

// A print whose end has not been reported after this long (unscaled ms) is
// given up and its disc rejected.
inline constexpr int kPrintLimitMs = 360000;

class PrinterCycle : private printstep::StepPorts, private printstep::StepEvents {
 public:
  using Clock = std::chrono::steady_clock;

  // `inWriter`: the writer of drive letter index `index` prints its own
  // discs (a robot without a printer whose writers print labels): nothing
  // moves, and the writer's unload or reject takes the disc out.
  void attach(CycleHost& host, int index, bool inWriter = false);

  const frame::PrinterSlot& slot() const;
  bool online() const;  // a printer of an online robot
  std::string name() const;
  std::string robotId() const;
  // A printer that the system sees as a drive ("X:"): its drive letter, else 0.
  char driveLetter() const;
  // Whether a robots manager's answer for `device` (with its info lines)
  // is meant for this printer: its name, or, for a name too long for the
  // record's device field, the info's last line.
  bool answers(const std::string& device, const std::string& info) const;

  Job* job() const;
  bool worksFor(const Job& job) const;
  void bind(const Job& job);
  void unbind() { jobSerial_ = 0; }

  PrinterState state() const;
  bool idle() const { return step_.empty(); }
  // A disc of its job that is not counted yet (loaded, or on its way in).
  bool discUnderWay() const;
  bool awaitsAnswer() const;
  bool discWaitsToLeave() const;
  bool leavesByItself() const { return leavesByItself_; }
  // The print session it waits for (-1 none).
  int session() const { return step_.session(); }
  Clock::time_point commandSent() const { return step_.commandSent(); }

  // ---- steps the engine asks for
  // The burned disc of `writer` goes into this printer; false when the
  // robots manager could not be started (the job then waits as Pending).
  bool load(Job& job, WriterCycle& writer);
  // The disc is in and its label ready: prints it (once).
  void printWhenReady();
  // A message of the printer library for its session.
  void printMessage(int message, int value);
  // The drive of a drive-letter printer reported its disc.
  void discReady();
  // A disc an earlier run of the program put in this printer (journal).
  void clearLeftover(const UnloadEntry& entry);
  // The job is gone or cannot print: a disc not printed yet leaves by the
  // reject place.
  void dropUnprinted(const std::string& why);
  void sendOutAgain();
  // The tray its unload or reject waited for opened: the command goes.
  void trayOpened();
  // The answer to its command will not come: the disc's place is settled.
  void answerLost();
  // Where the disc of a move whose answer was lost is: still in the writer
  // (true), in the printer (false), or not known.
  void moveSettled(std::optional<bool> inWriter);

  // ---- answers for this printer
  void loadAnswered(const PeerRecord& answer);
  void unloadAnswered(const PeerRecord& answer);
  void rejectAnswered(const PeerRecord& answer);

  // ---- timers
  bool detectTick();
  void watchdogTick(Clock::time_point now);

 private:
  // The step's ports and events.
  bool robotCommand(const std::string& verb, const std::string& target,
                    const std::string& source) override;
  int print(const std::string& printer, const std::filesystem::path& bitmap, int quality) override;
  void cancelPrint(int session) override;
  Clock::time_point now() const override;
  void discIn(printstep::PrinterStep& step, printstep::DiscIn why) override;
  void printProgress(printstep::PrinterStep& step, int percent) override;
  void printEnded(printstep::PrinterStep& step, printstep::PrintEnd end, int code) override;
  void answerLost(printstep::PrinterStep& step, printstep::Move move) override;
  // The step with the printer's current name and the engine's limits.
  printstep::PrinterStep& step();

  WriterCycle& hostWriter() const;
  void print(Job& job);
  void printRefused(Job& job, int result);
  void printEnded(int value);
  void printGivenUp();
  void printFailed(const std::string& line);
  void countDone(Job& job);
  void unload();
  void reject(const std::string& line);
  void loaded(Job* job);
  void left(const PeerRecord& answer, bool unloaded);
  void leaveFailed(PrinterState waits, const char* what);
  bool leaveRefused(PrinterState waits, const PeerRecord& answer);
  void waitToLeave(PrinterState waits, bool byItself);
  void journal(const UnloadEntry& entry);
  // The move in was answered: the journal no longer names the writer, whose
  // next disc is no disc of this printer.
  void journalDiscIn();
  void forgetJournal();

  CycleHost* host_ = nullptr;
  int index_ = 0;
  printstep::PrinterStep step_;
  std::optional<Clock::time_point> tickTime_;  // the watchdog's time while it ticks
  std::uint64_t jobSerial_ = 0;
  int sourceWriter_ = -1;        // the writer whose disc the load takes (letter index)
  std::uint64_t moveAsked_ = 0;  // which question about a lost move is awaited
  std::string stateFile_;        // the state file name of the job whose disc it loads
  bool labelTaken_ = false;      // its print holds the job's label
  int session_ = -1;             // the last print's session
  bool countedDone_ = false;
  bool foreignDisc_ = false;  // no disc of this run (a "Has disc" answer)
  bool leavesByItself_ = false;
  bool inWriter_ = false;
};

}  // namespace kestrin
