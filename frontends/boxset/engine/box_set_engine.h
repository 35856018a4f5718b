// The box-set run engine: the program's work with each disc the drive cycle
// brings. A recorded disc of the set (a source) is read once by the disc
// grabber into an image in the temporary folder (an audio CD into WAV files
// and an audio list) and goes to the output bin; every blank disc after the
// set is given a set disc and copy number (parallel or serial output) and
// burnt from it by the image or audio burner at the chosen speed; burnt
// discs leave in the order they were given, through the printer when the
// set disc has a label.
//
// The counts are kept per set disc: each copy number is free, in flight or
// finished; a failed burn or print gives its number back and the copy is
// made again; a set disc is done when all its copies are finished. No disc
// is loaded that the set does not need: none while the first disc is being
// identified, none while a blank waits for an image no read will bring,
// none once the blanks in the robot cover the copies still wanted, none
// after "no room" or an exit. The run ends, with a summary, when the
// sources are done and nothing is in the robot.
//
// Widget-free: the robot is the drive cycle (CycleProgram::cycle), the tools
// are started through RunTools, the label bitmaps come through
// SetDiscLabels, the room for images from SavingPaths.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontends/boxset/engine/box_set_settings.h"
#include "frontends/boxset/engine/disc_queue.h"
#include "frontends/boxset/engine/set_disc_labels.h"
#include "frontends/boxset/engine/set_list.h"
#include "frontends/common/saving_paths.h"
#include "frontends/drivecycle/copy_answers.h"
#include "frontends/drivecycle/cycle_ports.h"
#include "frontends/drivecycle/cycle_rules.h"
#include "labels/print/step/printer_step.h"
#include "platform/mailbox/notify_message.h"
#include "suite/programs.h"
#include "suite/tool_answers.h"

