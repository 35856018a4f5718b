// The robots manager's engine (see robot_manager.h).
#include "robots/engine/robot_manager.h"

#include <QMetaObject>
#include <chrono>
#include <condition_variable>

#include "devices/robotlib/robotlib.h"
#include "platform/core/files.h"
#include "platform/core/process.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "platform/registry/registry.h"
#include "robots/engine/robot_tree.h"
#include "suite/day_log.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"

namespace robots {
namespace {

constexpr std::size_t kCommandRoom = 2047;
// The outside program started after every connect.
constexpr const char* kPravik = "Pravik";

void singleShot(QTimer& timer, int ms) {
  timer.setInterval(plat::scaled(ms));
  timer.setSingleShot(true);
}

// A report on its way from the robot thread to the main thread: the main
// thread takes it, or the closing program leaves it to shutDown.
struct Handoff {
  std::mutex mutex;
  std::condition_variable cv;
  bool taken = false;
  bool done = false;
  bool left = false;
};

}  // namespace

// ---------------------------------------------------------------- start

RobotManager::RobotManager(QObject* parent)
    : QObject(parent),
      outbox_([this](const std::string& line) { log(line); }),
      callers_(outbox_, [this](const std::string& line) { log(line); }),
      devices_(
          shared_,
          [this] {
            if (thread_) thread_->wake();
          },
          [this](const std::string& line) { log(line); }),
      commands_(shared_, *this),
      readyDeadline_(std::chrono::steady_clock::now() + kReadyWait) {
  singleShot(tmrParseArguments_, 1000);
  connect(&tmrParseArguments_, &QTimer::timeout, this, &RobotManager::tmrParseArgumentsTimer);
  singleShot(tmrNoneExclusive_, 3000);
  connect(&tmrNoneExclusive_, &QTimer::timeout, this, &RobotManager::closeRequested);
  singleShot(tmrCheckClose_, 1000);
  connect(&tmrCheckClose_, &QTimer::timeout, this, &RobotManager::closeRequested);

  connect(&outbox_, &AnswerOutbox::traceLine, this, &RobotManager::traceLine);
  connect(&outbox_, &AnswerOutbox::pendingChanged, this, &RobotManager::viewChanged);
  outbox_.setBeforeSend([this](const AnswerRow& row) { writeActionResult(row); });
  connect(&callers_, &CallerList::changed, this, &RobotManager::viewChanged);
  connect(&callers_, &CallerList::callerGone, this,
          [this](const std::string& caption) { commands_.releaseRobotsOf(caption); });
}

RobotManager::~RobotManager() { shutDown(); }

void RobotManager::log(const std::string& line) { suite::WriteLogLine(line, kLogFile); }

void RobotManager::trace(const std::string& line) { emit traceLine(QString::fromStdString(line)); }

void RobotManager::start(const std::string& argumentText) {
  suite::SetLogFileName(kLogFile);
  suite::SetLoggingOn(suite::InitLog());
  log("Application started Version " + std::string(suite::kHarnelVersion));
  if (auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kRobotTreeKey)) {
    if (key->getString().value_or("").empty()) {
      key->setString("", plat::programPath().string());
    }
    key->setString("Robot Report", "Wait");
  }
  SetRobotStatus("Idle");

  readyDeadline_ = std::chrono::steady_clock::now() + kReadyWait;
  thread_ = std::make_unique<RobotThread>(shared_, robotThreadSinks());
  startRobotThread();

  // The first command: the program's own arguments.
  if (argumentText.size() >= 2) {
    const std::string text(plat::cutUtf8(argumentText, kCommandRoom));
    trace(text);
    queue_.push_back(text);
    tmrParseArguments_.start(0);
  }
  emit viewChanged();
}

