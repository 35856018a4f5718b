// The front-end owner: start, wiring, the record pump and closing; the
// autoloader step is in autoloader_step.cpp.
#include "frame/wizard/wizard_owner.h"

#include <QCoreApplication>
#include <QPointer>

#include "frame/language.h"
#include "platform/core/files.h"
#include "platform/core/process.h"
#include "platform/core/timescale.h"
#include "platform/mailbox/notify_message.h"
#include "suite/day_log.h"
#include "suite/programs.h"

namespace wizard {
namespace {

// Runs a front end on the Qt event loop. Mailbox messages wait in the frame's router until a
// one-shot timer takes them out one at a time and hands each to a handler picked by its sender or
// kind. Signals of the robot list update the view state that windows read back, or start short
// timers for the slower reactions. The pump runs once start() has succeeded; close() sets closed_,
// which the handling code tests before going on. Tools report their end on another thread, and
// that report is posted back to the main thread.
void makeOneShot(QTimer& timer, int ms) {
  timer.setSingleShot(true);
  timer.setInterval(plat::scaledMs(ms));
}

std::filesystem::path ownIniPath() {
  std::filesystem::path ini;
  frame::MakeIniPath(plat::programPath(), ini);
  return ini;
}

}  // namespace

// Members are built in the order the class declares them: starter comes before commands_, so it is
// set when commands_ receives it. frame_ gets this object while a derived program's part does not
// exist yet, so a virtual call made at that moment would reach the versions of this class.
WizardOwner::WizardOwner(const suite::AppInfo& app, Style style, QObject* parent)
    : QObject(parent),
      windowCaption(app.title),
      app_(app),
      style_(style),
      texts_(ownIniPath()),
      frame_(*this, app),
      commands_(starter) {
  const int listDelay = style.check == CheckStyle::FirstDevice ? 15 : 5;
  makeOneShot(tmrArrangeUI, 5);
  makeOneShot(tmrProcessMessage, style.recordPauseMs);
  tmrReplyPump.setInterval(plat::scaledMs(1000));
  makeOneShot(tmrGetAutoloaderList, 15);
  makeOneShot(tmrAutoloadersChange, listDelay);
  makeOneShot(tmrAutoloaderOffline, listDelay);
  // Only the one-shot mode is fixed here; an interval taken from answerLimit at this point would
  // miss a later change to that public member.
  tmrCheckAnswer.setSingleShot(true);
  makeOneShot(tmrCheckAgain, 3000);
  tmrScanAnswer.setSingleShot(true);
  tmrCloseAgain.setInterval(plat::scaled(1000));
  wire();
}

WizardOwner::~WizardOwner() = default;

void WizardOwner::wire() {
  connect(&tmrArrangeUI, &QTimer::timeout, this, [this] {
    if (scanStopped_) return;
    scanDisplay_ = true;
    emit scanDisplayChanged(true);
  });
  connect(&tmrProcessMessage, &QTimer::timeout, this, &WizardOwner::ProcessNextReply);
  connect(&tmrReplyPump, &QTimer::timeout, this, [this] {
    if (frame_.router.queued() > 0 && !tmrProcessMessage.isActive()) tmrProcessMessage.start();
  });
  connect(&tmrGetAutoloaderList, &QTimer::timeout, this, &WizardOwner::rescan);
  connect(&tmrAutoloadersChange, &QTimer::timeout, this, [this] {
    if (style_.check == CheckStyle::FirstDevice) CheckAutoloader();
  });
  connect(&tmrAutoloaderOffline, &QTimer::timeout, this, &WizardOwner::autoloaderWentOffline);
  connect(&tmrCheckAnswer, &QTimer::timeout, this, &WizardOwner::checkTimedOut);
  // The robot another program holds is asked about again while the first
  // step shows it, so that its release enables Next without a new start.
  connect(&tmrCheckAgain, &QTimer::timeout, this, [this] {
    const std::string& robot = frame_.autoloaders.szSelectedAutoloader;
    // Skipped while a "Check" still waits for its answer, so that two questions do not overlap.
    if (step_ == firstStep() && !robot.empty() && !tmrCheckAnswer.isActive()) sendCheck(robot);
  });
  connect(&tmrScanAnswer, &QTimer::timeout, this, &WizardOwner::scanTimedOut);
  connect(&tmrCloseAgain, &QTimer::timeout, this, [this] {
    if (requestClose()) tmrCloseAgain.stop();
  });

  frame::MessageRouter& router = frame_.router;
  connect(&router, &frame::MessageRouter::messageQueued, this, [this] {
    // A running timer is left alone: restarting it for each new message would push the pause back
    // again and again, and a steady stream of messages could hold up the handling.
    if (!tmrProcessMessage.isActive()) tmrProcessMessage.start();
  });
  connect(&router, &frame::MessageRouter::labelFileMissing, this, &WizardOwner::labelDesignerEnded);
  connect(&frame_, &frame::Frame::robotsManagerEnded, this, &WizardOwner::close);

  // The robot list's own "Check" starts the robots manager through the
  // owner's starter, as every other start does.
  frame::AutoloaderList& list = frame_.autoloaders;
  // Without this disconnect both handlers would run on each timeout.
  disconnect(&list.tmrCheckRobot, &QTimer::timeout, &list,
             &frame::AutoloaderList::tmrCheckRobotTimer);
  connect(&list.tmrCheckRobot, &QTimer::timeout, this, &WizardOwner::tmrCheckRobotTimer);
  connect(&list, &frame::AutoloaderList::checkStarted, this, &WizardOwner::scanStarted);
  connect(&list, &frame::AutoloaderList::autoloaderNamesListed, this,
          [this](const std::vector<std::string>& names) {
            view_.names.clear();
            for (const std::string& name : names) view_.names << QString::fromStdString(name);
            // The old index pointed into the old names; the choice comes separately, through
            // autoloaderIndexChosen.
            view_.index = -1;
            emit autoloaderChanged();
          });
  connect(&list, &frame::AutoloaderList::autoloaderIndexChosen, this, [this](int index) {
    view_.index = index;
    emit autoloaderChanged();
  });
  connect(&list, &frame::AutoloaderList::autoloadersEnabled, this, [this](bool enabled) {
    view_.listEnabled = enabled;
    emit autoloaderChanged();
  });
  // Starting a running one-shot timer restarts it, so several changes within the delay lead to one
  // reaction.
  connect(&list, &frame::AutoloaderList::autoloadersChanged, &tmrAutoloadersChange,
          qOverload<>(&QTimer::start));
  connect(&list, &frame::AutoloaderList::selectedAutoloaderOffline, &tmrAutoloaderOffline,
          qOverload<>(&QTimer::start));
}

// When the frame cannot start, started() is skipped: no timer runs and programStarted() is not
// called.
bool WizardOwner::start(std::string* error) {
  if (!frame_.start(error)) return false;
  started();
  return true;
}

void WizardOwner::start(plat::mailbox::Claim claim) {
  frame_.start(std::move(claim));
  started();
}

// Runs after the frame holds its caption, since the mailbox title is handed to the robot commands
// as their caller. programStarted() comes last, so that the program's hook finds the paths, the
// caller and the pump in place.
void WizardOwner::started() {
  setRobotsManager(frame_.paths.harnel);
  commands_.setCaller(frame_.szMailboxTitle());
  tmrReplyPump.start();
  tmrArrangeUI.start();
  programStarted();
}

// The path is handed to three holders; changing it here keeps the frame, the robot list and the
// robot commands in step.
void WizardOwner::setRobotsManager(const std::filesystem::path& harnel) {
  frame_.paths.harnel = harnel;
  frame_.autoloaders.setRobotsManager(harnel);
  commands_.setRobotsManager(harnel);
}

void WizardOwner::close() {
  if (closed_) return;
  // Set before anything else, so that a close() called again from closing() or from a slot of
  // closed() returns at once.
  closed_ = true;
  // A timer added to the owner belongs in this list too, or it could still fire after the close.
  for (QTimer* timer : {&tmrArrangeUI, &tmrProcessMessage, &tmrReplyPump, &tmrGetAutoloaderList,
                        &tmrAutoloadersChange, &tmrAutoloaderOffline, &tmrCheckAnswer,
                        &tmrScanAnswer, &tmrCloseAgain, &tmrCheckAgain})
    timer->stop();
  frame_.autoloaders.tmrCheckRobot.stop();
  // Messages still queued are taken out and dropped unhandled.
  while (frame_.takeMessage()) {
  }
  closing();
  suite::ProgramLog("Application stopped.");
  emit closed();
}

bool WizardOwner::requestClose() {
  if (!closed_ && mayClose()) close();
  // Gives the state and not the answer of mayClose(), so a call on an owner that is already closed
  // returns true without asking the program again.
  return closed_;
}

void WizardOwner::closeWhenAllowed() {
  // A repeated call while a refused close is waiting runs stopAsked() again, but leaves the
  // running retry timer as it is.
  if (!closed_) stopAsked();
  if (!requestClose() && !tmrCloseAgain.isActive()) tmrCloseAgain.start();
}

// One queued message, oldest first; the next one a pause later.
void WizardOwner::ProcessNextReply() {
  if (closed_) return;
  if (auto message = frame_.takeMessage()) handleMessage(*message);
  // Tested again because the handler may have closed the program, and starting the timer would
  // undo the stop in close(). With three messages queued, the first two ticks each start the timer
  // again and the third leaves it off.
  if (!closed_ && frame_.router.queued() > 0) tmrProcessMessage.start();
}

// By its sender: the robots manager's answers, the tools' records (by the
// suite's table of senders), anything else.
void WizardOwner::handleMessage(const frame::QueuedMessage& message) {
  if (message.record) {
    const std::string sender = plat::senderText(*message.record);
    // This name is compared before the table of tools is searched, so it takes precedence there.
    if (sender == "Autoloader")
      HandleAutoloaderReply(*message.record);
    else if (const suite::ToolInfo* tool = suite::toolOfSender(sender))
      toolAnswer(tool->tool, *message.record);
    else
      otherRecord(*message.record);
  } else if (message.kind == plat::COPYDATA_LABEL_FILE) {
    emit labelFileArrived(QString::fromStdString(message.text));
  } else if (message.kind == plat::COPYDATA_ARGUMENTS) {
    // A message without a record and of neither kind is dropped.
    programArguments(plat::splitCommandLine(message.text));
  }
}

// ---------------------------------------------------------------- tools

int WizardOwner::startTool(suite::Tool tool, const std::vector<std::string>& args,
                           std::string* error) {
  const char* program = suite::toolInfo(tool).program;
  const std::filesystem::path path =
      frame_.paths.current(frame::toolMember(tool), plat::programFolder());
  const std::string line = plat::joinCommandLine(args);
  // This reason stands when the frame gives no path; a failed start replaces it with the starter's
  // own error.
  std::string why = std::string(program) + " is not installed";
  if (!path.empty()) {
    // Counted before the start because the end callback carries the number. A failed start uses
    // one up: if the first fails, the next one returns 2.
    const int start = ++toolStarts_;
    // The tool may outlive this owner. The guarded pointer turns null when the owner is destroyed,
    // and it is tested on the main thread just before use.
    QPointer<WizardOwner> self(this);
    // Told on a thread of its own; handled on the main thread.
    const auto ended = [self, start, tool](int) {
      // Without an application object there is no main loop to post to, and the tool's end goes
      // untold.
      if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app,
            [self, start, tool] {
              if (self) self->toolExited(start, tool);
            },
            Qt::QueuedConnection);
    };
    const plat::StartResult started = starter({path, args, plat::Show::Hidden}, ended);
    if (started.started) {
      suite::ProgramLog("Calling " + std::string(program) + " [" + line + "]");
      return start;
    }
    why = started.error;
  }
  suite::ProgramLog(std::string(program) + " not started (" + why + "): " + line);
  if (error) *error = why;
  return 0;
}

