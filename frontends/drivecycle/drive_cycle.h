// The robot drive cycle of the programs that work discs on the robot
// themselves: one disc after another from the input bin into the chosen
// robot's writers, the wait until the drive reports it, the program's work
// (CycleProgram), and the unload to the output bin or the reject; with the
// counts of the run, the report rows, the empty input bin (end, ask, pause
// and continue) and the close after the current disc. A disc an earlier run
// left in a writer (a program killed mid-run) goes to the reject place
// before the first load, uncounted.
//
// A close asked for during the run waits until no disc of the run is in a
// writer or on its way: the discs in work finish and leave as the program
// decides, and a disc whose work has not begun (loaded meanwhile, not yet
// reported, or still being identified) is put away to the reject place,
// neither worked nor counted as failed. The reject place, not the output
// bin: the output bin holds the run's finished discs, where an unworked
// blank would pass for a good copy (or an unread master for a read one).
//
// Every wait is bounded: a loaded disc that is never reported is given up
// after the rules' detection ticks; a robots-manager answer that never comes
// is settled after answerLimit by asking the drive where the disc is (never
// by guessing); a tool that cannot be started, or ends without its final
// record, is its disc's error at once (CycleProgram::toolFailed), however
// long it worked.
//
// Widget-free: the robots manager, the drives and the logs are reached
// through CyclePorts; message boxes and the window's changes are signals.
// Everything runs on the main thread.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "frontends/drivecycle/cycle_ports.h"
#include "frontends/drivecycle/cycle_rules.h"
#include "platform/mailbox/notify_message.h"

namespace drivecycle {

// Writer states (the suite's state-name table).
enum WriterState : int {
  kIdle = 0,
  kLoading = 2,
  kProcessing = 4,
  kUnloading = 6,
  kDetected = 9,
  kDetecting = 10,
  kNotDetected = 11,
  kRejecting = 12,
};

struct Writer {
  using Clock = std::chrono::steady_clock;
  enum class Command { None, Load, Unload, Reject };
  std::string driveText;  // as the robot lists it
  std::string drive;      // "E:"
  int state = kIdle;
  int detectTicks = 0;
  bool detectCounting = false;
  int reportRow = -1;
  bool readyHandled = false;  // its disc was reported once since the load
  Command lastCommand = Command::None;
  bool awaitingAnswer = false;
  // Commands the watchdog settled without their answers, oldest first:
  // should an answer come after all, it changes nothing.
  std::deque<Command> owedAnswers;
  Clock::time_point commandSent;
  bool toolBusy = false;   // a tool works on its disc
  int loadSerial = 0;      // which load the writer's disc came with
  int loadOrder = 0;       // the run's loads counted: the place of its disc in the input bin
  bool foundDisc = false;  // a load found a disc in it ("Has disc"), to reject
  bool settling = false;   // loaded: the drive settles before the disc is looked for
  // The run closes: its disc was never worked and goes to the reject place.
  bool putAway = false;
  // The unload or reject that waits for the tray to open.
  Command postponed = Command::None;
  // A disc an earlier run left in it (found at the start of the run, before
  // any load): on its way to the reject place, neither this run's nor counted.
  bool leftBehind = false;
  char letter() const { return drive.empty() ? '\0' : drive[0]; }
};

struct ReportRow {
  int number = 0;
  QStringList columns;  // the program's columns
  QString status;
};

// The message boxes of the cycle.
enum class CycleAlarm { LoadFailed, UnloadFailed, RejectFailed };

class DriveCycle : public QObject {
  Q_OBJECT
 public:
  using Clock = std::chrono::steady_clock;

  DriveCycle(CycleRules rules, CyclePorts& ports, CycleProgram& program, QObject* parent = nullptr);

  const CycleRules& rules() const { return rules_; }
  // The ports the cycle speaks through (a program's memo and log lines go
  // there too).
  CyclePorts& ports() { return ports_; }
  // How long a robots-manager answer may take (real time).
  std::chrono::milliseconds answerLimit{180000};

  // ---- set up and run
  // The chosen robot's writers, by their drive texts, in the robot's order.
  void setWriters(const QStringList& driveTexts);
  // The number of discs asked for; nothing: every disc of the input bin.
  void setDiscLimit(std::optional<int> discs) { discLimit_ = discs; }
  void startRun();
  void LoadNextDisc();
  void UnloadDisc(const std::string& drive);
  // `failed`: the disc failed (it counts toward the failed discs in a row
  // that stop the run); false for a disc the run does not need (a spare
  // blank, a disc of another kind that a reading program leaves alone).
  void RejectDisc(const std::string& drive, bool failed = true);
  // The run closes before the program worked the disc in `drive`: it goes
  // to the reject place, its row reads "Skipped", and it counts as no
  // failure.
  void PutAway(const std::string& drive);
  // The disc in writer `w` goes into `printer` (a "load" with the writer as
  // its source); once it is there the writer takes the next disc. Then
  // PrinterCommand("unload" or "reject") takes it out of the printer. The
  // answers reach CycleProgram::printerAnswered; a failed one raises the
  // alarm as any robot error does.
  bool LoadPrinter(const std::string& printer, int w);
  bool PrinterCommand(const std::string& verb, const std::string& printer);
  // Continue after the input bin ran empty (the Yes of the question, or
  // Continue).
  void continueRun();
  // The window asks to close: true when it may close now (no disc of the
  // run in the robot, or the robot out of service). Otherwise, once,
  // closeQuestion() asks; closeConfirmed() makes the cycle close after the
  // current disc: closeNow() comes once the robot holds no disc of the run.
  bool mayClose();
  void closeConfirmed(bool ok);
  // The system asks the program to end: close after the current disc, or
  // at once when no disc is in work, without asking.
  void closeAfterCurrentDisc();
  // A disc is in the robot for this run (in a writer, in a printer, or
  // moving).
  bool discInWork() const;