RobotThread::Sinks RobotManager::robotThreadSinks() {
  RobotThread::Sinks sinks;
  sinks.log = [this](const std::string& line) { log(line); };
  sinks.status = [this](int panel, const std::string& line) {
    QMetaObject::invokeMethod(
        this, [this, panel, text = QString::fromStdString(line)] { emit statusLine(panel, text); },
        Qt::QueuedConnection);
  };
  sinks.report = [this](int state, int code, const std::string& reply) {
    auto handoff = std::make_shared<Handoff>();
    QMetaObject::invokeMethod(
        this,
        [this, state, code, reply, handoff] {
          {
            std::lock_guard lock(handoff->mutex);
            if (handoff->left) return;
            handoff->taken = true;
          }
          ReportRobotResult(state, code, reply);
          {
            std::lock_guard lock(handoff->mutex);
            handoff->done = true;
          }
          handoff->cv.notify_all();
        },
        Qt::QueuedConnection);
    // Wait until the main thread has handled the report. A closing program
    // no longer runs its event loop: the report is left for shutDown.
    std::unique_lock lock(handoff->mutex);
    while (!handoff->done) {
      handoff->cv.wait_for(lock, std::chrono::milliseconds(20));
      if (closing_ && !handoff->taken && !handoff->done) {
        // The action is over: the thread goes idle as the report would have
        // made it.
        handoff->left = true;
        shared_.nStateCode = kIdle;
        std::lock_guard late(lateMutex_);
        lateReports_.push_back({state, code, reply});
        return;
      }
    }
  };
  return sinks;
}

// ---------------------------------------------------------------- command intake

