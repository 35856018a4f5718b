// The robots manager's engine (see robot_manager.h).
#include "robots/engine/robot_manager.h"

#include <QMetaObject>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <future>

#include "devices/robotlib/robotlib.h"
#include "platform/core/files.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "platform/mailbox/mailbox.h"
#include "platform/mailbox/notify_message.h"
#include "platform/registry/registry.h"
#include "robots/engine/robot_tree.h"
#include "suite/day_log.h"

namespace robots {
namespace {

constexpr std::size_t kCommandRoom = 2047;
constexpr const char* kSender = "Autoloader";

std::string format(const char* pattern, auto... args) {
  char buffer[2048];
  std::snprintf(buffer, sizeof buffer, pattern, args...);
  return buffer;
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

bool isDriveText(std::string_view text) { return text.size() >= 2 && text[1] == ':'; }

}  // namespace

// ---------------------------------------------------------------- SendQueue

SendQueue::SendQueue() {
  thread_ = std::thread([this] {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
      }
      job();
      {
        std::lock_guard lock(mutex_);
        busy_ = false;
      }
      cv_.notify_all();
    }
  });
}

SendQueue::~SendQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

void SendQueue::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  cv_.notify_all();
}

void SendQueue::drain(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  cv_.wait_for(lock, timeout, [this] { return jobs_.empty() && !busy_; });
}

// ---------------------------------------------------------------- start

RobotManager::RobotManager(QObject* parent) : QObject(parent) {
  const auto timer = [this](QTimer& t, int ms, void (RobotManager::*handler)()) {
    t.setInterval(plat::scaled(ms));
    t.setSingleShot(true);
    connect(&t, &QTimer::timeout, this, handler);
  };
  timer(tmrParseArguments_, 1000, &RobotManager::tmrParseArgumentsTimer);
  timer(tmrSendNotify_, 300, &RobotManager::tmrSendNotifyTimer);
  timer(tmrScanCallers_, 5000, &RobotManager::tmrScanCallersTimer);
  timer(tmrDeviceChanged_, 20, &RobotManager::tmrDeviceChangedTimer);
  timer(tmrConnect_, 1000, &RobotManager::tmrConnectTimer);
  tmrNoneExclusive_.setInterval(plat::scaled(3000));
  tmrNoneExclusive_.setSingleShot(true);
  connect(&tmrNoneExclusive_, &QTimer::timeout, this, &RobotManager::closeRequested);
  tmrCheckClose_.setInterval(plat::scaled(1000));
  tmrCheckClose_.setSingleShot(true);
  connect(&tmrCheckClose_, &QTimer::timeout, this, &RobotManager::closeRequested);
}

RobotManager::~RobotManager() {
  FormClose();
  sender_.drain(std::chrono::seconds(10));
}

void RobotManager::log(const std::string& line) { suite::WriteLogLine(line, kLogFile); }

void RobotManager::trace(const std::string& line) { emit traceLine(QString::fromStdString(line)); }

void RobotManager::start(const std::string& argumentText) {
  suite::SetLogFileName(kLogFile);
  suite::SetLoggingOn(suite::InitLog());
  log("Application started Version 2.9.9.7");
  if (auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser, kRobotRegistry)) {
    if (key->getString().value_or("").empty()) {
      key->setString("", plat::programPath().string());
    }
    key->setString("Robot Report", "Wait");
  }
  SetRobotStatus("Idle");

  RobotThread::Sinks sinks;
  sinks.log = [this](const std::string& line) { log(line); };
  sinks.status = [this](int panel, const std::string& line) {
    QMetaObject::invokeMethod(
        this, [this, panel, text = QString::fromStdString(line)] { emit statusLine(panel, text); },
        Qt::QueuedConnection);
  };
  sinks.report = [this](int state, int code, const std::string& reply) {
    auto done = std::make_shared<std::promise<void>>();
    auto handled = done->get_future();
    QMetaObject::invokeMethod(
        this,
        [this, state, code, reply, done] {
          ReportRobotResult(state, code, reply);
          done->set_value();
        },
        Qt::QueuedConnection);
    // Wait for the main thread to take the report; a closing program stops
    // waiting so the thread can end.
    while (handled.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
      if (abandonReports_) return;
    }
  };
  thread_ = std::make_unique<RobotThread>(shared_, std::move(sinks));
  thread_->start();

  // The first command: the program's own arguments.
  if (argumentText.size() >= 2) {
    const std::string text(plat::cutUtf8(argumentText, kCommandRoom));
    trace(text);
    queue_.push_back(text);
    tmrParseArguments_.start(0);
  }
  emit viewChanged();
}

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

