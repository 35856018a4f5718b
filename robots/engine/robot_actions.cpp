// The robot thread's actions: the printer polling of every cycle, the disc
// moves and the robot commands (see robot_thread.h).

#include "devices/robotlib/robotlib.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "robots/engine/answers.h"
#include "robots/engine/robot_thread.h"
#include "robots/engine/robot_tree.h"

namespace robots {
namespace {

using plat::RegistryKey;
using plat::RegRoot;

}  // namespace

// Moves each printer's "Process" value along: 1 becomes 2 after repeated processing answers, and 2
// becomes 3 when ready or 4 on an error. It works on copies of the table entries so that the lock
// is not held during registry and library calls.
void RobotThread::pollPrinters() {
  std::vector<std::pair<std::size_t, PrinterInfo>> printers;
  {
    std::lock_guard lock(shared_.tablesMutex);
    for (std::size_t i = 0; i < shared_.tables.printers.size(); ++i) {
      const auto& p = shared_.tables.printers[i];
      if (p.bUsed && !p.szRegistryPath.empty()) printers.emplace_back(i, p);
    }
  }
  for (auto& [index, printer] : printers) {
    auto key = RegistryKey::open(RegRoot::CurrentUser, printer.szRegistryPath);
    if (!key) continue;
    const std::uint32_t process = key->getDword("Process").value_or(0);
    // A missing value reads as 0, so only printers in step 1 or 2 are queried.
    if (process != 1 && process != 2) continue;
    const std::string query = "ZR_GET_CMD_STATUS/" + printer.szDeviceName;
    char reply[256] = {};
    ZR_Robots_IoControl(printer.nRobotID, ZR_IOCTL_PRINT_STATUS, query.c_str(),
                        static_cast<int>(query.size()), reply, 256);
    const std::string answer = plat::fieldText(reply);
    const std::string line = plat::logTimeStamp() + " ZR_PRN_INFO return " + answer;
    int polls = printer.nPollCount;
    if (process == 1) {
      if (answer == "ZR_CMD_PROCESSING") {
        sinks_.status(1, line);
        // From a count of 0, five processing answers raise it to 5 and the sixth moves to step 2.
        // Other answers in this step leave the count alone, so the six need not be consecutive.
        // Step 2 uses the same counter, hence the reset.
        if (polls < 5) {
          ++polls;
        } else {
          key->setDword("Process", 2);
          polls = 0;
        }
      } else {
        sinks_.status(0, line);
      }
    } else {
      sinks_.status(1, line);
      if (answer == "ZR_CMD_READY") {
        // Two ready answers in a row are needed: the first makes the count 1, the second makes it
        // 2 and ends the polling with step 3. Any other answer sets it back to 0.
        if (++polls > 1) {
          key->setDword("Process", 3);
          polls = 0;
        }
      } else {
        polls = 0;
        if (answer == "ZR_CMD_ERROR") {
          key->setDword("Process", 4);
          const std::string clear = "PRN_CLEAR_JOBS";
          char ignored[256] = {};
          ZR_Robots_IoControl(printer.nRobotID, ZR_IOCTL_COMMAND, clear.c_str(),
                              static_cast<int>(clear.size()), ignored, 256);
        }
      }
    }
    std::lock_guard lock(shared_.tablesMutex);
    auto& entry = shared_.tables.printers[index];
    // The tables were unlocked during the query, so this slot may have changed hands. The count is
    // stored only if the slot is in use with the same registry path.
    if (entry.bUsed && entry.szRegistryPath == printer.szRegistryPath) entry.nPollCount = polls;
  }
}

// Runs one disc move and brackets it with registry status: one text before the library call,
// another chosen from its return code afterwards.
int RobotThread::move(int state, ActionParams p) {
  std::vector<std::string> statusKeys;
  {
    std::lock_guard lock(shared_.tablesMutex);
    // Relies on the order of the state values: those up to kRejectWriter are writer moves, matched
    // by drive letter, and the higher ones are printer moves, matched by device name.
    if (state <= kRejectWriter) {
      for (const auto& d : shared_.tables.drives) {
        if (d.bUsed && d.cDriveLetter == p.cWorkingDrive) statusKeys.push_back(d.szRegistryPath);
      }
    } else {
      for (const auto& pr : shared_.tables.printers) {
        if (pr.bUsed && pr.szDeviceName == p.szWorkingDevice) {
          statusKeys.push_back(pr.szRegistryPath);
        }
      }
    }
  }
  const std::string before = statusBeforeMove(state);
  for (const auto& path : statusKeys) {
    // Keys are opened anew by path before and after the move, and one that cannot be opened is
    // skipped without stopping the move.
    if (auto key = RegistryKey::open(RegRoot::CurrentUser, path)) key->setString("Status", before);
  }
  const bool writer = state <= kRejectWriter;
  // Unload and reject share one library call per device kind and differ only in MoveMode, 2 for an
  // unload and 4 for a reject.
  const char* name = state == kLoadWriter    ? "ZR_Robots_LoadDrive"
                     : writer                ? "ZR_Robots_UnloadDrive"
                     : state == kLoadPrinter ? "ZR_Robots_LoadPrinter"
                                             : "ZR_Robots_UnloadPrinter";
  const std::string device = writer ? std::string(1, p.cWorkingDrive) : p.szWorkingDevice;
  sinks_.log(
      plat::format("%s(%s, %d, %d, %d);", name, device.c_str(), p.nBinNumber, p.MoveMode, 0));
  // Points into p's own string, so szWorkingDevice must not change before the library call
  // returns.
  const char* printer = p.szWorkingDevice.c_str();
  const int code =
      state == kLoadWriter    ? ZR_Robots_LoadDrive(p.cWorkingDrive, p.nBinNumber, p.MoveMode, 0)
      : writer                ? ZR_Robots_UnloadDrive(p.cWorkingDrive, p.nBinNumber, p.MoveMode, 0)
      : state == kLoadPrinter ? ZR_Robots_LoadPrinter(printer, p.nBinNumber, p.MoveMode, 0)
                              : ZR_Robots_UnloadPrinter(printer, p.nBinNumber, p.MoveMode, 0);
  sinks_.log(plat::format("%s return code = %d", name, code));
  const std::string after = statusAfterMove(state, code);
  for (const auto& path : statusKeys) {
    if (auto key = RegistryKey::open(RegRoot::CurrentUser, path)) {
      key->setString("Status", after);
      key->setString("Autoloader", after);
    }
  }
  char message[256] = {};
  ZR_Robots_GetMessage(p.nWorkingRobotID, message, 256);
  lastCode_ = code;
  return code;
}

// Sends one command text to the robot and returns the library's code. The reply is left untouched
// when no robot matches.
int RobotThread::command(int state, const ActionParams& p, std::string& reply) {
  std::string text;
  switch (state) {
    case kSensors:
      text = "SENSOR-INFO";
      break;
    case kFeed:
      text = "LOADER-FEED";
      break;
    case kClipUp:
      text = "CLIP-UP";
      break;
    case kClipDown:
      text = "CLIP-DOWN";
      break;
    case kBypass:
      text = p.szBypassCommand;
      break;
    default:
      text = "ZR_GET_CMD_STATUS/" + p.szCommandTarget;
      break;
  }
  // The robot the command named, when the caller owns it.
  std::vector<std::pair<int, std::string>> robots;  // id, identity
  {
    std::lock_guard lock(shared_.tablesMutex);
    for (const auto& r : shared_.tables.robots) {
      // Ownership is tested here because feed and clip commands are handed over without an owner
      // check. A caller that does not own the robot gets ZR_NO_ROBOT.
      if (r.bUsed && r.szOwner == p.szCommandCaller && r.nRobotID == p.nWorkingRobotID) {
        // The identity is copied under the lock because the registry path is built from it after
        // the lock is released.
        robots.emplace_back(r.nRobotID, r.szIdentity);
      }
    }
  }
  // No robot of this caller: nothing is asked of the library.
  int code = ZR_NO_ROBOT;
  for (const auto& [id, identity] : robots) {
    char buffer[256] = {};
    // Only the printer query uses the print status code; the other states go out as plain
    // commands.
    code = ZR_Robots_IoControl(id, state == kPrinterInfo ? ZR_IOCTL_PRINT_STATUS : ZR_IOCTL_COMMAND,
                               text.c_str(), static_cast<int>(text.size()), buffer, 256);
    reply = plat::fieldText(buffer);
    // A sensor reply is also kept in the robot's own registry key, whatever code the library
    // returned.
    if (state == kSensors) {
      if (auto key = RegistryKey::open(RegRoot::CurrentUser, robotKeyPath(identity))) {
        key->setString("Module Status", reply);
      }
    }
  }
  lastCode_ = code;
  return code;
}

}  // namespace robots