namespace boxset {

// How the engine starts the worker tools on a writer's disc.
class RunTools {
 public:
  virtual ~RunTools() = default;
  // The caller pair's value (the mailbox caption).
  virtual std::string caller() const = 0;
  // Starts `tool` hidden on writer `w`'s disc; a tool that cannot start, or
  // ends without its final record, comes back as CycleProgram::toolFailed.
  virtual bool startTool(int w, suite::Tool tool, const std::vector<std::string>& args) = 0;
};

class BoxSetEngine : public QObject,
                     public drivecycle::CycleProgram,
                     private drivecycle::CopyAnswers,
                     private printstep::StepPorts,
                     private printstep::StepEvents {
  Q_OBJECT
 public:
  // Room kept free on the system's file system.
  static constexpr std::uint64_t kSystemReserveMB = 5120;
  // The drive cycle as the box set runs it.
  static drivecycle::CycleRules rules();

  explicit BoxSetEngine(RunTools& tools, QObject* parent = nullptr);
  ~BoxSetEngine() override;

  // Where images go: the temporary folder's file system (keeping
  // kSystemReserveMB when it is the system's), else the first fall-back
  // folder with room (a fixed drive's "ZR_Temp").
  single::SavingPaths fallbackSpace;
  bool tempOnSystemDrive = true;
  // Free bytes of a folder's file system (tests give their own).
  std::function<std::optional<std::uint64_t>(const std::filesystem::path&)> freeBytes;
  // The label bitmaps; none: nothing is printed.
  SetDiscLabels* labels = nullptr;
  StatusWords words;
  // The printer library: a print's session number, or a negative result
  // when it refuses; its messages come back through printMessage() on the
  // main thread.
  std::function<int(const std::string& printer, const std::filesystem::path& bitmap, int quality)>
      printLabel;
  // Ends a print of printLabel canceled.
  std::function<void(int session)> cancelLabelPrint;
  // The clock of the printers' waits (tests give their own).
  std::function<printstep::Clock::time_point()> clock;
  printstep::StepLimits printLimits;

  // The run begins (the cycle's startRun follows): `printers` are the
  // robot's printers, in its order.
  void start(const BoxSetSettings& settings, const QStringList& printers = {});
  const BoxSetSettings& settings() const { return settings_; }

  // A message of the printer library (1000 progress, 1001 the end).
  void printMessage(int session, int message, int value);
  // The printers' steps, in the robot's order (none without printing).
  const printstep::PrinterStep* printerStep(int i) const;

  // A record of a tool started for writer `w`.
  void toolRecord(int w, suite::Tool tool, const plat::NotifyMessage& record);

  SetList& setList() { return setList_; }
  const SetList& setList() const { return setList_; }
  DiscQueue& queue() { return queue_; }
  const DiscQueue& queue() const { return queue_; }
  bool setComplete() const { return setComplete_; }
  bool firstDiscPending() const { return firstPending_; }
  enum class Stop { None, FirstDiscBlank, NoRoom, FailedDiscs };
  Stop stopped() const { return stop_; }
  int rejectedDiscs() const { return rejected_; }
  bool summarized() const { return summarized_; }

  // Every file the run made (images, their ".mdf", WAV files, audio
  // lists) that exists; removeRunFiles() deletes them (at close).
  std::vector<std::filesystem::path> runFiles() const;
  void removeRunFiles();

  // ---- the drive cycle's program
  void discDetected(int w) override;
  bool mayLoad() const override;
  bool workDone() const override;
  void discLeft(int w, bool unloaded) override;
  void toolFailed(int w) override;
  void printerAnswered(const std::string& printer, const std::string& verb, bool ok,
                       int fromWriter) override;
  void otherDiscReady(char letter) override;
  void detectionTick() override;
  void watchdogTick() override;
  void stoppedByFailures() override;
  void closing() override;
  bool holdsDiscs() const override;

 signals:
  // The progress of the print in printer `i` (its bar follows the writers').
  void printProgress(int i, int percent);
  // The first disc of a run that finds its set is blank: the run stops.
  void firstDiscBlank();
  // The run is over and nothing is left in the robot.
  void finished(const QString& summary);

 private:
  // What each writer holds.
  struct Held {
    enum class Kind { None, Unknown, Source, Copy, Spare } kind = Kind::None;
    int disc = -1;  // Source: its set position; Copy: the set disc copied
    int copy = 0;   // Copy: its number, 0 before one is given
    bool burning = false;
    bool burnt = false;
  };
  std::string driveOf(int w) const;
  void memo(const std::string& text);
  void diagnostic(const std::string& text);
  void discInformation(int w, const plat::NotifyMessage& record) override;
  void recordedDisc(int w, const suite::DiscInfo& disc);
  void blankDisc(int w, const std::string& type);
  bool mediaFits(int k, const std::string& type);
  bool blankFits(const std::string& type) const;
  bool placeImage(int k, std::uint64_t usedMb, std::filesystem::path* base);
  void grabAnswered(int w, const plat::NotifyMessage& record) override;
  void sourceFailed(int w, const std::string& why);
  void assign(int w);
  void assignWaiting();
  void burnAnswered(int w, bool ok) override;
  void advanceHead();
  void releaseSpareBlanks();
  void requestLabels();
  void labelReady(const SetDiscLabel& label);
  void identified();
  // `failed`: the disc counts toward the failed discs in a row (not a
  // spare blank nobody needs).
  void reject(int w, const std::string& why, bool failed = true);
  int discsKnown() const;
  void maySummarize();

  // ---- printing (box_set_printing.cpp)
  struct PrintJob {
    int disc = -1, copy = 0;
    std::filesystem::path bitmap;
    bool ownCopy = false;  // a private copy for this print, removed after it
    bool printed = false;
    int session = -1;  // the print's session, once started
  };
  bool printing() const;
  bool sendToPrinter(int row);
  void printerLeft(int i, bool unloaded);
  bool robotCommand(const std::string& verb, const std::string& target,
                    const std::string& source) override;
  int print(const std::string& printer, const std::filesystem::path& bitmap, int quality) override;
  void cancelPrint(int session) override;
  printstep::Clock::time_point now() const override;
  void discIn(printstep::PrinterStep& step, printstep::DiscIn why) override;
  void printProgress(printstep::PrinterStep& step, int percent) override;
  void printEnded(printstep::PrinterStep& step, printstep::PrintEnd end, int code) override;
  void answerLost(printstep::PrinterStep& step, printstep::Move move) override;
  std::vector<std::unique_ptr<printstep::PrinterStep>> steps_;
  std::vector<PrintJob> printJobs_;  // by step

  RunTools& tools_;
  BoxSetSettings settings_;
  QStringList printers_;
  SetList setList_;
  DiscQueue queue_;
  std::vector<Held> held_;
  int mediaClass_ = 0;  // 0 none yet, 1 CD, 2 DVD, 3 BD
  bool doubleLayer_ = false;
  bool setComplete_ = false;
  bool firstPending_ = true;
  Stop stop_ = Stop::None;
  int nextLabel_ = 0;
  int rejected_ = 0;
  // Burns of each set disc that failed since its last good one.
  std::vector<int> burnFailures_;
  // The writer whose burnt copy is on its way to the output bin: the next
  // copy waits for its answer, so the bin gets them in the queue's order.
  int unloading_ = -1;
  // Auto-detect: the load that brought the first blank disc. A recorded
  // disc loaded before it is a source, whichever was identified first.
  int firstBlankLoad_ = 0;
  bool summarized_ = false;
  std::string firstWriter_;
  single::SavingPaths tempSpace_;
  // The room each running read holds, by set position.
  struct RoomHeld {
    int disc = -1;
    bool fallback = false;
    single::SavingPaths::Hold hold = 0;
  };
  std::vector<RoomHeld> holds_;
  void releaseRoom(int k);
};

}  // namespace boxset
