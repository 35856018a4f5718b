// QueueManager, Kestrin's widget-free owner: it owns and wires the frame
// (mailbox, robot list, drive and tray watches), the queues, the job engine,
// the command channel's queue timers and the program's own timers. It takes
// every received message to the engine's record pump in arrival order, keeps
// the queues in step with the robots the frame lists (a queue per robot, the
// online and offline pictures, the "Refresh" broadcast, the jobs a robot
// coming online continues), and handles the program's own first command.
//
// The windows only observe it (its signals, and those of the queues) and
// send it the user's actions; it runs whole without them (the tests, and the
// hidden script mode). The user's operations on jobs and robots come here as
// further actions beside selectRobot().
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "frame/app_registration.h"
#include "frame/frame.h"
#include "frame/frame_queries.h"
#include "platform/core/process.h"
#include "queue/engine/job_engine.h"
#include "queue/manager/queue_timers.h"
#include "queue/model/queue_data.h"

namespace kestrin {

class ManagerPorts;

// The day file of the user log in the suite's log folder.
inline constexpr const char* kUserLogFile = "QueueUserLog.log";
// The user-log lines a window keeps, the newest (the day file keeps every
// line): a queue manager that runs for weeks must not grow with its log.
inline constexpr int kUserLogShownLines = 2000;

// Which window a request shows: the one of the current view mode, or the
// advanced view (the main window) whatever the mode.
enum class ViewRequest { Current, Advanced };

class QueueManager : public QObject, private frame::FrameQueries {
  Q_OBJECT
 public:
  // `args` are the program arguments (argv[1..]).
  QueueManager(const suite::AppInfo& app, std::vector<std::string> args, QObject* parent = nullptr);
  ~QueueManager() override;

  // On the claimed mailbox caption: reads the sibling paths, builds the
  // queues and arms the first "Check".
  void start(plat::mailbox::Claim claim);
  // The program ends: the pump stops and queued messages are dropped; emits
  // closed() once.
  void close();
  // SIGTERM or SIGINT (`signalName`): a line in the user log, every job's
  // state file written, and the program ends as "Exit" does.
  void stopRequested(const std::string& signalName);

  // ---- the start's decisions
  const std::string& argumentsText() const { return argumentsText_; }
  // The first line of the user log: the whole command line.
  std::string commandLine() const;
  int viewMode() const { return ViewMode; }
  bool showWindows() const { return ShowWindows; }

  // ---- what the windows show
  QueueData& queues() { return queues_; }
  frame::Frame& frame() { return frame_; }
  // Every message the mailbox acknowledged goes to the engine's record pump
  // now, in arrival order.
  void takeDeliveredMessages();
  JobEngine& engine() { return engine_; }
  const std::string& selectedRobot() const { return selectedRobot_; }
  int shownPrintSession() const { return nShownPrintSession; }
  // The print session whose progress is shown (the selected robot's last).
  void showPrintSession(int session) { nShownPrintSession = session; }

  // ---- the user's actions
  // The robot whose jobs the main window shows (its printer's progress is
  // the one shown).
  void selectRobot(const std::string& robotId);
  // "Cancel" and "Continue" of the job menu (see JobEngine::CancelJob and
  // JobEngine::ContinueJob); false when the job's state offers neither. A
  // robot's job list takes no user operation while one of its jobs is
  // Canceling.
  bool cancelJob(Job& job) { return engine_.CancelJob(job); }
  bool continueJob(Job& job) { return engine_.ContinueJob(job); }

  // ---- the user's operations on jobs (job_operations.cpp). Jobs are named
  // by their serial, so an operation chosen from a menu that stayed open
  // while the job moved on acts on the job as it is now, or not at all.
  // Every operation checks the job menu's rules itself: a key can do no
  // more than the menu offers.
  struct JobMenu {
    bool process = false;
    bool cont = false;
    bool cancel = false;
    bool remove = false;
    bool operator==(const JobMenu&) const = default;
  };
  // BuildJobMenu: the entries a job's menu enables.
  JobMenu jobMenu(std::uint64_t jobSerial) const;
  void popProcessClick(std::uint64_t jobSerial);
  void popCancelClick(std::uint64_t jobSerial);
  void popContinueClick(std::uint64_t jobSerial);
  // popDeleteClick: the selected rows of one list, in list order. A job with
  // done discs goes to the history instead and ends the deletion; a job
  // whose discs are still in the robot stays.
  void popDeleteClick(const std::vector<std::uint64_t>& jobSerials);

  // ---- the user's operations on robots (robot_operations.cpp)
  // An offline robot (never History) can be removed.
  bool canRemoveRobot(const std::string& robotId) const;
  // DeleteAutoloader: the robot's key goes from the robot tree, its queue
  // folder when empty, and its entry from the robot list. False when nothing
  // changed.
  bool DeleteAutoloader(const std::string& robotId);
  // Removed robots have no entry until they come online again.
  bool robotRemoved(const std::string& robotId) const { return removedRobots_.count(robotId) > 0; }
  // lvQueueEdited: renames a robot. False (the caption stays) for History,
  // an empty name, or a name another entry carries already.
  bool lvQueueEdited(const std::string& robotId, const std::string& newName);

