// The engine's ports on the queue manager (see manager_ports.h).
#include "queue/manager/manager_ports.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <chrono>

#include "devices/drives/drives.h"
#include "platform/core/files.h"
#include "platform/core/process.h"
#include "platform/core/text.h"
#include "platform/mailbox/mailbox.h"
#include "queue/manager/drive_tray.h"
#include "queue/manager/queue_manager.h"
#include "queue/model/shared_log.h"
#include "suite/day_log.h"
#include "suite/programs.h"

namespace kestrin {

namespace {

std::filesystem::path frame::ToolPaths::*toolMember(Tool tool) {
  using P = frame::ToolPaths;
  switch (tool) {
    case Tool::Harnel:
      return &P::harnel;
    case Tool::Testrel:
      return &P::testrel;
    case Tool::Trimbel:
      return &P::trimbel;
    case Tool::Corvath:
      return &P::corvath;
    case Tool::Sundral:
      return &P::sundral;
    case Tool::Lumerra:
      return &P::lumerra;
    case Tool::Eraser:
      return &P::eraser;
    case Tool::Ulvic:
      return &P::ulvic;
  }
  return &P::harnel;
}

}  // namespace

// The printer library's messages reach the engine on the main thread.
ManagerPorts::ManagerPorts(QueueManager& manager)
    : manager_(manager), printer_([this](int session, int message, int value) {
        manager_.engine().PrintCallback(session, message, value);
      }) {}

std::string ManagerPorts::caption() const { return manager_.frame().szMailboxTitle(); }

// A path found empty or without its program is read again first (see
// ToolPaths::current).
std::filesystem::path ManagerPorts::toolPath(Tool tool) const {
  return manager_.frame().paths.current(toolMember(tool), plat::programFolder());
}

bool ManagerPorts::startTool(Tool tool, const std::vector<std::string>& args, bool hidden,
                             std::string* error) {
  const std::filesystem::path path = toolPath(tool);
  if (path.empty()) {
    if (error) *error = std::string(toolName(tool)) + " is not installed";
    return false;
  }
  if (tool == Tool::Harnel) {
    if (handToRobotsManager(path, args)) return true;
    const auto started = startRobotsManager(path, args);
    if (!started.started && error) *error = started.error;
    return started.started;
  }
  const auto started =
      manager_.startProgram({path, args, hidden ? plat::Show::Hidden : plat::Show::Normal}, {});
  if (!started.started && error) *error = started.error;
  return started.started;
}

// What a second start of the robots manager would hand over (its argument
// text with a terminating zero), sent by this program itself: no program
// start sits between a disc's answer and its next move. The sender thread
// keeps the commands in order, and a robots manager that stops reading holds
// up nothing here. Not taken because the robots manager has ended or is
// closing, the command starts it as before (the start waits for a closing
// instance and runs as the next one, the command its first).
bool ManagerPorts::handToRobotsManager(const std::filesystem::path& path,
                                       const std::vector<std::string>& args) {
  const std::string caption = suite::kRobotManagerCaption;
  if (plat::mailbox::probe(caption, std::chrono::milliseconds(1)) ==
      plat::mailbox::SendResult::NoSuchMailbox)
    return false;
  std::string text(plat::cutUtf8(plat::joinCommandLine(args), 2047));
  text.push_back('\0');
  robotCommands_.post(caption, [this, caption, path, args, text, alive = std::weak_ptr(alive_)] {
    const auto sent = plat::mailbox::send(caption, 0, text);
    if (sent == plat::mailbox::SendResult::Delivered) return;
    if (sent == plat::mailbox::SendResult::Failed) {
      // As a hand-over that failed: the answer's watchdog takes it up.
      suite::ProgramLog("The robots manager took no command [" + text.substr(0, text.size() - 1) +
                        "]");
      return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [this, path, args, alive] {
          if (!alive.lock()) return;
          const auto started = startRobotsManager(path, args);
          if (!started.started)
            userLog("The robots manager could not be started: " + started.error);
        },
        Qt::QueuedConnection);
  });
  return true;
}

plat::StartResult ManagerPorts::startRobotsManager(const std::filesystem::path& path,
                                                   const std::vector<std::string>& args) {
  ++*robotsManagerStarts_;
  auto started = manager_.startProgram({path, args, plat::Show::Hidden},
                                       [starts = robotsManagerStarts_](int) { --*starts; });
  if (!started.started) --*robotsManagerStarts_;
  return started;
}

int ManagerPorts::startWorker(Tool tool, const std::vector<std::string>& args, bool hidden,
                              std::string* error, std::function<void()> exited) {
  const std::filesystem::path path = toolPath(tool);
  if (path.empty()) {
    if (error) *error = std::string(toolName(tool)) + " is not installed";
    return 0;
  }
  // The end is seen on a thread of its own and handed to the main thread
  // (through the application object, which outlives the manager).
  const auto started =
      manager_.startProgram({path, args, hidden ? plat::Show::Hidden : plat::Show::Normal},
                            [exited = std::move(exited)](int) {
                              if (QCoreApplication* app = QCoreApplication::instance())
                                QMetaObject::invokeMethod(app, exited, Qt::QueuedConnection);
                            });
  if (!started.started) {
    if (error) *error = started.error;
    return 0;
  }
  return started.pid > 0 ? started.pid : -1;
}

void ManagerPorts::takeDeliveredMessages() { manager_.takeDeliveredMessages(); }

void ManagerPorts::stopWorker(int id) {
  if (id > 0) plat::stopProgram(id);
}

bool ManagerPorts::toolInstalled(Tool tool) const { return frame::isProgramFile(toolPath(tool)); }

// Running while a process owns its caption, answering or not: a robots
// manager that a loaded machine slows down has not ended, and the moves it
// holds still happen, so asking the drives where their discs are would
// settle them too early. A start of it made here counts until it ends: it
// owns the caption only once its window program runs.
bool ManagerPorts::robotsManagerRunning() const {
  if (*robotsManagerStarts_ > 0) return true;
  return plat::mailbox::probe(suite::kRobotManagerCaption, std::chrono::milliseconds(1)) !=
         plat::mailbox::SendResult::NoSuchMailbox;
}

void ManagerPorts::userLog(std::string_view text) { manager_.AppendLogLine(std::string(text)); }
void ManagerPorts::diagLog(std::string_view text) { suite::ProgramLog(text); }
void ManagerPorts::sharedLog(std::string_view text) {
  AppendLogToFile(text, manager_.queues().sharedLogFile);
}

void ManagerPorts::sendToListeners(const plat::NotifyMessage& record) {
  manager_.frame().sendToListeners(record);
}

void ManagerPorts::setDriveWatchOff(char letter, bool off) {
  frame::DriveWatch& watch = manager_.frame().driveWatch;
  off ? watch.ignoreDrive(letter) : watch.awaitDisc(letter);
}

bool ManagerPorts::driveWatchOff(char letter) const {
  return manager_.frame().driveWatch.ignores(letter);
}

void ManagerPorts::startDriveWatch() { manager_.frame().driveWatch.startRun(); }

bool ManagerPorts::startTrayWatch(int driveCommand, const std::string& drive) {
  return manager_.frame().trayWatch.postponeUntilOpen(driveCommand, drive);
}

int ManagerPorts::testDriveTray(char letter) { return cycleDriveTray(letter); }

std::optional<bool> ManagerPorts::discInDrive(char letter) const {
  switch (drives::mediaState(letter)) {
    case drives::MediaState::DiscPresent:
      return true;
    case drives::MediaState::NoDisc:
      return false;
    default:
      // No drive, or an open tray that may still carry the disc.
      return std::nullopt;
  }
}

bool ManagerPorts::driveReadyAtOnce(char letter) const { return drives::readyOnArrival(letter); }

std::optional<bool> ManagerPorts::discInClosedDrive(char letter) {
  if (drives::mediaState(letter) == drives::MediaState::TrayOpen) drives::closeTray(letter);
  return discInDrive(letter);
}

void ManagerPorts::jobChanged(int jobId) {
  if (Job* job = manager_.queues().findJobById(jobId)) manager_.queues().touch(*job);
}

// Progress shows for the robot whose jobs are shown: its writer of that
// drive, under the writer's number among the robot's writers, while a worker
// program works on it. A writer of another robot never shows there.
void ManagerPorts::writerProgress(char driveLetter, std::string_view text) {
  const int index = frame::AutoloaderList::letterIndex(driveLetter);
  if (index < 0) return;
  const WriterCycle& writer = manager_.engine().writer(index);
  if (!writer.online() || manager_.selectedRobot() != writer.slot().szAutoloaderKey ||
      writer.state() != kWriterWorking)
    return;
  // "Burning 45 %": the whole number before the percent sign.
  const std::string_view head = text.substr(0, text.rfind(" %"));
  const std::size_t blank = head.rfind(' ');
  const int percent = blank == std::string_view::npos
                          ? 0
                          : plat::leadingNumber<int>(head.substr(blank + 1), 0, 100).value_or(0);
  emit manager_.writerProgress(writer.slot().nWriterNumber, QString::fromStdString(writer.drive()),
                               QString::fromUtf8(text.data(), qsizetype(text.size())), percent);
}

}  // namespace kestrin

