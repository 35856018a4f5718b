// The queue manager's owner: construction and wiring, the start and the
// end, the received messages on their way to the record pump, the commands
// and the program's own first command.
#include "queue/manager/queue_manager.h"

#include <algorithm>

#include "platform/core/files.h"
#include "platform/core/process.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "queue/manager/manager_ports.h"
#include "queue/manager/one_shot.h"
#include "queue/model/shared_log.h"
#include "suite/day_log.h"
#include "suite/suite_folders.h"

namespace kestrin {

QueueManager::QueueManager(const suite::AppInfo& app, std::vector<std::string> args,
                           QObject* parent)
    : QObject(parent),
      app_(app),
      args_(std::move(args)),
      argumentsText_(plat::joinCommandLine(args_)),
      frame_(*this, app),
      queues_(this),
      ports_(std::make_unique<ManagerPorts>(*this)),
      engine_(queues_, frame_.autoloaders.writers, frame_.autoloaders.printers, *ports_, this),
      timers_(queues_, engine_, frame_, this) {
  // ViewMode and the hidden script mode come from the arguments.
  if (argumentsText_.size() > 3) {
    ViewMode = 1;
    if (argumentsText_.find("ZR-Script") != std::string::npos) ShowWindows = false;
  }
  makeOneShot(tmrMessage, 1);
  makeOneShot(tmrArrangeUI, 5);
  makeOneShot(tmrSendArgument, 1000);
  makeOneShot(tmrAutoloadersChange, 10);
  makeOneShot(tmrOpenTrayReport, 2);
  makeOneShot(tmrGetAutoloaderList, 15);
  wire();
}

QueueManager::~QueueManager() { engine_.pump().stop(); }

void QueueManager::wire() {
  connect(&tmrMessage, &QTimer::timeout, this, &QueueManager::tmrMessageTimer);
  connect(&tmrArrangeUI, &QTimer::timeout, this, &QueueManager::ArrangeUI);
  connect(&tmrSendArgument, &QTimer::timeout, this, &QueueManager::tmrSendArgumentTimer);
  connect(&tmrAutoloadersChange, &QTimer::timeout, this, &QueueManager::syncRobots);
  connect(&tmrOpenTrayReport, &QTimer::timeout, this, &QueueManager::tmrOpenTrayReportTimer);
  connect(&tmrGetAutoloaderList, &QTimer::timeout, this, &QueueManager::tmrGetAutoloaderListTimer);

  // What the frame tells.
  connect(&frame_.router, &frame::MessageRouter::messageArriving, this,
          &QueueManager::messageArriving);
  connect(&frame_.router, &frame::MessageRouter::messageQueued, &tmrMessage,
          qOverload<>(&QTimer::start));
  connect(&frame_.autoloaders, &frame::AutoloaderList::autoloadersChanged, &tmrAutoloadersChange,
          qOverload<>(&QTimer::start));
  connect(&frame_.trayWatch, &frame::TrayWatch::trayOpened, &tmrOpenTrayReport,
          qOverload<>(&QTimer::start));
  connect(&frame_, &frame::Frame::discReady, this,
          [this](char letter) { engine_.OnDiscReady(letter, true); });
  connect(&frame_.driveWatch, &frame::DriveWatch::volumeRemoved, this,
          [this](char letter) { engine_.volumeRemoved(letter); });
  connect(&frame_, &frame::Frame::robotsManagerEnded, this, &QueueManager::robotsManagerEnded);
  connect(&frame_, &frame::Frame::userLogLine, this, &QueueManager::userLogLine);
  // Every user-log line arrives time-stamped ("YYYY-MM-DD hh:mm:ss text"); the
  // day file stamps the text again.
  connect(this, &QueueManager::userLogLine, this, [this](const QString& line) {
    keepUserLogLine(line.mid(int(plat::logTimeStamp().size()) + 1).toStdString());
  });

  // The queues and the engine.
  queues_.isRobotOnline = [this](const std::string& id) {
    const auto& robots = frame_.autoloaders.robots;
    return std::any_of(robots.begin(), robots.end(),
                       [&](const frame::RobotNode& r) { return r.id == id; });
  };
  queues_.sharedLogFile = sharedLogFilePath();
  queues_.startRenderer = [this](const std::filesystem::path& design,
                                 const std::filesystem::path& mergeFile,
                                 const std::filesystem::path& templateFolder) {
    std::error_code ec;
    ports_->renderLabel(
        design, mergeFile,
        std::filesystem::is_directory(templateFolder, ec) ? templateFolder
                                                          : std::filesystem::path(),
        [this, design](const labels::RenderRun& run) {
          // Said where the user reads: the label's preview
          // and print depend on it.
          if (run.status != labels::RenderRun::Status::Rendered)
            AppendLogLine(plat::format("[%s] The label [%s] cannot be made: %s",
                                       ports_->caption().c_str(), design.c_str(),
                                       run.message.c_str()));
          for (const std::string& note : run.notes)
            AppendLogLine(plat::format("[%s] The label [%s] is incomplete: %s",
                                       ports_->caption().c_str(), design.c_str(), note.c_str()));
        });
  };
  connect(&queues_, &QueueData::userLogLine, this,
          [this](const QString& line) { AppendLogLine(line.toStdString()); });
  connect(&queues_, &QueueData::newJobRead, this, [this](Job* job) { engine_.jobQueued(*job); });
  connect(&engine_, &JobEngine::jobEnded, this, [this](int jobId) {
    const Job* job = queues_.findJobById(jobId);
    if (job && job->robotId == selectedRobot_) emit progressCleared();
  });
  engine_.setCommandHandler([this](const std::string& text) { timers_.ParseCommand(text); });
  timers_.showCurrentView = [this] { showView(ViewRequest::Current); };
  timers_.robotsListed = [this] { return robotsListedOnce_; };
}

void QueueManager::start(plat::mailbox::Claim claim) {
  userLogFolder_ = suite::createLogFolders();
  keepUserLogLine(commandLine());
  frame_.start(std::move(claim));
  queues_.caption = frame_.szMailboxTitle();
  queues_.build();
  // Jobs that ended (Aborted, or canceled while the program ended) are in
  // the history before any robot is taken.
  engine_.moveEndedJobsToHistory();
  tmrArrangeUI.start();
}

void QueueManager::close() {
  if (closed_) return;
  closed_ = true;
  engine_.pump().stop();
  suite::ProgramLog("Application stopped.\n");
  emit closed();
}

// The robots manager ends when its robot library cannot start ("Terminate"),
// and the queue manager with it; the user log says why first, and every job
// keeps its state for the next start.
void QueueManager::robotsManagerEnded() {
  AppendLogLine("[" + frame_.szMailboxTitle() +
                "] The robots manager has ended: its robot library could not start. The queue "
                "manager closes; its jobs go on at its next start.");
  closeKeepingJobs();
}

// The system asks the program to end (SIGTERM, SIGINT): it closes as "Exit"
// does, without the question about running jobs, which nobody could answer.
void QueueManager::stopRequested(const std::string& signalName) {
  if (closed_) return;
  AppendLogLine("[" + frame_.szMailboxTitle() + "] The queue manager was asked to end (" +
                signalName + "); its jobs go on at its next start.");
  closeKeepingJobs();
}

void QueueManager::closeKeepingJobs() {
  std::vector<Job*> jobs;
  for (const auto& robot : queues_.robots())
    for (const auto& job : robot->JobList) jobs.push_back(job.get());
  queues_.saveJobStates(jobs);
  close();
}

// The user log is also kept in a day file of the suite's log folder,
// whatever the Debug value says: why a job ended can be read after the
// program has gone. The day folders bound it (a file holds one day).
void QueueManager::keepUserLogLine(std::string_view text) {
  if (!userLogFolder_.empty())
    suite::appendDayLogEntry(userLogFolder_, kUserLogFile, text, plat::localNow());
}

std::string QueueManager::commandLine() const {
  return plat::joinCommandLine({plat::programPath().string()}) +
         (argumentsText_.empty() ? "" : " " + argumentsText_);
}

void QueueManager::AppendLogLine(const std::string& text) {
  emit userLogLine(QString::fromStdString(frame_.AppendLogLine(text)));
}

// A window shown again leaves the tray.
void QueueManager::showView(ViewRequest request) {
  if (!ShowWindows) return;
  TrayIcon1Restore();
  emit viewRequested(request);
}

// ---------------------------------------------------------------- messages

void QueueManager::messageArriving(quint32 kind, qsizetype bytes) {
  if (kind != plat::COPYDATA_ARGUMENTS) return;
  showView(bytes < 4 ? ViewRequest::Advanced : ViewRequest::Current);
  // The frame queues argument texts without asking for the message timer.
  QTimer::singleShot(0, this, [this] { tmrMessage.start(); });
}

void QueueManager::takeDeliveredMessages() {
  frame_.router.takeAcknowledged();
  tmrMessageTimer();
}

void QueueManager::tmrMessageTimer() {
  while (auto message = frame_.takeMessage()) {
    if (message->kind == plat::COPYDATA_ARGUMENTS && plat::utf8ToUtf16(message->text).size() < 4)
      continue;  // fewer than four characters carry no command
    if (message->record && plat::senderText(*message->record) == "Autoloader") {
      const std::string action = plat::actionText(*message->record);
      if (action == "Check" || action == "Refresh") tmrGetAutoloaderList.start();
    }
    engine_.post(std::move(*message));
  }
}

void QueueManager::handleCommandText(const std::string& text) {
  // As for a second start's record: one of fewer than 4 bytes (an empty
  // start) brings the advanced view forward, and fewer than four characters
  // carry no command.
  const std::size_t units = plat::utf8ToUtf16(text).size();
  showView(units * 2 < 4 ? ViewRequest::Advanced : ViewRequest::Current);
  if (units < 4) return;
  engine_.post({plat::COPYDATA_ARGUMENTS, std::nullopt, text});
}

void QueueManager::ArrangeUI() {
  if (!argumentsText_.empty()) {
    ViewMode = 1;
    tmrSendArgument.start();
  }
  showView(ViewRequest::Current);
}

// The program's own first command waits until the first robot scan listed
// the autoloaders, then takes the same road as a second start's.
void QueueManager::tmrSendArgumentTimer() {
  tmrSendArgument.stop();
  if (frame_.autoloaders.autoloaderNames().empty()) {
    tmrSendArgument.start();
    return;
  }
  QTimer::singleShot(plat::scaledMs(100), this, [this] { handleCommandText(argumentsText_); });
}

void QueueManager::tmrGetAutoloaderListTimer() {
  frame_.autoloaders.bCheckRequested = false;
  frame_.autoloaders.ScanAutoloaders(false, 0);
  frame_.autoloaders.SelectAutoloader(false, {});
  tmrAutoloadersChange.start();
}

void QueueManager::tmrOpenTrayReportTimer() {
  tmrOpenTrayReport.stop();
  // Every tray that opened since the last report: the watches of two writers
  // may end within one tick of the timer, and a command left here would wait
  // for ever.
  while (const auto request = frame_.trayWatch.openedRequest()) {
    engine_.openTrayReport(request->command, request->drivePath);
    if (request->drivePath.empty()) break;
    frame_.trayWatch.finish(request->drivePath[0]);
  }
}

}  // namespace kestrin
