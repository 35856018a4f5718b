// One printer's disc step, shared by every program that prints labels on
// discs in a robot: the disc is loaded into the printer (from the robot's
// input, or from a writer given as its source), the step waits for it (a
// printer the system sees as a drive "X:" waits for its drive to report the
// disc, at most a few detection ticks; a printer known by its name is ready
// once the robot has loaded it), the label is printed with a time-out, and
// the disc leaves for the output bin (unload) or the reject place (reject).
//
// The step holds the state of that one disc and the limits of every wait;
// the program around it decides what a failure costs (stop a run, reject,
// make one more disc) through StepEvents. Every print the step starts ends
// exactly once: with the library's end message, or given up at the print
// limit (whatever the library says of it later is ignored), and a print the
// library refuses at once ends as Refused. A robot answer that the step does
// not wait for changes nothing; one that never comes is reported once.
//
// Everything runs on one thread (the owner's): the printer library's
// messages must be handed over to it first.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>

namespace printstep {

using Clock = std::chrono::steady_clock;

// Where the step's disc is.
enum class Phase {
  Empty,         // no disc of the step in the printer
  Loading,       // the load was sent; its answer is awaited
  AwaitingDisc,  // loaded into a printer seen as a drive: waits for the drive's report
  Loaded,        // the disc is in the printer; printed() says whether its label is on it
  Printing,      // a print session is open
  Unloading,     // the unload was sent, or waits for the tray to open
  Rejecting,     // the reject was sent, or waits for the tray to open
  Held,          // its unload or reject failed: the disc waits in the printer to leave
};

enum class Move { None, Load, Unload, Reject };

// How a print ended.
enum class PrintEnd {
  Completed,  // the library's end message "completed"
  Canceled,   // the library's end message "canceled"
  Failed,     // the library could not carry the print out
  Refused,    // the library refused the print at once (a negative result)
  TimedOut,   // no end message within the print limit
};
bool printSucceeded(PrintEnd end);

// Why the disc may be printed now.
enum class DiscIn { Answered, Reported, DetectionTimedOut };

// The printer library's message codes the step reads.
inline constexpr int kMessageProgress = 1000;
inline constexpr int kMessageEnd = 1001;
inline constexpr int kEndCompleted = 400;
inline constexpr int kEndCanceled = 401;
inline constexpr int kEndFailed = 2003;

struct StepLimits {
  std::chrono::milliseconds answer{180000};  // a robot answer
  std::chrono::milliseconds tray{240000};    // a drive's tray that must open before a move
  std::chrono::milliseconds print{360000};   // a print's end message
  int detectTicks = 5;  // detection ticks without a report; the next one prints anyway
};

// What the step needs of the world: the robots manager, the printer library
// and a clock.
class StepPorts {
 public:
  virtual ~StepPorts() = default;
  // Sends a robot command for `target` (`source`: the writer a load takes
  // its disc from; empty for the robot's input); false when it could not be
  // sent.
  virtual bool robotCommand(const std::string& verb, const std::string& target,
                            const std::string& source) = 0;
  // Starts a print of `bitmap` on `printer`: its session number, or a
  // negative result when the library refuses it.
  virtual int print(const std::string& printer, const std::filesystem::path& bitmap,
                    int quality) = 0;
  // Ends a running print that the step gives up (its time limit, or the
  // disc taken from it) canceled, so the printer stops working on a disc
  // that moves on. Its end message is not awaited.
  virtual void cancelPrint(int session) { (void)session; }
  virtual Clock::time_point now() const { return Clock::now(); }
};

class PrinterStep;

// What the step tells its program. Each call comes last in the step's own
// work, so the program may drive the step again from inside it.
class StepEvents {
 public:
  virtual ~StepEvents() = default;
  // The disc is in the printer and may be printed now.
  virtual void discIn(PrinterStep& step, DiscIn why) = 0;
  virtual void printProgress(PrinterStep& step, int percent) {
    (void)step;
    (void)percent;
  }
  // A started (or refused) print ended; `code` is the library's end value or
  // refusal result (0 for a time-out). The disc is still in the printer.
  virtual void printEnded(PrinterStep& step, PrintEnd end, int code) = 0;
  // The answer to the step's command (or the tray it waited for) did not
  // come within its limit. The step keeps its phase; a late answer still
  // counts unless the program clears the step.
  virtual void answerLost(PrinterStep& step, Move move) = 0;
};

class PrinterStep {
 public:
  PrinterStep() = default;
  // `waitsForReport`: the printer is seen as a drive and prints once the
  // drive reports the disc. `id` is the program's own number for the step.
  PrinterStep(StepPorts& ports, StepEvents& events, std::string printer, bool waitsForReport,
              int id = 0);