namespace kestrin {

void ManagerPorts::cancelLabelPrint(int session) { printer_.cancel(session); }

int ManagerPorts::printLabel(const std::string& device, const std::filesystem::path& bitmap,
                             int quality) {
  return printer_.print(device, bitmap, quality);
}

void ManagerPorts::renderLabel(const std::filesystem::path& design,
                               const std::filesystem::path& mergeFieldFile,
                               const std::filesystem::path& workingFolder, RenderDone done) {
  renderer_.render(manager_.frame().paths.ulvic, design, mergeFieldFile, std::move(done),
                   labels::kRenderTimeout, workingFolder);
}

int ManagerPorts::printerType(const std::string& device) const {
  return labels::PrinterLibrary::printerType(device);
}

std::string ManagerPorts::printerProblem(const std::string& device) const {
  return labels::PrinterLibrary::printerProblem(device);
}

std::string ManagerPorts::labelProblem(const std::filesystem::path& bitmap,
                                       std::stop_token stop) const {
  return labels::PrinterLibrary::labelProblem(bitmap, std::move(stop));
}

// The print of the robot whose jobs are shown: "Printing 45%".
void ManagerPorts::printProgress(const std::string& robotId, int session, int percent) {
  if (manager_.selectedRobot() != robotId) return;
  manager_.showPrintSession(session);
  emit manager_.printProgress(QStringLiteral("Printing %1%").arg(percent), percent);
}

}  // namespace kestrin