  // ---- closing and the tray (closing.cpp). The question "The Queue Manager
  // is running, do you want to exit?" is asked through `ask`, once per
  // running job; true means Yes.
  using ExitQuestion = std::function<bool(const Job& runningJob)>;
  // A window is closed: true when the program ends (it has been closed). The
  // first close of a shown window goes to the tray instead.
  bool mayClose(const ExitQuestion& ask);
  // "Exit" of the tray menu: true when the program ends. A No shows that
  // job's robot in the advanced view.
  bool popExitClick(const ExitQuestion& ask);
  // The windows came back from the tray.
  void TrayIcon1Restore();
  bool inTray() const { return bTrayMinimised; }
  // Jobs that hold their robot (Processing, Out of Discs, Canceling), robots
  // in list order.
  std::vector<std::uint64_t> runningJobs() const;

  // ---- commands
  // A command text (kind 1002) from a second start or another program, and
  // the program's own first command: the window comes forward, and a text of
  // four characters or more goes to the command channel in its place among
  // the records.
  void handleCommandText(const std::string& text);

  // A user-log line: time-stamped, shown, and sent to the listeners.
  void AppendLogLine(const std::string& text);
  // The user log's day file (kUserLogFile) is in this folder.
  const std::filesystem::path& userLogFolder() const { return userLogFolder_; }

  // How the manager starts another program (tests record the starts); a
  // worker's end, when watched, is told on a thread of its own.
  plat::ProgramStarter startProgram = plat::systemStarter();

 signals:
  // A time-stamped user-log line ("YYYY-MM-DD hh:mm:ss text").
  void userLogLine(const QString& line);
  // The progress of a writer of the shown robot ("Burning 45 %", 45) by its
  // number in its robot, with its drive ("E:").
  void writerProgress(int writerNumber, const QString& drive, const QString& text, int percent);
  // A window is to be shown (never in the hidden script mode).
  void viewRequested(kestrin::ViewRequest request);
  // The robot whose jobs are shown changed.
  void robotSelected(const QString& robotId);
  // The program ends (close(), or the robots manager ended).
  void closed();
  // The windows go to the tray (the first close of a shown window).
  void trayRequested();
  // A robot's entry leaves the robot list (DeleteAutoloader), or comes back
  // when the removed robot is online again.
  void robotEntryRemoved(const QString& robotId);
  void robotEntryRestored(const QString& robotId);
  // The progress of the selected robot's print ("Printing 45%", 45).
  void printProgress(const QString& text, int percent);
  // The job whose progress the status panels show reached its end: the
  // panels and progress bars are cleared.
  void progressCleared();

 private:
  std::string caption() const override { return app_.title; }
  void wire();
  void tmrMessageTimer();
  void messageArriving(quint32 kind, qsizetype bytes);
  void ArrangeUI();
  void tmrSendArgumentTimer();
  void tmrGetAutoloaderListTimer();
  void tmrOpenTrayReportTimer();
  // tmrAutoloadersChange: the queues follow the robots the scan listed.
  void syncRobots();
  void robotListed(RobotQueue& robot, const frame::RobotNode& node);
  void showView(ViewRequest request);
  void robotsManagerEnded();
  void closeKeepingJobs();
  bool deleteJob(Job& job);
  void runningJobLeft(const std::string& robotId);
  void goToTray();
  bool runningJobsConfirmed(const ExitQuestion& ask, bool showRefusedRobot);
  void keepUserLogLine(std::string_view text);

  const suite::AppInfo& app_;
  std::vector<std::string> args_;
  std::string argumentsText_;
  int ViewMode = 2;  // 1 simple view, 2 advanced view
  bool ShowWindows = true;
  int nShownPrintSession = -1;
  std::string selectedRobot_;
  bool bRobotSelectedOnce = false;
  bool robotsListedOnce_ = false;  // a scan of the robots has ended
  bool closed_ = false;
  bool bExitConfirmed = false;
  bool bMinimisedByClose = false;
  bool bTrayMinimised = false;
  std::set<std::string> removedRobots_;
  std::filesystem::path userLogFolder_;

  frame::Frame frame_;
  QueueData queues_;
  std::unique_ptr<ManagerPorts> ports_;
  JobEngine engine_;
  QueueTimers timers_;

  QTimer tmrMessage;            // queued messages go to the record pump
  QTimer tmrArrangeUI;          // 5 ms after the start
  QTimer tmrSendArgument;       // 1,000 ms: the own first command
  QTimer tmrAutoloadersChange;  // 10 ms after every autoloader scan
  QTimer tmrOpenTrayReport;     // 2 ms: a tray the engine waited for opened
  QTimer tmrGetAutoloaderList;  // 15 ms: a new scan after a "Check" answer
};

}  // namespace kestrin