  const std::string& printer() const { return printer_; }
  int id() const { return id_; }
  Phase phase() const { return phase_; }
  bool empty() const { return phase_ == Phase::Empty; }
  bool printed() const { return printed_; }
  bool awaitingDisc() const { return phase_ == Phase::AwaitingDisc; }
  bool printing() const { return phase_ == Phase::Printing; }
  int session() const { return phase_ == Phase::Printing ? session_ : -1; }
  int progress() const { return progress_; }
  // The move whose robot answer is awaited (None while a tray is awaited).
  Move awaitedAnswer() const;
  // A command was sent (or waits for its tray) and is not settled yet.
  bool awaitsAnswer() const;
  Clock::time_point commandSent() const { return commandSent_; }
  Move heldMove() const { return heldMove_; }
  void setLimits(const StepLimits& limits) { limits_ = limits; }
  // The printer's name as its program knows it now (a robot's printers
  // may change between discs), and whether it waits for a drive report.
  void setPrinter(std::string printer, bool waitsForReport) {
    printer_ = std::move(printer);
    waitsForReport_ = waitsForReport;
  }
  const StepLimits& limits() const { return limits_; }

  // ---- into the printer
  // Sends the load; false (and the step stays Empty) when it could not be sent.
  bool load(const std::string& source = {});
  // The robot's answer to the load: OK puts the disc in (discIn follows at
  // once for a printer known by name, or for a drive that reported the disc
  // before the answer); any other answer leaves the step Empty. False when
  // no load was awaited.
  bool loadAnswered(bool ok);
  // The printer's drive reported a disc.
  void discReported();
  // One detection tick (the owner's 10-second timer): the tick after
  // limits().detectTicks prints the disc anyway. True while the step still
  // waits for its report.
  bool detectTick();
  // A disc the robot did not move now is in the printer (an earlier run's,
  // or a writer's that prints its own discs): Loaded, not printed.
  void holdDisc();

  // ---- the print
  // Prints the disc in the printer, once per disc: false when the step
  // holds no unprinted disc, or when the library refused (printEnded came).
  bool print(const std::filesystem::path& bitmap, int quality);
  // A message of the printer library; false when it is not for this step's
  // open print.
  bool printMessage(int session, int message, int value);

  // ---- out of the printer
  // Send the unload or reject (never while a print is open); false when
  // it could not be sent (the step then waits as if sent: the program
  // decides).
  bool unload();
  bool reject();
  // The move waits for the printer drive's tray to open first, at most
  // limits().tray; the program sends it once the tray is open.
  void awaitTray(Move move);
  bool awaitsTray() const { return trayWait_; }
  // The robot's answer to the unload or reject: OK empties the step, any
  // other answer holds the disc (Held). The move answered, or None when no
  // unload or reject was awaited.
  Move leaveAnswered(bool ok);
  // The disc stays in the printer until its move goes again (an answer
  // that was lost, a robot taken by another program).
  void hold();
  // Sends a held disc's move again.
  bool leaveAgain();

  // ---- limits and the end
  // The owner's watchdog: a print past its limit ends TimedOut, a command
  // past its limit is reported lost.
  void tick();
  // The disc is gone (or no longer the step's): Empty, nothing awaited.
  void clear();

 private:
  // Enters the move's phase with its answer limit from now.
  void start(Move move);
  void enter(Phase phase);
  void discInNow(DiscIn why);
  void endPrint(PrintEnd end, int code);
  // A print still running is canceled (cancelPrint).
  void giveUpPrint();

  StepPorts* ports_ = nullptr;
  StepEvents* events_ = nullptr;
  std::string printer_;
  bool waitsForReport_ = false;
  int id_ = 0;
  StepLimits limits_;
  Phase phase_ = Phase::Empty;
  bool printed_ = false;
  bool reportedEarly_ = false;  // the drive reported the disc before the load answer
  bool trayWait_ = false;
  bool answerReported_ = false;  // the lost answer was reported once
  Move heldMove_ = Move::None;
  int detectTicks_ = 0;
  int session_ = -1;
  int progress_ = 0;
  Clock::time_point commandSent_{};
  Clock::time_point answerDeadline_{};
  Clock::time_point printDeadline_{};
};

// The drive letter of a device name that starts with one ('E' for "E:" or
// "E: VELMORA ..."), else 0.
char driveLetterOf(const std::string& device);

}  // namespace printstep
