// The print run of the print-label program: every cover of the job list is
// printed on its number of discs. For each disc the run has the robots
// manager load a disc from the robot's input into a free device slot (a
// printer, or a writer of a "Writer only" robot), prints the cover's label
// on it through the printer library, and has the robots manager unload the
// printed disc to the output bin, or reject a disc whose print failed and
// make one more. Several printers of one robot work at once, one disc each.
//
// Everything runs on the main thread: the operations below, the robots
// manager's answers (HandleRobotResult), disc reports (OnDiscReady) and the
// printer library's messages (PrintCallback, handed over from its thread).
//
// Every wait is bounded: a robot answer (kRobotAnswerLimitMs), a printer
// that never reports the end of a print (kPrintAnswerLimitMs: the disc is
// rejected), a disc that is never reported in a printer's drive (printed
// after about 60 s). A message that no slot waits for (an answer or a print
// end that comes twice, late, or after the run ended) changes nothing. A
// label that cannot be made stops the run before its disc is loaded, and
// three failed prints in a row stop it too, so no further disc is spent.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/tray_watch.h"
#include "labels/print/run/cover_bitmaps.h"
#include "labels/print/run/device_slot.h"
#include "labels/print/run/job_rows.h"
#include "labels/print/run/run_ports.h"
#include "labels/print/step/printer_step.h"
#include "platform/mailbox/notify_message.h"

namespace fennic {

inline constexpr int kDiscReadyTickMs = 10000;
inline constexpr int kDetectTicksLimit = 5;  // the sixth tick prints anyway
inline constexpr int kRobotAnswerLimitMs = 180000;
inline constexpr int kPrintAnswerLimitMs = 360000;
inline constexpr int kFailedPrintsLimit = 3;
// How long an unload or reject may wait for its drive's tray: every attempt
// of the tray watch, and a minute more.
inline constexpr int kTrayWaitLimitMs = frame::kEjectAttempts * 6000 + 60000;

// The message boxes of a stopped run.
enum class RunError {
  LoadFailed,       // a load answered with an error, or not at all
  UnloadFailed,     // an unload answered with an error, or not at all
  RejectFailed,     // a reject answered with an error, or not at all
  LabelFailed,      // a disc's label could not be rendered
  PrintsFailed,     // several prints in a row failed
  PrinterUnusable,  // the printer library does not know the robot's printer
};

class PrintRun : public QObject, private printstep::StepPorts, private printstep::StepEvents {
  Q_OBJECT
 public:
  explicit PrintRun(RunPorts& ports, QObject* parent = nullptr);
  ~PrintRun() override;

  // ---- set-up (before a run)
  // The mailbox caption (the robot commands' caller) and the job name of the
  // temporary files ("Fennic1").
  void setTempFolder(const std::filesystem::path& folder, const std::string& jobName);
  void setCaption(const std::string& caption) { caption_ = caption; }
  // The chosen robot (szSelectedAutoloader), released after the last cover.
  void setAutoloader(const std::string& robotId) {
    if (!bRunning) szSelectedAutoloader_ = robotId;
  }
  // The slot table: one slot per writer of a "Writer only" robot (its
  // writers print), else one per printer, in the order of the labels.
  void BuildSlots(const std::vector<std::string>& writerLabels,
                  const std::vector<std::string>& printerLabels, bool writerOnly);
  // The printer type of the chosen robot's devices (the probe's answer);
  // a running run keeps the type it started with.
  void setPrinterType(int type) {
    if (!bRunning) nPrinterType = type;
  }
  int printerType() const { return nPrinterType; }
  // The job rows, one per cover, all Waiting.
  void setJobRows(const std::vector<Cover>& covers);

  // ---- what the window shows
  const std::vector<JobRow>& jobRows() const { return rows_; }
  const std::vector<DeviceSlot>& deviceSlots() const { return slots_; }
  int nSlots() const { return static_cast<int>(slots_.size()); }
  // How far the current cover is, in percent: its discs done and the prints
  // under way, so it never restarts with a disc.
  int coverPercent() const;

  // ---- the run
  void btnProcessClick();
  void ProcessNextCover();
  void LoadDisc();
  void HandleRobotResult(const plat::NotifyMessage& record);
  void OnDiscReady(char driveLetter, bool arrived);
  void PrintCallback(int session, int message, int value);
  // tmrOpenTrayReport: the tray of `device` opened for the unload (2, 4) or
  // reject (3, 5) that waited for it.
  void trayOpened(int driveCommand, const std::string& device);
  // The answer to emptyLoaderQuestion: Yes tries the load again.
  void emptyLoaderAnswered(bool tryAgain);

