// The robots manager's engine, without widgets: the command queue and its
// intake, the robot thread's reports, the robot list and closing. It owns and
// wires the units that do the rest: the robot thread (the only caller of the
// robot library), the verbs (RobotCommands), the answer outbox, the caller
// list and the device changes. Everything here runs on the main thread.
#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "robots/engine/answer_outbox.h"
#include "robots/engine/caller_list.h"
#include "robots/engine/command_port.h"
#include "robots/engine/device_changes.h"
#include "robots/engine/robot_commands.h"
#include "robots/engine/robot_shared.h"
#include "robots/engine/robot_thread.h"

namespace robots {

inline constexpr std::string_view kLogFile = "Harnel.log";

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
  bool FormCloseQuery();
  // Parks every robot, closes the library and marks every robot offline.
  void FormClose();
  void popExitClick();

  // What the window shows.
  const std::deque<std::string>& commandQueue() const { return queue_; }
  const std::deque<AnswerRow>& answerQueue() const { return outbox_.pending(); }
  const std::vector<std::string>& callers() const { return callers_.captions(); }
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
  void ExecuteRobotCommand();
  // False when the library failed to start: the caller was told "Terminate".
  bool AddCaller(const std::string& caption, const std::string& target);
  void terminateCaller(const std::string& caption, const std::string& device);
  void terminateQueuedCallers();
  void writeActionResult(const AnswerRow& row);

  void ReportRobotResult(int state, int code, const std::string& reply);
  void connectReport();
  void libraryFailedReport(int code);
  void actionReport(int state, int code, const std::string& reply);

  RobotShared shared_;
  std::unique_ptr<RobotThread> thread_;
  std::atomic<bool> abandonReports_{false};
  AnswerOutbox outbox_;
  CallerList callers_;
  DeviceChanges devices_;
  RobotCommands commands_;

  std::deque<std::string> queue_;
  std::vector<RobotRow> robotRows_;
  bool bExecuting_ = false;
  bool closed_ = false;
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