void RobotManager::tmrParseArgumentsTimer() {
  if (queue_.empty()) return;
  if (shared_.nStateCode.load() != kIdle) {
    tmrParseArguments_.start(plat::scaled(1000));
    return;
  }
  ExecuteRobotCommand();
  if (!queue_.empty())
    tmrParseArguments_.start(shared_.nStateCode.load() == kIdle ? 0 : plat::scaledMs(1000));
}

// ---------------------------------------------------------------- lookups

RobotTables RobotManager::tablesSnapshot() const {
  std::lock_guard lock(shared_.tablesMutex);
  return shared_.tables;
}

int RobotManager::GetRobotID(const std::string& text) const {
  if (text.empty()) return -1;
  std::lock_guard lock(shared_.tablesMutex);
  const RobotTables& t = shared_.tables;
  for (int i = 0; i < kMaxRobots; ++i) {
    const auto& r = t.robots[static_cast<std::size_t>(i)];
    if (r.bUsed && (r.szCallName == text || r.szIdentity == text)) return r.nRobotID;
    const auto& d = t.drives[static_cast<std::size_t>(i)];
    if (d.bUsed) {
      if (isDriveText(text) && d.szDriveName.compare(0, 2, text, 0, 2) == 0) return d.nRobotID;
      if (d.szDriveName == text) return d.nRobotID;
    }
  }
  for (const auto& p : t.printers) {
    if (!p.bUsed) continue;
    if (isDriveText(text) && p.szDeviceName.compare(0, 2, text, 0, 2) == 0) return p.nRobotID;
    if (p.szDeviceName == text) return p.nRobotID;
  }
  return -2;
}

bool RobotManager::IsWriterOnline(const std::string& text, int& workingRobot) const {
  if (text.empty()) return false;
  std::lock_guard lock(shared_.tablesMutex);
  for (const auto& d : shared_.tables.drives) {
    if (!d.bUsed) continue;
    if (isDriveText(d.szDriveName) && isDriveText(text) &&
        d.szDriveName.compare(0, 2, text, 0, 2) == 0) {
      workingRobot = d.nRobotID;
      return true;
    }
    if (d.szDriveName.find(text) != std::string::npos && shared_.tables.robotById(d.nRobotID)) {
      workingRobot = d.nRobotID;
      return true;
    }
  }
  return false;
}