  // ---- closing
  // Whether the window may close now (the owner's mayClose asks it).
  bool mayClose() const;
  // Whether closing asks the exit question (refused, and not asked yet).
  bool closeAsks() const { return !mayClose() && !m_bUserTerminating; }
  // OK on the exit question: no further disc is loaded, and the window
  // closes once the last disc has left the devices.
  void userTerminates();
  // The run is over: its timers stop and the temporary files go.
  void end();

  bool bRunning = false;
  bool bStopped = false;
  bool m_bUserTerminating = false;
  bool bFinishShown = false;  // the Cancel button reads Finish
  int m_nCurrentJobTotal = 0;
  int m_nTargetCopies = 0;
  int m_nCurrentJobDisc = 0;
  int m_nDoneDiscNumber = 0;
  int m_nDiscsInAutoloader = 0;
  int nCurrentCover = -1;

  // The least a robot answer is waited for, whatever the time scale: the
  // robots manager's start is never faster than the machine.
  std::chrono::milliseconds answerGrace{15000};

  QTimer tmrUnloadDisc;        // 5 ms, one shot
  QTimer tmrDiscReadyTimeout;  // 10 s while the run lasts (printer type 1)
  QTimer tmrWatchdog;          // every second: answers and prints past their limits

 signals:
  void jobRowChanged(int row);
  void slotProgress(int slot, int percent);
  void busyChanged(bool busy);
  // The Cancel button reads Finish and is enabled.
  void finishShown();
  // "Loader is Empty" / "Would you like to continue?" with Yes and No.
  void emptyLoaderQuestion();
  // A stopped run's error box; `detail` names what failed.
  void runError(fennic::RunError error, const QString& detail);
  // The window closes (a winding-down run ended).
  void closeRequested();

 private:
  // print_run.cpp: covers and loads.
  void coverPrepared(int cover, bool made, const std::string& why);
  void resetSlots();
  int idleSlot() const;
  void startDisc(int slot);
  void sendLoad(int slot);
  void takeBack(int slot);
  void setRow(int status);
  void showProgressText();
  void stopRun(int status);
  void failRun(RunError error, const std::string& detail);
  void requestCloseIfEmpty();
  bool directPrinter() const { return nPrinterType != 1; }
  printstep::StepLimits stepLimits() const;
  // The printer step's ports and events.
  bool robotCommand(const std::string& verb, const std::string& target,
                    const std::string& source) override;
  int print(const std::string& printer, const std::filesystem::path& bitmap, int quality) override;
  void cancelPrint(int session) override;
  void discIn(printstep::PrinterStep& step, printstep::DiscIn why) override;
  void printProgress(printstep::PrinterStep& step, int percent) override;
  void printEnded(printstep::PrinterStep& step, printstep::PrintEnd end, int code) override;
  void answerLost(printstep::PrinterStep& step, printstep::Move move) override;
  // robot_answers.cpp
  int answeringSlot(const plat::NotifyMessage& record, const std::string& verb) const;
  void loadAnswered(int slot, bool ok, const std::string& info);
  void unloadAnswered(int slot, bool ok, const std::string& info);
  void rejectAnswered(int slot, bool ok, const std::string& info);
  void moveFailed(const char* move, const std::string& device, const std::string& info,
                  RunError error);
  void robotAnswerLost(int slot, printstep::Move move);
  void discLeft(int slot);
  void UnloadDisc(int slot);
  void RejectDisc(int slot);
  void sendMove(int slot, printstep::Move move, const char* line);
  // printing.cpp
  void printSlot(int slot);
  void printRefused(int slot, int result);
  void printCompleted(int slot);
  void countFailedPrint();
  void printGivenUp(int slot);
  void tmrUnloadDiscTimer();
  void tmrDiscReadyTimeoutTimer();
  void tmrWatchdogTimer();

  RunPorts& ports_;
  CoverBitmaps bitmaps_;
  std::vector<DeviceSlot> slots_;
  std::vector<std::string> slotNames_;
  std::vector<JobRow> rows_;
  int nPrinterType = 0;
  int failedPrints_ = 0;  // failed prints in a row in the current cover
  bool questionAsked_ = false;
  bool preparing_ = false;  // the cover's bitmap is being made
  std::string caption_;
  std::string szSelectedAutoloader_;
};

}  // namespace fennic