  // ---- what arrives
  // An "Autoloader" answer to "load", "unload" or "reject".
  void HandleAutoloaderReply(const plat::NotifyMessage& answer);
  // The drive watch: a disc arrived (present) or went away.
  void OnDiscReady(char letter, bool present);
  // The tray a postponed command waited for is open.
  void trayOpened(int command, const std::string& drive);
  // The tray a postponed command waited for never opened: the disc cannot
  // leave, and the robot's work stops as at a failed command.
  void trayNotOpened(char letter);
  // The program's tool on writer `w` started, sent its final record, or
  // failed (it could not be started, or ended without its final record):
  // `why` goes to the memo and the disc is the program's to end.
  void toolStarted(int w);
  void toolFinished(int w);
  void toolFailed(int w, const std::string& why);

  // ---- state
  const std::vector<Writer>& writers() const { return writers_; }
  int writerOfDevice(const std::string& device) const;  // -1 when none
  const std::vector<ReportRow>& rows() const { return rows_; }
  void setRowColumn(int row, int column, const QString& text);
  void setRowStatus(int row, const QString& status);
  // The program ended the work on writer `w`'s disc: its row stays as it
  // is and the writer's next disc gets a new one.
  void closeRow(int w);
  // A row of the program's own (a program whose rows are not the loads'):
  // numbered after the rows before it; returns its index.
  int appendRow(const QStringList& columns, const QString& status);
  // The program works on writer `w`'s disc now (its state Processing).
  void setWorking(int w);
  int discsInProgress() const { return discsInProgress_; }
  // Discs counted against the number asked for: every load sent, less the
  // loads that brought no disc ("No disc", "Has disc", a failed load).
  int discsLoaded() const { return discsLoaded_; }
  int movesInFlight() const { return movesInFlight_; }
  bool paused() const { return paused_; }
  bool fatal() const { return fatal_; }
  bool closeAfterDisc() const { return closeAfterDisc_; }
  bool runStarted() const { return runStarted_; }
  bool runEnded() const { return runEnded_; }
  // The run stopped after the rules' failed discs in a row.
  bool stoppedByFailures() const { return stoppedByFailures_; }
  int failedInRow() const { return failedInRow_; }

  // ---- timers (public so tests can tick them)
  void tmrDetectingDiscTimer();
  void watchdogTick(Clock::time_point now);
  QTimer tmrDetectingDisc;  // 10,000 ms, repeating while the run goes
  QTimer tmrWatchdog;       // 5,000 ms: lost answers

 signals:
  void rowAdded(int row);
  void rowChanged(int row);
  void rowRemoved(int row);
  void writerChanged(int w);  // state, or its progress is to start again
  void robotAlarm(drivecycle::CycleAlarm alarm);
  void loaderEmptyQuestion();  // Yes: continueRun(); No: endRun()
  void closeQuestion();        // answer: closeConfirmed()
  void continueOffered(bool shown);
  void closeNow();
  void ended();

 public slots:
  void endRun();

 private:
  void loadAnswered(int w, const std::string& result, const std::string& detail);
  void loaded(int w);
  void detect(int w);
  void printerAnswer(const plat::NotifyMessage& answer);
  void runMayEnd();
  // The close after the current disc begins: nothing more is loaded and the
  // discs not yet worked are put away.
  void beginClosing();
  static bool holdsDisc(const Writer& writer);
  void rejectLeftBehind();
  bool leftBehindInWriters() const;
  void inputBinEmpty(int w);
  void unloadAnswered(int w, bool ok);
  void rejectAnswered(int w, bool ok);
  bool closingAfterDisc();  // true when the window waits to close
  void robotError(int w, CycleAlarm alarm, const std::string& diagnostic);
  bool enoughLoaded() const;  // no further load
  bool countReached() const;  // the run's discs are done
  bool loadUnanswered() const;
  // `trayOpen`: the tray watch opened the tray for this command already.
  void leave(int w, bool unload, bool trayOpen = false, bool failed = true);
  // A disc leaves: a failed one counts toward the failures in a row (the
  // run stops at the rules' limit), a good one ends the row.
  void countLeave(bool failed);
  void sendLeave(int w, bool unload);
  void giveUp(int w);
  void settleLostAnswer(int w);
  void addRow(int w);
  void setState(int w, int state);
  int writerOfLetter(char letter) const;

  CycleRules rules_;
  CyclePorts& ports_;
  CycleProgram& program_;
  std::vector<Writer> writers_;
  // Printer commands waiting for their answers, by printer.
  struct PrinterMove {
    std::string printer, verb;
    int fromWriter = -1;
    Clock::time_point sent;
  };
  std::vector<PrinterMove> printerMoves_;
  std::vector<ReportRow> rows_;
  std::optional<int> discLimit_;
  int discsInProgress_ = 0;
  int discsLoaded_ = 0;
  int movesInFlight_ = 0;
  int loadCounter_ = 0;
  int loadsSent_ = 0;
  bool paused_ = false;
  bool fatal_ = false;
  bool closeAfterDisc_ = false;
  bool closeQuestionOpen_ = false;
  bool binQuestionOpen_ = false;  // "Loader is Empty" is asked, not yet answered
  int failedInRow_ = 0;
  bool stoppedByFailures_ = false;
  bool runStarted_ = false;
  bool runEnded_ = false;
};

const char* alarmKey(CycleAlarm alarm);      // "Popup.Content.LoadingFatalError", ...
const char* alarmDefault(CycleAlarm alarm);  // its built-in English text

}  // namespace drivecycle