// The tool's last records were acknowledged before it ended: they are
// handled before its end is told.
void WizardOwner::toolExited(int start, suite::Tool tool) {
  if (closed_) return;
  frame_.router.takeAcknowledged();
  while (!closed_) {
    // Empties the whole queue, messages of other senders included, without the usual pause between
    // them. A handler may close the program, hence the test on each round and again before
    // toolEnded().
    auto message = frame_.takeMessage();
    if (!message) break;
    handleMessage(*message);
  }
  if (!closed_) toolEnded(start, tool);
}

void WizardOwner::stopScanDisplay() {
  // Stays set for good: a display stopped before the start timer fires, or even before started()
  // starts that timer, does not come on later.
  scanStopped_ = true;
  tmrArrangeUI.stop();
  if (!scanDisplay_) return;
  scanDisplay_ = false;
  emit scanDisplayChanged(false);
}

// The result points into the robot list itself, so look it up again after the list may have
// changed. Null means no listed robot has the chosen id.
const frame::RobotNode* WizardOwner::selectedRobot() const {
  for (const frame::RobotNode& node : frame_.autoloaders.robots)
    if (node.id == selectedAutoloader()) return &node;
  return nullptr;
}

bool WizardOwner::selectedRobotOnline() const {
  // Online means listed at this moment; the chosen id can outlast the robot's entry.
  return !selectedAutoloader().empty() && selectedRobot() != nullptr;
}

}  // namespace wizard
