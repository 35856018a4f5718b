// The robots manager's engine, without widgets: the command queue and its
// intake, the robot thread's reports, the robot list and closing. It owns and
// wires the units that do the rest: the robot thread (the only caller of the
// robot library), the verbs (RobotCommands), the answer outbox, the caller
// list and the device changes. Everything here runs on the main thread.
//
// Commands wait until the robot thread has reported its first connect (or
// its failed library start), at most kReadyWait, so that the first command of
// a cold start finds its robots. At close, a move that is still running is
// answered when it ends, and every answer owed is sent before the program
// ends.
#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "robots/engine/answer_outbox.h"
#include "robots/engine/caller_list.h"
#include "robots/engine/close_wait.h"
#include "robots/engine/command_port.h"
#include "robots/engine/device_changes.h"
#include "robots/engine/log_name.h"
#include "robots/engine/robot_commands.h"
#include "robots/engine/robot_shared.h"
#include "robots/engine/robot_thread.h"

namespace robots {

// How long commands wait for the robot thread's first report (real time: it
// guards against a robot library that hangs, it paces nothing).
inline constexpr std::chrono::seconds kReadyWait{30};

// A row of the robot list.
struct RobotRow {
  std::string callName;
  int id = -1;
  std::string owner;
  std::string model;
};

class RobotManager : public QObject, private CommandPort {
  Q_OBJECT
 public:
  explicit RobotManager(QObject* parent = nullptr);
  ~RobotManager() override;

  // Window creation: log, tree values, robot thread, first command.
  void start(const std::string& argumentText);
  // A command text handed over by another start (cut to 2047 bytes).
  void ReceiveCommand(std::string_view bytes);

  // Robot and volume arrivals and removals.
  DeviceChanges& deviceChanges() { return devices_; }

  // Closing: true when the program may end now; otherwise the close is
  // retried once the robot thread is idle (closeRequested is emitted then).
  bool mayClose();
  // Parks every robot, closes the library and marks every robot offline.
  void shutDown();
  void popExitClick();

  // What the window shows.
  const std::deque<std::string>& commandQueue() const { return queue_; }
  std::vector<AnswerRow> answerQueue() const { return outbox_.pending(); }
  const std::vector<std::string>& callers() const { return callers_.captions(); }
  // The caller scans that have ended.
  std::size_t callerScans() const { return callers_.scans(); }
  // The robots of the last connect, with their owners as they are now.
  std::vector<RobotRow> robotRows() const;
  // "Exit" is offered while no robot is connected or no caller is listed.
  bool exitEnabled() const { return robotRows_.empty() || callers_.size() == 0; }
  int stateCode() const { return shared_.nStateCode.load(); }

  // For tests: the robot tables as they are now.
  RobotTables tablesSnapshot() const;

 signals:
  void traceLine(const QString& line);
  void viewChanged();
  void statusLine(int panel, const QString& line);
  // The program should close its window (a "shutdown" command, a failed
  // library start, a deferred close that may now proceed).
  void closeRequested();

 private:
  // CommandPort
  void answer(const AnswerRow& row) override;
  void startAction(int state, const ActionParams& params) override;
  void park(int robotId) override;
  void clearPrintJobs(int robotId) override;
  void renameRow(const std::string& from, const std::string& to) override;
  void ownersChanged() override;
  std::size_t callerCount() const override { return callers_.size(); }
  void log(const std::string& line) override;
  void trace(const std::string& line) override;

  RobotThread::Sinks robotThreadSinks();
  void tmrParseArgumentsTimer();
  void startRobotThread();
  void ExecuteRobotCommand();
  // False when the library failed to start: the caller was told "Terminate".
  bool AddCaller(const std::string& caption, const std::string& target);
  void terminateCaller(const std::string& caption, const std::string& device);
  void terminateQueuedCallers();
  void writeActionResult(const AnswerRow& row);

  // A report of the robot thread that came while the program was closing.
  struct LateReport {
    int state;
    int code;
    std::string reply;
  };

  void ReportRobotResult(int state, int code, const std::string& reply);
  void connectReport(int code);
  void startPravik();
  // The autoplay guard (Stobbel, beside this program), before each load into
  // a writer.
  void startAutoplayGuard();
  void logCommandsNotRun();
  void libraryFailedReport(int code);
  void actionReport(int state, int code, const std::string& reply);

  RobotShared shared_;
  std::unique_ptr<RobotThread> thread_;
  // Set while the program closes: the robot thread then leaves its report
  // in lateReports_ instead of waiting for the main thread.
  std::atomic<bool> closing_{false};
  std::mutex lateMutex_;
  std::vector<LateReport> lateReports_;
  AnswerOutbox outbox_;
  CallerList callers_;
  DeviceChanges devices_;
  RobotCommands commands_;

  std::deque<std::string> queue_;
  std::vector<RobotRow> robotRows_;
  bool bExecuting_ = false;
  bool closed_ = false;
  // The robot thread has reported its first connect or its failed start.
  bool robotsReady_ = false;
  std::chrono::steady_clock::time_point readyDeadline_;
  // Set on the main thread when the failed library start is reported: from
  // then on every caller is told "Terminate" (each caller once) and the
  // program closes.
  bool libraryFailed_ = false;
  std::string terminateResult_;

  QTimer tmrParseArguments_;
  QTimer tmrNoneExclusive_;
  QTimer tmrCheckClose_;
};

}  // namespace robots
