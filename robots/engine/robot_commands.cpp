// The robots manager's verbs (see robot_commands.h).
#include "robots/engine/robot_commands.h"

#include <vector>

#include "platform/core/text.h"
#include "robots/engine/targets.h"
#include "suite/programs.h"

namespace robots {
namespace {

constexpr const char* kOk = "OK";
constexpr const char* kError = "Error";

bool ownedByOther(const std::string& owner, const std::string& caller) {
  return !owner.empty() && owner != caller;
}

}  // namespace

const RobotCommands::Verb RobotCommands::kVerbs[] = {
    {"Rename", &RobotCommands::onRename},
    {"reportprint", &RobotCommands::onReportPrint},
    {"Reserve", &RobotCommands::onReserve},
    {"Release", &RobotCommands::onRelease},
    {"Check", &RobotCommands::onCheck},
    {"feed", &RobotCommands::onFeed},
    {"clipup", &RobotCommands::onClipUp},
    {"clipdown", &RobotCommands::onClipDown},
    {"sensors", &RobotCommands::onSensors},
    {"Bypass", &RobotCommands::onBypass},
    {"PrinterInfo", &RobotCommands::onPrinterInfo},
    {"load", &RobotCommands::onLoad},
    {"unload", &RobotCommands::onUnload},
    {"reject", &RobotCommands::onReject},
};

RobotCommands::RobotCommands(RobotShared& shared, CommandPort& port)
    : shared_(shared), port_(port) {}

void RobotCommands::execute(RobotCommandLine line) {
  Command c{std::move(line), -1};
  std::string& target = c.line.target;
  if (!target.empty()) {
    {
      std::lock_guard lock(shared_.tablesMutex);
      c.robotId = GetRobotID(shared_.tables, target);
    }
    // The lookup above saw the target as received; from here on a drive
    // letter reads in upper case.
    if (isDriveText(target)) target[0] = plat::upperAscii(target[0]);
    port_.log("GetRobotID(" + target + ") = " + std::to_string(c.robotId));
  }
  Handler handle = &RobotCommands::onOtherVerb;
  for (const Verb& verb : kVerbs) {
    if (verb.name == c.line.action) handle = verb.handle;
  }
  (this->*handle)(c);
}

// ---------------------------------------------------------------- answered from the tables

void RobotCommands::onRename(const Command& c) {
  const std::string& from = c.line.target;
  {
    std::lock_guard lock(shared_.tablesMutex);
    for (RobotInfo& robot : shared_.tables.robots) {
      if (robot.bUsed && !from.empty() && robot.szCallName == from) {
        setCallName(robot, c.line.source);
        break;
      }
    }
  }
  port_.renameRow(from, c.line.source);
}

void RobotCommands::onReportPrint(const Command&) {}

// Without a target there is no robot to reserve ("Occupied"); a target that
// names no robot answers "No device".
void RobotCommands::onReserve(const Command& c) {
  const auto owner = c.robotId < 0 ? std::nullopt : ownerOf(c.robotId);
  if (c.robotId == -1) {
    reply(c, kError, "Occupied");
  } else if (!owner) {
    reply(c, kError, "No device");
  } else if (ownedByOther(*owner, c.line.caller)) {
    reply(c, kError, "Occupied");
  } else {
    takeFor(c.robotId, c.line.caller);
    port_.clearPrintJobs(c.robotId);
    reply(c, kOk, "");
    port_.ownersChanged();
  }
}

// "Release" naming another caller's robot, or a free one, answers "OK" and
// changes nothing; a target that names no robot by its id, call name, drive
// or printer answers "Error".
void RobotCommands::onRelease(const Command& c) {
  if (c.line.target.empty()) {
    releaseRobotsOf(c.line.caller);
  } else if (c.robotId == -2) {
    reply(c, kError, "");
    return;
  } else {
    bool owned = false;
    {
      std::lock_guard lock(shared_.tablesMutex);
      RobotInfo* robot = shared_.tables.robotById(c.robotId);
      owned = robot && !c.line.caller.empty() && robot->szOwner == c.line.caller;
      if (owned) robot->szOwner.clear();
    }
    if (owned) port_.park(c.robotId);
  }
  reply(c, kOk, "");
  port_.ownersChanged();
}

// "Check" without a target tells the version and whether the caller is the
// only one; with a target it tells whether another caller owns the robot.
void RobotCommands::onCheck(const Command& c) {
  if (c.line.target.empty()) {
    port_.answer({c.line.caller, "Version " + std::string(suite::kHarnelVersion), "Check", kOk,
                  port_.callerCount() < 2 ? "Single" : "Shared"});
    return;
  }
  if (const auto owner = c.robotId < 0 ? std::nullopt : ownerOf(c.robotId)) {
    reply(c, kOk, ownedByOther(*owner, c.line.caller) ? "Occupied" : "Free");
    return;
  }
  // A target such as a part of a writer's or printer's name.
  if (!robotThreadIdle()) return;
  if (const auto device = onlineDevice(c)) {
    reply(c, kOk, ownedByOther(device->owner, c.line.caller) ? "Occupied" : "Free");
  }
}

// ---------------------------------------------------------------- robot thread commands

void RobotCommands::onFeed(const Command& c) { mechanism(c, kFeed); }
void RobotCommands::onClipUp(const Command& c) { mechanism(c, kClipUp); }
void RobotCommands::onClipDown(const Command& c) { mechanism(c, kClipDown); }

// Acts on the robot of the previous action (a target that names a robot
// chooses that one instead); the robot thread runs it only for its owner.
void RobotCommands::mechanism(const Command& c, int state) {
  if (!robotThreadIdle()) return;
  ActionParams p = paramsOf(c);
  p.nWorkingRobotID = c.robotId >= 0 ? c.robotId : lastWorkingRobot_;
  start(state, p);
}

// The robot of the device the target names (or the robot it names by its
// id or call name) becomes the caller's, whoever owned it.
void RobotCommands::onSensors(const Command& c) { takeRobotAndAsk(c, kSensors); }
void RobotCommands::onBypass(const Command& c) { takeRobotAndAsk(c, kBypass); }
void RobotCommands::onPrinterInfo(const Command& c) { takeRobotAndAsk(c, kPrinterInfo); }

// The robot the target names becomes the caller's, whoever owned it. A
// target that names no robot, writer or printer is answered "No device" at
// once: there is nothing to ask.
void RobotCommands::takeRobotAndAsk(const Command& c, int state) {
  if (!robotThreadIdle()) return;
  ActionParams p = paramsOf(c);
  chooseWorkingDevice(c, p);
  if (state != kSensors || p.nWorkingRobotID < 0) {
    if (c.robotId >= 0) p.nWorkingRobotID = c.robotId;
  }
  if (p.nWorkingRobotID < 0 || !ownerOf(p.nWorkingRobotID)) {
    reply(c, kError, "No device");
    return;
  }
  p.szBypassCommand = c.line.source;
  takeFor(p.nWorkingRobotID, c.line.caller);
  port_.ownersChanged();
  start(state, p);
}

// ---------------------------------------------------------------- moves

void RobotCommands::onLoad(const Command& c) {
  deviceVerb(c, Move{kLoadWriter, kLoadPrinter, 1, true});
}
void RobotCommands::onUnload(const Command& c) {
  deviceVerb(c, Move{kUnloadWriter, kUnloadPrinter, 2, false});
}
void RobotCommands::onReject(const Command& c) {
  deviceVerb(c, Move{kRejectWriter, kUnloadPrinter, 4, false});
}
void RobotCommands::onOtherVerb(const Command& c) { deviceVerb(c, std::nullopt); }

void RobotCommands::deviceVerb(const Command& c, const std::optional<Move>& move) {
  if (!robotThreadIdle()) return;
  ActionParams p = paramsOf(c);
  chooseWorkingDevice(c, p);
  const auto device = onlineDevice(c);
  if (!device) return;  // names no online writer or printer: no answer
  if (ownedByOther(device->owner, c.line.caller)) {
    if (!device->isWriter) port_.trace(c.line.caller + " bAllowed = false");
    reply(c, kError, "Occupied");
    return;
  }
  takeFor(device->robotId, c.line.caller);
  port_.ownersChanged();
  if (!move) return;  // the robot is the caller's; nothing moves
  p.nWorkingRobotID = device->robotId;
  if (device->isWriter) {
    writerMove(c, std::move(p), device->type, *move);
  } else {
    printerMove(c, std::move(p), device->type, *move);
  }
}

void RobotCommands::writerMove(const Command& c, ActionParams p, int type, const Move& move) {
  const std::string& source = c.line.source;
  p.cWorkingDrive = c.line.target[0];
  p.nBinNumber = 0;
  int loadMode = 1;
  if (type == 5 && !source.empty() && source != "Default input") {
    // A Printer-Writer loads its writer from the printer the source names.
    std::lock_guard lock(shared_.tablesMutex);
    if (!robotHasPrinter(shared_.tables, p.nWorkingRobotID, source)) return;
    loadMode = 3;
  }
  p.MoveMode = move.load ? loadMode : move.mode;
  start(move.writerState, p);
}

void RobotCommands::printerMove(const Command& c, ActionParams p, int type, const Move& move) {
  const std::string& source = c.line.source;
  if (type == 4 && !source.empty() && move.load) {
    // A Writer-Printer's printer is loaded from the writer the source names;
    // an unload or a reject empties the printer whatever the source says.
    port_.trace("Source writer = " + source);
    std::optional<char> letter;
    {
      std::lock_guard lock(shared_.tablesMutex);
      letter = sourceWriter(shared_.tables, p.nWorkingRobotID, source);
    }
    if (!letter) return;
    p.nBinNumber = static_cast<unsigned char>(*letter);
    p.MoveMode = 2;
    start(kLoadPrinter, p);
    return;
  }
  if (type != 4 && type != 2 && type != 5) return;  // no printer moves on these robots
  p.nBinNumber = 0;
  p.MoveMode = move.load ? 1 : move.mode;
  start(move.printerState, p);
}

// ---------------------------------------------------------------- helpers

bool RobotCommands::robotThreadIdle() const { return shared_.nStateCode.load() == kIdle; }

ActionParams RobotCommands::paramsOf(const Command& c) const {
  ActionParams p;
  p.szCommandCaller = c.line.caller;
  p.szCommandTarget = c.line.target;
  p.szCommandAction = c.line.action;
  p.szCommandSource = c.line.source;
  return p;
}

// The working robot comes from this command's target only: a target that
// names nothing leaves no robot to act on.
void RobotCommands::chooseWorkingDevice(const Command& c, ActionParams& p) {
  std::optional<WorkingDevice> device;
  {
    std::lock_guard lock(shared_.tablesMutex);
    device = findWorkingDevice(shared_.tables, c.line.target);
  }
  p.nWorkingRobotID = device ? device->robotId : -1;
  if (!device) return;
  p.szWorkingDevice = device->name;
  if (device->isWriter) {
    port_.trace(std::string("Found: [") + c.line.target[0] + "] fit [" + c.line.target + "]");
  }
}

std::optional<RobotCommands::OnlineDevice> RobotCommands::onlineDevice(const Command& c) {
  const std::string& target = c.line.target;
  if (target.empty()) return std::nullopt;
  port_.log("Caller: [" + c.line.caller + "] check [" + target + "]");
  port_.trace("We check if [" + target + "] is online]");
  OnlineDevice device;
  {
    std::lock_guard lock(shared_.tablesMutex);
    auto robot = IsWriterOnline(shared_.tables, target);
    device.isWriter = robot.has_value();
    if (!robot) robot = IsPrinterOnline(shared_.tables, target);
    const RobotInfo* info = robot ? shared_.tables.robotById(*robot) : nullptr;
    if (!info) return std::nullopt;
    device.robotId = *robot;
    device.type = info->nType;
    device.owner = info->szOwner;
  }
  const char* kind = device.isWriter ? "writer" : "printer";
  port_.log("[" + target + "] is online as a " + kind);
  port_.trace(std::string(device.isWriter ? "Writer" : "Printer") + " m_szDevice = " + target);
  port_.trace("nWorkingRobotID = " + std::to_string(device.robotId) + ", owner [" + device.owner +
              "]");
  return device;
}

std::optional<std::string> RobotCommands::ownerOf(int robotId) const {
  std::lock_guard lock(shared_.tablesMutex);
  const RobotInfo* robot = shared_.tables.robotById(robotId);
  if (!robot) return std::nullopt;
  return robot->szOwner;
}

void RobotCommands::takeFor(int robotId, const std::string& caller) {
  std::lock_guard lock(shared_.tablesMutex);
  if (RobotInfo* robot = shared_.tables.robotById(robotId)) setOwner(*robot, caller);
}

void RobotCommands::start(int state, const ActionParams& p) {
  lastWorkingRobot_ = p.nWorkingRobotID;
  port_.startAction(state, p);
}

void RobotCommands::reply(const Command& c, const std::string& result, const std::string& info) {
  port_.answer({c.line.caller, c.line.target, c.line.action, result, info});
}

void RobotCommands::releaseRobotsOf(const std::string& caption) {
  std::vector<int> parked;
  {
    std::lock_guard lock(shared_.tablesMutex);
    for (RobotInfo& robot : shared_.tables.robots) {
      if (robot.bUsed && !caption.empty() && robot.szOwner == caption) {
        robot.szOwner.clear();
        parked.push_back(robot.nRobotID);
      }
    }
  }
  for (int id : parked) port_.park(id);
}

}  // namespace robots