bool RobotManager::IsPrinterOnline(const std::string& text, int& workingRobot) const {
  if (text.empty()) return false;
  std::lock_guard lock(shared_.tablesMutex);
  for (std::size_t i = 0; i < shared_.tables.printers.size(); ++i) {
    const auto& p = shared_.tables.printers[i];
    if (!p.bUsed || upper(p.szDeviceName).find(upper(text)) == std::string::npos) continue;
    if (shared_.tables.robotById(p.nRobotID)) {
      workingRobot = p.nRobotID;
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------- commands

void RobotManager::ExecuteRobotCommand() {
  if (bExecuting_ || queue_.empty()) return;
  bExecuting_ = true;
  const std::string text = queue_.front();
  queue_.pop_front();
  emit viewChanged();

  log("Parsing command: " + text);
  RobotCommandLine cmd = RobotCommandLine::parse(text);
  const std::string parsed =
      format("Caller: [%s]; Action: [%s]; Device: [%s]; Source: [%s]", cmd.caller.c_str(),
             cmd.action.c_str(), cmd.target.c_str(), cmd.source.c_str());
  log(parsed);
  trace(parsed);

  if (cmd.action == "shutdown") {
    bExecuting_ = false;
    emit closeRequested();
    return;
  }
  if (!cmd.caller.empty() && !AddCaller(cmd.caller, cmd)) {
    bExecuting_ = false;  // answered "Terminate"; the program closes
    return;
  }

  int robotId = -1;
  if (!cmd.target.empty()) {
    robotId = GetRobotID(cmd.target);
    if (isDriveText(cmd.target) && std::islower(static_cast<unsigned char>(cmd.target[0]))) {
      cmd.target[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd.target[0])));
    }
    log(format("GetRobotID(%s) = %d", cmd.target.c_str(), robotId));
  }
  const std::string& verb = cmd.action;

  const auto ownerOf = [this](int id, std::string* owner) {
    std::lock_guard lock(shared_.tablesMutex);
    const RobotInfo* r = shared_.tables.robotById(id);
    if (r && owner) *owner = r->szOwner;
    return r != nullptr;
  };

  if (verb == "Rename") {
    std::lock_guard lock(shared_.tablesMutex);
    for (auto& r : shared_.tables.robots) {
      if (r.bUsed && !cmd.target.empty() && r.szCallName == cmd.target) {
        setCallName(r, cmd.source);
        break;
      }
    }
    for (auto& row : robotRows_) {
      if (row.callName == cmd.target) {
        row.callName = cmd.source;
        break;
      }
    }
    emit viewChanged();
  } else if (verb == "reportprint") {
    // nothing
  } else if (verb == "Reserve") {
    std::string owner;
    if (robotId < 0 || !ownerOf(robotId, &owner)) {
      notifyDirect(cmd.caller, cmd.target, verb, "Error", "No device");
    } else if (!owner.empty() && owner != cmd.caller) {
      notifyDirect(cmd.caller, cmd.target, verb, "Error", "Occupied");
    } else {
      {
        std::lock_guard lock(shared_.tablesMutex);
        setOwner(*shared_.tables.robotById(robotId), cmd.caller);
      }
      thread_->post([robotId] {
        const std::string clear = "PRN_CLEAR_JOBS";
        char reply[256] = {};
        ZR_Robots_IoControl(robotId, ZR_IOCTL_COMMAND, clear.c_str(),
                            static_cast<int>(clear.size()), reply, 256);
      });
      notifyDirect(cmd.caller, cmd.target, verb, "OK", "");
      emit viewChanged();
    }
  } else if (verb == "Release" && cmd.target.empty()) {
    releaseCaller(cmd.caller);
    notifyDirect(cmd.caller, cmd.target, verb, "OK", "");
    emit viewChanged();
  } else if (verb == "Release" && robotId != -2) {
    bool park = false;
    {
      std::lock_guard lock(shared_.tablesMutex);
      RobotInfo* r = shared_.tables.robotById(robotId);
      if (r && !cmd.caller.empty() && r->szOwner == cmd.caller) {
        r->szOwner.clear();
        park = true;
      }
    }
    if (park) parkRobot(robotId);
    notifyDirect(cmd.caller, cmd.target, verb, "OK", "");
    emit viewChanged();
  } else if (verb == "Check" && cmd.target.empty()) {
    notifyDirect(cmd.caller, "Version 2.9.9.7", "Check", "OK",
                 callers_.size() < 2 ? "Single" : "Shared");
  } else if (verb == "Check" && robotId >= 0 && ownerOf(robotId, nullptr)) {
    std::string owner;
    ownerOf(robotId, &owner);
    notifyDirect(cmd.caller, cmd.target, verb, "OK",
                 !owner.empty() && owner != cmd.caller ? "Occupied" : "Free");
  } else {
    robotAction(cmd, robotId);
  }
  bExecuting_ = false;
}

void RobotManager::setAction(int state, const ActionParams& params) {
  {
    std::lock_guard lock(shared_.paramsMutex);
    shared_.params = params;
  }
  lastWorkingRobot_ = params.nWorkingRobotID;
  shared_.nStateCode = state;
  thread_->wake();
}

void RobotManager::robotAction(const RobotCommandLine& cmd, int robotId) {
  if (shared_.nStateCode.load() != kIdle) return;
  ActionParams p;
  p.szCommandCaller = cmd.caller;
  p.szCommandTarget = cmd.target;
  p.szCommandAction = cmd.action;
  p.szCommandSource = cmd.source;
  const std::string& verb = cmd.action;

  if (verb == "feed" || verb == "clipup" || verb == "clipdown") {
    // These act on the robot of the caller's previous command, and only when
    // the caller owns it (checked by the robot thread); a target that names a
    // robot chooses that one instead.
    p.nWorkingRobotID = robotId >= 0 ? robotId : lastWorkingRobot_;
    setAction(verb == "feed" ? kFeed : verb == "clipup" ? kClipUp : kClipDown, p);
    return;
  }

  // The working robot comes from this command's target only: a target that
  // names nothing leaves no robot to act on.
  p.nWorkingRobotID = -1;
  if (!cmd.target.empty()) {
    std::lock_guard lock(shared_.tablesMutex);
    const RobotTables& t = shared_.tables;
    for (int i = 0; i < kMaxRobots; ++i) {
      const auto& d = t.drives[static_cast<std::size_t>(i)];
      if (d.bUsed && isDriveText(cmd.target) && d.cDriveLetter == cmd.target[0]) {
        p.nWorkingRobotID = d.nRobotID;
        p.szWorkingDevice = d.szDriveName;
        trace(format("Found: [%c] fit [%s]", d.cDriveLetter, cmd.target.c_str()));
        break;
      }
      const auto& pr = t.printers[static_cast<std::size_t>(i)];
      if (pr.bUsed && upper(pr.szDeviceName).find(upper(cmd.target)) != std::string::npos) {
        p.nWorkingRobotID = pr.nRobotID;
        p.szWorkingDevice = pr.szDeviceName;
        break;
      }
    }
  }

  const auto takeFor = [this, &cmd](int id) {
    std::lock_guard lock(shared_.tablesMutex);
    if (RobotInfo* r = shared_.tables.robotById(id)) setOwner(*r, cmd.caller);
  };
  if (verb == "sensors") {
    takeFor(p.nWorkingRobotID);
    setAction(kSensors, p);
    return;
  }
  if (verb == "Bypass" || verb == "PrinterInfo") {
    p.nWorkingRobotID = robotId;
    p.szBypassCommand = cmd.source;
    takeFor(robotId);
    setAction(verb == "Bypass" ? kBypass : kPrinterInfo, p);
    return;
  }

  if (cmd.target.empty()) return;  // names nothing: no answer
  log(format("Caller: [%s] check [%s]", cmd.caller.c_str(), cmd.target.c_str()));
  trace("We check if [" + cmd.target + "] is online]");
  int writerRobot = p.nWorkingRobotID;
  int printerRobot = p.nWorkingRobotID;
  const bool writer = IsWriterOnline(cmd.target, writerRobot);
  const bool printer = !writer && IsPrinterOnline(cmd.target, printerRobot);
  if (!writer && !printer) return;
  p.nWorkingRobotID = writer ? writerRobot : printerRobot;
  log(format("[%s] is online as a %s", cmd.target.c_str(), writer ? "writer" : "printer"));
  trace(std::string(writer ? "Writer" : "Printer") + " m_szDevice = " + cmd.target);

  int type = 0;
  std::string owner;
  {
    std::lock_guard lock(shared_.tablesMutex);
    const RobotInfo* r = shared_.tables.robotById(p.nWorkingRobotID);
    if (!r) return;
    type = r->nType;
    owner = r->szOwner;
  }
  trace(format("nWorkingRobotID = %d, owner [%s]", p.nWorkingRobotID, owner.c_str()));
  const bool ownedByOther = !owner.empty() && owner != cmd.caller;
  if (verb == "Check") {
    notifyDirect(cmd.caller, cmd.target, verb, "OK", ownedByOther ? "Occupied" : "Free");
    return;
  }
  if (verb == "Release") {
    if (owner != cmd.caller || cmd.caller.empty()) {
      notifyDirect(cmd.caller, cmd.target, verb, "Error", "Occupied");
    } else {
      {
        std::lock_guard lock(shared_.tablesMutex);
        if (RobotInfo* r = shared_.tables.robotById(p.nWorkingRobotID)) r->szOwner.clear();
      }
      parkRobot(p.nWorkingRobotID);
      notifyDirect(cmd.caller, cmd.target, verb, "OK", "");
      emit viewChanged();
    }
    return;
  }
  if (ownedByOther) {
    if (printer) trace(cmd.caller + " bAllowed = false");
    notifyDirect(cmd.caller, cmd.target, verb, "Error", "Occupied");
    return;
  }
  takeFor(p.nWorkingRobotID);
  emit viewChanged();

  const auto moveFor = [&](int load, int unload, int reject, int loadMode) -> bool {
    if (verb == "load") {
      p.MoveMode = loadMode;
      setAction(load, p);
    } else if (verb == "unload") {
      p.MoveMode = 2;
      setAction(unload, p);
    } else if (verb == "reject") {
      p.MoveMode = 4;
      setAction(reject, p);
    } else {
      return false;
    }
    return true;
  };

  if (writer) {
    p.cWorkingDrive = cmd.target[0];
    p.nBinNumber = 0;
    if (type == 5 && !cmd.source.empty() && cmd.source != "Default input") {
      bool found = false;
      {
        std::lock_guard lock(shared_.tablesMutex);
        for (const auto& pr : shared_.tables.printers) {
          if (pr.bUsed && pr.nRobotID == p.nWorkingRobotID &&
              pr.szDeviceName.find(cmd.source) != std::string::npos) {
            found = true;
            break;
          }
        }
      }
      if (found) moveFor(kLoadWriter, kUnloadWriter, kRejectWriter, 3);
      return;
    }
    moveFor(kLoadWriter, kUnloadWriter, kRejectWriter, 1);
    return;
  }

  // Printer path.
  if (type == 4 && !cmd.source.empty()) {
    trace("Source writer = " + cmd.source);
    std::lock_guard lock(shared_.tablesMutex);
    for (const auto& d : shared_.tables.drives) {
      if (!d.bUsed || d.nRobotID != p.nWorkingRobotID) continue;
      const bool match = isDriveText(cmd.source)
                             ? (!d.szDriveName.empty() && d.szDriveName[0] == cmd.source[0])
                             : d.szDriveName.find(cmd.source) != std::string::npos;
      if (match) {
        p.nBinNumber = static_cast<unsigned char>(d.cDriveLetter);
        p.MoveMode = 2;
        {
          std::lock_guard params(shared_.paramsMutex);
          shared_.params = p;
        }
        lastWorkingRobot_ = p.nWorkingRobotID;
        shared_.nStateCode = kLoadPrinter;
        thread_->wake();
        return;
      }
    }
    return;
  }
  if (type == 4 || type == 2 || type == 5) {
    p.nBinNumber = 0;
    moveFor(kLoadPrinter, kUnloadPrinter, kUnloadPrinter, 1);
  }
}

// ---------------------------------------------------------------- callers

bool RobotManager::AddCaller(const std::string& caption, const RobotCommandLine& cmd) {
  if (libraryFailed_) {
    terminateCaller(caption, cmd.target);
    emit closeRequested();
    return false;
  }
  if (std::find(callers_.begin(), callers_.end(), caption) != callers_.end()) return true;
  callers_.push_back(caption);
  log("Add calling Application: " + caption);
  updateExit();
  emit viewChanged();
  return true;
}

void RobotManager::terminateCaller(const std::string& caption, const std::string& device) {
  if (caption.empty() ||
      std::find(terminated_.begin(), terminated_.end(), caption) != terminated_.end()) {
    return;
  }
  terminated_.push_back(caption);
  notifyDirect(caption, device, "Terminate", terminateResult_, "Occupied");
}

void RobotManager::terminateQueuedCallers() {
  // Commands still queued when a program without its library closes: their
  // callers are told too, so none of them waits for an answer that never comes.
  while (!queue_.empty()) {
    const RobotCommandLine cmd = RobotCommandLine::parse(queue_.front());
    queue_.pop_front();
    terminateCaller(cmd.caller, cmd.target);
  }
}

void RobotManager::updateExit() { exitEnabled_ = robotRows_.empty() || callers_.empty(); }

void RobotManager::parkRobot(int id) {
  if (thread_) thread_->post([id] { ZR_Robots_Park(id); });
}

void RobotManager::releaseCaller(const std::string& caption) {
  std::vector<int> parked;
  {
    std::lock_guard lock(shared_.tablesMutex);
    for (auto& r : shared_.tables.robots) {
      if (r.bUsed && !caption.empty() && r.szOwner == caption) {
        r.szOwner.clear();
        parked.push_back(r.nRobotID);
      }
    }
  }
  for (int id : parked) parkRobot(id);
}

void RobotManager::tmrScanCallersTimer() {
  const std::vector<std::string> callers = callers_;
  // The window search runs on the sender thread: a caller that hangs costs
  // that thread a time-out, never the main thread.
  sender_.post([this, callers] {
    std::string gone;
    for (auto it = callers.rbegin(); it != callers.rend(); ++it) {
      if (!plat::mailbox::exists(*it, std::chrono::milliseconds(2000))) {
        gone = *it;
        break;
      }
    }
    QMetaObject::invokeMethod(
        this,
        [this, gone] {
          if (!gone.empty()) {
            auto it = std::find(callers_.begin(), callers_.end(), gone);
            if (it != callers_.end()) {
              releaseCaller(gone);
              callers_.erase(it);
              log("Remove calling Application: " + gone);
              emit viewChanged();
            }
          }
          updateExit();
          if (!closed_) tmrScanCallers_.start();
        },
        Qt::QueuedConnection);
  });
}

void RobotManager::tmrDeviceChangedTimer() {
  for (const std::string& caller : callers_) {
    sender_.post([this, caller] {
      const auto record = plat::makeNotify(kSender, "", "Refresh", "", "");
      const auto result =
          plat::mailbox::send(caller, plat::COPYDATA_NOTIFY, plat::packNotify(record));
      if (result == plat::mailbox::SendResult::Delivered) {
        log(
            format("Notify Caller: [%s]; Action: [%s]; Device: [%s]; Result: [%s]; Additional "
                   "Info: [%s]\n",
                   caller.c_str(), "Refresh", "", "", ""));
      } else {
        log(format("Caller: [%s] not found", caller.c_str()));
      }
    });
  }
}

// ---------------------------------------------------------------- answers

void RobotManager::notifyDirect(const std::string& caller, const std::string& device,
                                const std::string& action, const std::string& result,
                                const std::string& info) {
  if (caller.empty()) {
    trace("No szTitle");
    return;
  }
  const RecordFields f = recordFields({caller, device, action, result, info});
  const auto record = plat::makeNotify(kSender, f.device, f.action, f.result, f.info);
  const int code = nLastResultCode_;
  sender_.post([this, caller, f, record, code] {
    const auto sent = plat::mailbox::send(caller, plat::COPYDATA_NOTIFY, plat::packNotify(record));
    if (sent == plat::mailbox::SendResult::Delivered) {
      log(format(
          "Notify Caller: [%s]; Action: [%s]; Device: [%s]; Result: [%s]; Additional "
          "Info: [%s]\n",
          caller.c_str(), f.action.c_str(), f.device.c_str(), f.result.c_str(), f.info.c_str()));
      QMetaObject::invokeMethod(
          this,
          [this, line = caller + ": " + f.action + "->" + f.result + " [" + std::to_string(code) +
                        "] (0)"] { trace(line); },
          Qt::QueuedConnection);
    } else {
      log(format("Caller: [%s] not found", caller.c_str()));
    }
  });
}

void RobotManager::queueAnswer(AnswerRow row) {
  answers_.push_back(std::move(row));
  emit viewChanged();
  if (!tmrSendNotify_.isActive()) tmrSendNotify_.start();
}

void RobotManager::tmrSendNotifyTimer() {
  if (bSending_) return;
  bSending_ = true;
  if (answers_.empty()) {
    bSending_ = false;
    return;
  }
  const AnswerRow row = answers_.front();
  answers_.pop_front();
  {
    std::lock_guard lock(shared_.tablesMutex);
    for (const auto& r : shared_.tables.robots) {
      if (r.bUsed && r.nRobotID == lastWorkingRobot_) {
        if (auto key = plat::RegistryKey::open(plat::RegRoot::CurrentUser,
                                               std::string(kRobotRegistry) + "\\" + r.szIdentity)) {
          key->setString("Action result", row.action);
        }
      }
    }
  }
  if (!row.caller.empty()) notifyDirect(row.caller, row.device, row.action, row.result, row.info);
  bSending_ = false;
  emit viewChanged();
  if (!answers_.empty()) tmrSendNotify_.start();
}

void RobotManager::ReportRobotResult(int state, int code, const std::string& reply) {
  if (state == kConnect) {
    {
      std::lock_guard lock(shared_.tablesMutex);
      log(format("Connet report %d robots online", static_cast<int>(shared_.connected.size())));
      robotRows_.clear();
      for (const auto& [id, identity] : shared_.connected) {
        if (const RobotInfo* r = shared_.tables.robotById(id)) {
          robotRows_.push_back({r->szCallName, r->nRobotID, r->szOwner, r->szModel});
          log(format("  %d: %s", static_cast<int>(robotRows_.size()), r->szModel.c_str()));
        }
      }
    }
    updateExit();
    if (!bScanStarted_) {
      bScanStarted_ = true;
      tmrScanCallers_.start();
    }
    tmrDeviceChanged_.start();
    if (shared_.bReconnectPending) {
      shared_.nStateCode = kConnect;
    } else {
      shared_.nStateCode = kIdle;
    }
    SetRobotStatus("Idle");
    emit viewChanged();
    if (!queue_.empty()) tmrParseArguments_.start(0);
    return;
  }
  if (state == kStartFailed) {
    if (code == 400) terminateResult_ = "Error";
    shared_.nStateCode = kIdle;
    shared_.bLibraryFailed = true;
    libraryFailed_ = true;
    // Commands taken before the start failed were answered and their callers
    // added: they are told now, as every later caller is by AddCaller.
    for (const std::string& caller : callers_) terminateCaller(caller, "");
    tmrNoneExclusive_.start();
    if (!queue_.empty()) tmrParseArguments_.start(0);
    return;
  }
  ActionParams p;
  {
    std::lock_guard lock(shared_.paramsMutex);
    p = shared_.params;
  }
  AnswerRow row{p.szCommandCaller, p.szCommandTarget, p.szCommandAction, {}, {}};
  if (code == ZR_NO_ROBOT && state >= kSensors) {
    row.result = "Error";
    row.info = "No device";
    queueAnswer(row);
  } else if (answerFor(state, code, p.szCommandSource, reply, row.result, row.info)) {
    queueAnswer(row);
  } else {
    log(format("Unknown nStateCode = %d", state));
  }
  shared_.nStateCode = kIdle;
  SetRobotStatus("Idle");
  nLastResultCode_ = code;
  trace(format("Result code = %d", code));
  tmrParseArguments_.start(0);
}

// ---------------------------------------------------------------- devices

void RobotManager::deviceArrival(bool robotInterface, std::uint32_t unitMask) {
  if (robotInterface) {
    shared_.bReconnectPending = true;
    nConnectCountdown_ = 10;
    nVolumeArrivals_ = 0;
    tmrConnect_.start();
    log(format("OnDeviceChange wParam = 0x%X, lParam = 0x%X -- Autoloader online", 0x8000u, 0u));
    return;
  }
  ++nVolumeArrivals_;
  nConnectCountdown_ = nVolumeArrivals_ == 1 ? 2 : 0;
  for (int bit = 0; bit < 26; ++bit) {
    if (unitMask & (1u << bit)) {
      log(format("OnDeviceChange wParam = 0x%X, lParam = 0x%X -- [%c:\\]", 0x8000u, unitMask,
                 'A' + bit));
      break;
    }
  }
}

void RobotManager::deviceRemoval(bool robotInterface, std::uint32_t unitMask, bool stillOptical) {
  if (robotInterface) {
    if (shared_.bReconnectPending) return;
    shared_.bReconnectPending = true;
    nConnectCountdown_ = 1;
    nVolumeArrivals_ = 0;
    tmrConnect_.start();
    log(format("OnDeviceChange wParam = 0x%X, lParam = 0x%X -- Autoloader offline", 0x8004u, 0u));
    return;
  }
  char letter = 0;
  for (int bit = 0; bit < 26; ++bit) {
    if (unitMask & (1u << bit)) {
      letter = static_cast<char>('A' + bit);
      break;
    }
  }
  if (!letter) return;
  if (stillOptical) {
    log(format("OnDeviceChange wParam = 0x%X, lParam = 0x%X -- [%c:\\] ejected", 0x8004u, unitMask,
               letter));
    return;
  }
  bool ours = false;
  {
    std::lock_guard lock(shared_.tablesMutex);
    for (const auto& d : shared_.tables.drives) ours |= d.bUsed && d.cDriveLetter == letter;
    for (const auto& p : shared_.tables.printers) {
      ours |= p.bUsed && p.szDeviceName.size() >= 2 && p.szDeviceName[0] == letter &&
              p.szDeviceName[1] == ':';
    }
  }
  if (ours && !shared_.bReconnectPending) {
    shared_.bReconnectPending = true;
    tmrConnect_.start();
    log("CDROM in autoloader offline");
  }
  log(format("OnDeviceChange wParam = 0x%X, lParam = 0x%X -- [%c:\\] offline", 0x8004u, unitMask,
             letter));
}

void RobotManager::tmrConnectTimer() {
  if (nConnectCountdown_ > 0) {
    --nConnectCountdown_;
    tmrConnect_.start();
    return;
  }
  int idle = kIdle;
  if (!shared_.nStateCode.compare_exchange_strong(idle, kConnect)) {
    tmrConnect_.start();
    return;
  }
  log("\n================================================\nStarting connect to robots ...");
  thread_->wake();
}

// ---------------------------------------------------------------- closing

void RobotManager::popExitClick() {
  bExitChosen_ = true;
  emit closeRequested();
}

bool RobotManager::FormCloseQuery() {
  const int state = shared_.nStateCode.load();
  if (state != kIdle && !shared_.bLibraryFailed) {
    tmrCheckClose_.start();
    return false;
  }
  return true;
}

void RobotManager::FormClose() {
  if (closed_) return;
  closed_ = true;
  tmrScanCallers_.stop();
  tmrConnect_.stop();
  tmrParseArguments_.stop();
  if (libraryFailed_) terminateQueuedCallers();
  if (thread_) {
    abandonReports_ = true;
    thread_->stop();  // parks every robot of the last connect and closes the library
    thread_.reset();
  }
  SetRobotValueAll("Online", 0);
  log("Harnel closed\n================================================\n");
}

}  // namespace robots
