// TfrmMain, the queue manager's main window and program block: the robot
// list with each robot's job list, the user log and the status bar; the
// start (view mode, the hidden script mode, the hand-over of its own first
// command once an autoloader is online); and the host side of the frame and
// of the job engine. The work itself is done by the queues (model), the job
// engine and the queue timers; this form only wires them and shows them.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/app_registration.h"
#include "frame/forms.h"
#include "frame/frame.h"
#include "frame/host.h"
#include "queue/engine/engine_ports.h"
#include "queue/engine/job_engine.h"
#include "queue/kestrin/queue_timers.h"
#include "queue/kestrin/queue_window.h"
#include "queue/model/queue_data.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrin {

class TfrmMain;

// The engine's view of the program: tools by path, logs, listeners, the
// drive and tray watches of the frame.
class KestrinPorts : public EnginePorts {
 public:
  explicit KestrinPorts(TfrmMain& form) : form_(form) {}
  std::string caption() const override;
  bool startTool(Tool tool, const std::vector<std::string>& args, bool hidden,
                 std::string* error) override;
  void userLog(std::string_view text) override;
  void diagLog(std::string_view text) override;
  void sharedLog(std::string_view text) override;
  void sendToListeners(const plat::NotifyMessage& record) override;
  void setDriveWatchOff(char letter, bool off) override;
  bool driveWatchOff(char letter) const override;
  void startDriveWatch() override;
  bool startTrayWatch(int driveCommand, const std::string& drive) override;
  int testDriveTray(char letter) override;
  bool discInDrive(char letter) const override;
  void jobChanged(int jobId) override;
  void writerProgress(int writerNumber, std::string_view text) override;

 private:
  TfrmMain& form_;
};

class TfrmMain : public QMainWindow, public frame::FrameHost {
  Q_OBJECT
 public:
  // `args` are the program arguments (argv[1..]).
  TfrmMain(const suite::AppInfo& app, std::vector<std::string> args);
  ~TfrmMain() override;

  // Claims the mailbox and builds the queues; false when the caption is
  // taken (another instance won the race).
  bool FormCreate(std::string* error = nullptr);

  void ShowCurrentView();
  void popAdvacedViewClick();
  // A user-log line: time-stamped in memoUserLog, sent to the listeners.
  void AppendLogLine(const std::string& text);

  // FrameHost
  std::string caption() const override { return "Queue Manager"; }
  std::string languageSection() const override;
  std::filesystem::path ownLanguageFile() const override { return ownIni_; }
  void startMessageTimer() override { tmrMessage.start(); }
  void startOvlabelerNoFileIn() override {}
  void OnDiscReady(char driveLetter, bool arrived) override;
  void Close() override { close(); }
  void setAutoloaderNames(const std::vector<std::string>& names) override;
  int autoloaderIndex() const override { return autoloaderIndex_; }
  void selectAutoloaderIndex(int index) override { autoloaderIndex_ = index; }
  void enableAutoloaders(bool) override {}
  void showModelLabel(bool) override {}
  void startAutoloadersChange() override { tmrAutoloadersChange.start(); }
  void startAutoloaderOffline() override {}
  std::string typeCaption() const override { return {}; }
  int selectedWriterCount() const override { return 0; }
  void startOpenTrayReport() override { tmrOpenTrayReport.start(); }
  void messageArriving(std::uint32_t kind, std::size_t bytes) override;
  QWidget* mainWindow() const override { return const_cast<TfrmMain*>(this); }

  int ViewMode = 2;
  bool ShowWindows = true;
  int nShownPrintSession = -1;
  std::vector<std::string> cbxAutoloaders;

  QListWidget* lvQueue = nullptr;
  QStackedWidget* jobLists = nullptr;
  QPlainTextEdit* memoUserLog = nullptr;
  QLabel* statusPanels[3] = {};

  QTimer tmrMessage;            // queued messages go to the record pump
  QTimer tmrArrangeUI;          // 5 ms after creation
  QTimer tmrSendArgument;       // 1,000 ms: the own first command
  QTimer tmrAutoloadersChange;  // 10 ms after every autoloader scan
  QTimer tmrOpenTrayReport;     // 2 ms: a tray the engine waited for opened
  QTimer tmrGetAutoloaderList;  // 15 ms: a new scan after a "Check" answer

  frame::Frame frame;
  QueueData queues;
  KestrinPorts ports;
  JobEngine engine;
  QueueTimers timers;
  std::unique_ptr<frame::TfrmMessage> frmMessage;
  std::unique_ptr<TfrmQueueData> frmQueueData;
  std::unique_ptr<frame::TfrmAbout> frmAbout;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void tmrMessageTimer();
  void ArrangeUI();
  void tmrSendArgumentTimer();
  void tmrAutoloadersChangeTimer();
  void tmrOpenTrayReportTimer();
  void lvQueueSelectItem();
  void addRobotEntry(RobotQueue* queue);
  void showRobotEntry(RobotQueue* queue);
  void showJob(Job* job);
  void dropJob(Job* job);

  const suite::AppInfo& app_;
  std::vector<std::string> args_;
  std::string argumentsText_;
  std::filesystem::path ownIni_;
  bool firstShow_ = true;
  bool bRobotSelectedOnce = false;
  int autoloaderIndex_ = -1;
  std::map<std::string, QListWidgetItem*> robotEntries_;
  std::map<std::string, QTreeWidget*> robotLists_;
  std::map<const Job*, QTreeWidgetItem*> jobRows_;
};

}  // namespace kestrin
