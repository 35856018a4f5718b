// The robots manager's engine, without widgets: the command queue, command
// execution with targets and ownership, the answer queue, the caller list,
// device changes and reconnects, and closing. It owns the robot thread, which
// alone calls the robot library; everything here runs on the main thread.
//
// Answers and "Refresh" records go out through a sender thread in order, each
// send bounded by the mailbox time-out, so a caller that stops reading never
// freezes the manager. Every answer is sent once.
#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "robots/engine/answers.h"
#include "robots/engine/command_line.h"
#include "robots/engine/robot_shared.h"
#include "robots/engine/robot_thread.h"

namespace robots {

inline constexpr std::string_view kManagerCaption = "ZR Robot Manager:";
inline constexpr std::string_view kLogFile = "Harnel.log";

// A row of the robot list.
struct RobotRow {
  std::string callName;
  int id = -1;
  std::string owner;
  std::string model;
};

// Runs jobs one at a time on a thread of its own (the mailbox sends).
class SendQueue {
 public:
  SendQueue();
  ~SendQueue();
  void post(std::function<void()> job);
  // Waits until every job posted so far has run (bounded).
  void drain(std::chrono::milliseconds timeout);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  bool busy_ = false;
  std::thread thread_;
};

class RobotManager : public QObject {
  Q_OBJECT
 public:
  explicit RobotManager(QObject* parent = nullptr);
  ~RobotManager() override;

  // Window creation: log, tree values, robot thread, first command.
  void start(const std::string& argumentText);
  // A command text handed over by another start (cut to 2047 bytes).
  void ReceiveCommand(std::string_view bytes);

  // Device notifications. `robotInterface` is a robot arriving or leaving;
  // otherwise a volume with its unit mask (bit 0 = A:) and whether that
  // letter is still an optical drive.
  void deviceArrival(bool robotInterface, std::uint32_t unitMask = 0);
  void deviceRemoval(bool robotInterface, std::uint32_t unitMask = 0, bool stillOptical = true);

  // Closing: true when the program may end now; otherwise the close is
  // retried once the robot thread is idle (closeRequested is emitted then).
  bool FormCloseQuery();
  // Parks every robot, closes the library and marks every robot offline.
  void FormClose();
  void popExitClick();

  // What the window shows.
  const std::deque<std::string>& commandQueue() const { return queue_; }
  const std::deque<AnswerRow>& answerQueue() const { return answers_; }
  const std::vector<std::string>& callers() const { return callers_; }
  std::vector<RobotRow> robotRows() const { return robotRows_; }
  bool exitEnabled() const { return exitEnabled_; }
  bool isSimulated() const { return true; }
  int stateCode() const { return shared_.nStateCode.load(); }

  // For tests: the robot tables as they are now.
  RobotTables tablesSnapshot() const;

  // Lookups of Part "targets" (main thread, tables locked inside).
  int GetRobotID(const std::string& text) const;

 signals:
  void traceLine(const QString& line);
  void viewChanged();
  void statusLine(int panel, const QString& line);
  // The program should close its window (a "shutdown" command, a failed
  // library start, a deferred close that may now proceed).
  void closeRequested();

 private:
  void log(const std::string& line);
  void trace(const std::string& line);
  void ExecuteRobotCommand();
  void robotAction(const RobotCommandLine& cmd, int robotId);
  bool IsWriterOnline(const std::string& text, int& workingRobot) const;
  bool IsPrinterOnline(const std::string& text, int& workingRobot) const;
  void setAction(int state, const ActionParams& params);
  // False when the library failed to start: the caller was told "Terminate".
  bool AddCaller(const std::string& caption, const RobotCommandLine& cmd);
  void terminateCaller(const std::string& caption, const std::string& device);
  void terminateQueuedCallers();
  void notifyDirect(const std::string& caller, const std::string& device, const std::string& action,
                    const std::string& result, const std::string& info);
  void queueAnswer(AnswerRow row);
  void ReportRobotResult(int state, int code, const std::string& reply);
  void tmrParseArgumentsTimer();
  void tmrSendNotifyTimer();
  void tmrScanCallersTimer();
  void tmrDeviceChangedTimer();
  void tmrConnectTimer();
  void releaseCaller(const std::string& caption);
  void parkRobot(int id);
  void updateExit();

  RobotShared shared_;
  std::unique_ptr<RobotThread> thread_;
  SendQueue sender_;
  std::atomic<bool> abandonReports_{false};

  std::deque<std::string> queue_;
  std::vector<std::string> callers_;
  std::deque<AnswerRow> answers_;
  std::vector<RobotRow> robotRows_;
  bool bExecuting_ = false;
  bool bExitChosen_ = false;
  bool bScanStarted_ = false;
  bool bSending_ = false;
  bool exitEnabled_ = false;
  bool closed_ = false;
  int nLastResultCode_ = 0;
  int nConnectCountdown_ = 0;
  int nVolumeArrivals_ = 0;
  int lastWorkingRobot_ = -1;
  std::string terminateResult_;
  // Set on the main thread when the failed library start is reported: from
  // then on every caller is told "Terminate" (each caller once) and the
  // program closes.
  bool libraryFailed_ = false;
  std::vector<std::string> terminated_;

  QTimer tmrParseArguments_;
  QTimer tmrSendNotify_;
  QTimer tmrScanCallers_;
  QTimer tmrDeviceChanged_;
  QTimer tmrConnect_;
  QTimer tmrNoneExclusive_;
  QTimer tmrCheckClose_;
};

}  // namespace robots