void RobotManager::ReceiveCommand(std::string_view bytes) {
  std::string text(
      plat::cutUtf8(bytes.substr(0, std::min(bytes.size(), kCommandRoom)), kCommandRoom));
  if (const auto zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
  log("Message coming: " + text);
  queue_.push_back(text);
  emit viewChanged();
  // Handled as soon as the main thread is free and the robot thread idle.
  tmrParseArguments_.start(0);
}

// A robot thread the system refused (after the retries of a refused start)
// is tried again every second; the commands wait in the queue meanwhile.
void RobotManager::startRobotThread() {
  std::string error;
  if (thread_->start(&error)) return;
  log(error + "; tried again in a second");
  QTimer::singleShot(plat::scaled(1000), this, [this] { startRobotThread(); });
}

void RobotManager::tmrParseArgumentsTimer() {
  if (closed_ || queue_.empty()) return;
  if (!robotsReady_) {
    // Until the robot thread has found the robots; its report starts the
    // timer again at once.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        readyDeadline_ - std::chrono::steady_clock::now());
    if (left.count() > 0) {
      tmrParseArguments_.start(left);
      return;
    }
    log("The robots were not found in time: commands go on without them");
    robotsReady_ = true;
  }
  if (shared_.nStateCode.load() != kIdle) {
    tmrParseArguments_.start(plat::scaled(1000));
    return;
  }
  ExecuteRobotCommand();
  if (!queue_.empty())
    tmrParseArguments_.start(shared_.nStateCode.load() == kIdle ? 0 : plat::scaledMs(1000));
}

void RobotManager::ExecuteRobotCommand() {
  if (bExecuting_ || queue_.empty()) return;
  bExecuting_ = true;
  const std::string text = queue_.front();
  queue_.pop_front();
  emit viewChanged();

  log("Parsing command: " + text);
  RobotCommandLine line = RobotCommandLine::parse(text);
  const std::string parsed = "Caller: [" + line.caller + "]; Action: [" + line.action +
                             "]; Device: [" + line.target + "]; Source: [" + line.source + "]";
  log(parsed);
  trace(parsed);

  if (line.action == "shutdown") {
    emit closeRequested();
  } else if (line.caller.empty() || AddCaller(line.caller, line.target)) {
    commands_.execute(std::move(line));
  }
  bExecuting_ = false;
}

// ---------------------------------------------------------------- callers

bool RobotManager::AddCaller(const std::string& caption, const std::string& target) {
  if (libraryFailed_) {
    terminateCaller(caption, target);
    emit closeRequested();
    return false;
  }
  callers_.add(caption);
  return true;
}

void RobotManager::terminateCaller(const std::string& caption, const std::string& device) {
  if (callers_.markTerminated(caption)) {
    outbox_.send({caption, device, "Terminate", terminateResult_, "Occupied"});
  }
}

void RobotManager::terminateQueuedCallers() {
  // Commands still queued when a program without its library closes: their
  // callers are told too, so none of them waits for an answer that never comes.
  while (!queue_.empty()) {
    const RobotCommandLine line = RobotCommandLine::parse(queue_.front());
    queue_.pop_front();
    terminateCaller(line.caller, line.target);
  }
}

void RobotManager::logCommandsNotRun() {
  for (const std::string& text : queue_) log("Command not run at close: " + text);
  queue_.clear();
}

// ---------------------------------------------------------------- command port

void RobotManager::answer(const AnswerRow& row) { outbox_.send(row); }

void RobotManager::startAction(int state, const ActionParams& params) {
  // The disc is on its way into a writer: the desktop must not open it.
  if (state == kLoadWriter) startAutoplayGuard();
  {
    std::lock_guard lock(shared_.paramsMutex);
    shared_.params = params;
  }
  shared_.nStateCode = state;
  if (thread_) thread_->wake();
}

void RobotManager::park(int robotId) {
  if (thread_) thread_->post([robotId] { ZR_Robots_Park(robotId); });
}

void RobotManager::clearPrintJobs(int robotId) {
  if (!thread_) return;
  thread_->post([robotId] {
    const std::string clear = "PRN_CLEAR_JOBS";
    char reply[256] = {};
    ZR_Robots_IoControl(robotId, ZR_IOCTL_COMMAND, clear.c_str(), static_cast<int>(clear.size()),
                        reply, 256);
  });
}

void RobotManager::renameRow(const std::string& from, const std::string& to) {
  for (RobotRow& row : robotRows_) {
    if (row.callName == from) {
      row.callName = to;
      break;
    }
  }
  emit viewChanged();
}

void RobotManager::ownersChanged() { emit viewChanged(); }

// ---------------------------------------------------------------- view

RobotTables RobotManager::tablesSnapshot() const {
  std::lock_guard lock(shared_.tablesMutex);
  return shared_.tables;
}

std::vector<RobotRow> RobotManager::robotRows() const {
  std::vector<RobotRow> rows = robotRows_;
  std::lock_guard lock(shared_.tablesMutex);
  for (RobotRow& row : rows) {
    const RobotInfo* robot = shared_.tables.robotById(row.id);
    row.owner = robot ? robot->szOwner : std::string();
  }
  return rows;
}

// ---------------------------------------------------------------- reports

void RobotManager::ReportRobotResult(int state, int code, const std::string& reply) {
  if (state == kConnect) {
    connectReport(code);
  } else if (state == kStartFailed) {
    libraryFailedReport(code);
  } else {
    actionReport(state, code, reply);
  }
  if (!queue_.empty() && !closed_) tmrParseArguments_.start(0);
}

void RobotManager::connectReport(int code) {
  {
    std::lock_guard lock(shared_.tablesMutex);
    log("Connet report " + std::to_string(shared_.connected.size()) + " robots online");
    robotRows_.clear();
    for (const auto& [id, identity] : shared_.connected) {
      if (const RobotInfo* r = shared_.tables.robotById(id)) {
        robotRows_.push_back({r->szCallName, r->nRobotID, r->szOwner, r->szModel});
        log("  " + std::to_string(robotRows_.size()) + ": " + r->szModel);
      }
    }
  }
  robotsReady_ = true;
  callers_.startScan();
  callers_.refreshSoon();
  // Another device change came during the connect: the thread connects again.
  shared_.nStateCode = shared_.bReconnectPending ? kConnect : kIdle;
  SetRobotStatus("Idle");
  if (isSuccess(code)) {
    startPravik();
  } else {
    // A robot that did not answer this time is looked for again.
    devices_.retryConnect();
  }
  emit viewChanged();
}

void RobotManager::startPravik() {
  const auto started = plat::startProgram(plat::programFolder() / kPravik, {}, plat::Show::Hidden);
  if (!started.started) log("Pravik not started: " + started.error);
}

void RobotManager::startAutoplayGuard() {
  const auto started = plat::startProgram(plat::programFolder() / suite::kAutoplayGuardProgram, {},
                                          plat::Show::Hidden);
  if (!started.started) log("Stobbel not started: " + started.error);
}

void RobotManager::libraryFailedReport(int code) {
  if (code == 400) terminateResult_ = "Error";
  shared_.nStateCode = kIdle;
  shared_.bLibraryFailed = true;
  libraryFailed_ = true;
  robotsReady_ = true;
  // Commands taken before the start failed were answered and their callers
  // added: they are told now, as every later caller is by AddCaller.
  for (const std::string& caller : callers_.captions()) terminateCaller(caller, "");
  tmrNoneExclusive_.start();
}

void RobotManager::actionReport(int state, int code, const std::string& reply) {
  ActionParams p;
  {
    std::lock_guard lock(shared_.paramsMutex);
    p = shared_.params;
  }
  AnswerRow row{p.szCommandCaller, p.szCommandTarget, p.szCommandAction, {}, {}, p.nWorkingRobotID};
  if (code == ZR_NO_ROBOT && state >= kSensors) {
    // No robot of this caller to ask.
    row.result = "Error";
    row.info = "No device";
    outbox_.queue(row);
  } else if (answerFor(state, code, p.szCommandSource, reply, row.result, row.info)) {
    outbox_.queue(row);
  } else {
    log("Unknown nStateCode = " + std::to_string(state));
  }
  shared_.nStateCode = kIdle;
  SetRobotStatus("Idle");
  outbox_.setLastResultCode(code);
  trace("Result code = " + std::to_string(code));
}

void RobotManager::writeActionResult(const AnswerRow& row) {
  if (row.robotId < 0) return;
  std::string identity;
  {
    std::lock_guard lock(shared_.tablesMutex);
    const RobotInfo* robot = shared_.tables.robotById(row.robotId);
    if (!robot) return;
    identity = robot->szIdentity;
  }
  if (auto key = plat::RegistryKey::open(plat::RegRoot::CurrentUser, robotKeyPath(identity))) {
    key->setString("Action result", row.action);
  }
}

// ---------------------------------------------------------------- closing

void RobotManager::popExitClick() { emit closeRequested(); }

bool RobotManager::mayClose() {
  if (shared_.nStateCode.load() != kIdle && !shared_.bLibraryFailed) {
    tmrCheckClose_.start();
    return false;
  }
  return true;
}

void RobotManager::shutDown() {
  if (closed_) return;
  closed_ = true;
  callers_.stop();
  devices_.stop();
  tmrParseArguments_.stop();
  if (libraryFailed_) {
    terminateQueuedCallers();
  } else {
    logCommandsNotRun();
  }
  if (thread_) {
    closing_ = true;
    thread_->stop();  // ends its cycle, parks every robot of the last connect, closes the library
    thread_.reset();
  }
  // A move that ended while the program was closing is answered all the same.
  std::vector<LateReport> late;
  {
    std::lock_guard lock(lateMutex_);
    late.swap(lateReports_);
  }
  for (const LateReport& r : late) {
    if (r.state != kConnect && r.state != kStartFailed) actionReport(r.state, r.code, r.reply);
  }
  outbox_.flush(kCloseSendWait);
  SetRobotValueAll("Online", 0);
  log("Application stopped.");
  log("Harnel closed\n================================================\n");
}

}  // namespace robots
