// The robot thread's connect: which robots answer, the lasting identity of
// each (a stamp in its EEPROM), the robot tables, and the robot tree in the
// registry (see robot_thread.h).
#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>

#include "devices/robotlib/robotlib.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "robots/engine/answers.h"
#include "robots/engine/robot_thread.h"
#include "robots/engine/robot_tree.h"
#include "suite/registry_keys.h"

namespace robots {
namespace {

using plat::RegistryKey;
using plat::RegRoot;
using Connected = std::vector<std::pair<int, std::string>>;

std::string styleText(int type) {
  static const char* const kStyles[] = {"Feeder only",         "Writer only",    "Printer only",
                                        "Writer/Printer only", "Writer-Printer", "Printer-Writer"};
  return type >= 0 && type <= 5 ? kStyles[type] : "Unknown";
}

// The number of a 4-character vendor or product id (0 when it starts with
// no digit).
std::uint32_t idNumber(const std::string& text) {
  return plat::leadingNumber<std::uint32_t>(text).value_or(0);
}

using Eeprom = std::array<unsigned char, ZR_EEPROM_SIZE>;

// The 14-digit stamp at the start of the EEPROM, or "".
std::string stampOf(const Eeprom& data) {
  for (std::size_t i = 0; i < 14; ++i) {
    if (!std::isdigit(data[i])) return {};
  }
  return std::string(data.begin(), data.begin() + 14);
}

std::string printable(const Eeprom& data) {
  std::string text;
  for (unsigned char c : data) {
    if (c == 0) break;
    text += std::isprint(c) ? static_cast<char>(c) : '.';
  }
  return text;
}

// Frees the writer and printer entries of a robot.
void forgetDevicesOf(RobotTables& t, int robotId) {
  for (DriveInfo& d : t.drives) {
    if (d.bUsed && d.nRobotID == robotId) d = DriveInfo{};
  }
  for (PrinterInfo& p : t.printers) {
    if (p.bUsed && p.nRobotID == robotId) p = PrinterInfo{};
  }
}

// Frees the entries of robots that did not answer this connect (their
// subkeys go offline) and gives robots that came back under another library
// number their new number (their identity is the same, so their entry, owner
// and call name stay).
void forgetGoneRobots(RobotTables& t, const Connected& connected) {
  std::vector<std::pair<int, int>> renumbered;
  for (RobotInfo& robot : t.robots) {
    if (!robot.bUsed) continue;
    const auto found = std::find_if(connected.begin(), connected.end(),
                                    [&](const auto& c) { return c.second == robot.szIdentity; });
    if (found != connected.end() && !robot.szIdentity.empty()) {
      if (found->first != robot.nRobotID) renumbered.emplace_back(robot.nRobotID, found->first);
      continue;
    }
    if (!robot.szIdentity.empty()) {
      if (auto key = RegistryKey::open(RegRoot::CurrentUser, robotKeyPath(robot.szIdentity))) {
        key->setDword("Online", 0);
      }
    }
    forgetDevicesOf(t, robot.nRobotID);
    robot = RobotInfo{};
  }
  // All at once through the old numbers, so that two robots that swapped
  // numbers keep apart.
  const auto renumber = [&](bool used, int& id) {
    for (const auto& [from, to] : renumbered) {
      if (used && id == from) {
        id = to;
        return;
      }
    }
  };
  for (RobotInfo& r : t.robots) renumber(r.bUsed, r.nRobotID);
  for (DriveInfo& d : t.drives) renumber(d.bUsed, d.nRobotID);
  for (PrinterInfo& p : t.printers) renumber(p.bUsed, p.nRobotID);
}

// What the library tells of a robot: model, writers, printers, vendor and
// product ids.
struct RobotFacts {
  RobotInfo robot;
  char letters[ZR_MAX_ROBOTS] = {};
  int indexes[ZR_MAX_ROBOTS] = {};
};

void askRobot(int id, RobotFacts& facts) {
  RobotInfo& robot = facts.robot;
  char model[256] = {}, info[256] = {};
  ZR_Robots_GetRobotInfo(id, model, info, 256);
  robot.szModel = plat::fieldText(model);
  robot.szRobotInfo = plat::fieldText(info);
  int writerCount = 0;
  ZR_Robots_EnumDrives(id, &writerCount, facts.letters);
  robot.nWriterCount = std::clamp(writerCount, 0, ZR_MAX_ROBOTS);
  int printerCount = 0;
  ZR_Robots_EnumPrinters(id, &printerCount, facts.indexes);
  robot.nPrinterCount = std::clamp(printerCount, 0, ZR_MAX_ROBOTS);
  char device[256] = {};
  ZR_Robots_IoControl(id, ZR_IOCTL_DEVICE_TEXT, nullptr, 0, device, 256);
  const std::string deviceText = plat::fieldText(device);
  for (std::size_t at = 0; at + 4 <= deviceText.size(); ++at) {
    if (deviceText.compare(at, 4, "VID_") == 0) robot.szVID = deviceText.substr(at + 4, 4);
    if (deviceText.compare(at, 4, "PID_") == 0) robot.szPID = deviceText.substr(at + 4, 4);
  }
}

void writeRobotValues(RegistryKey& key, const RobotInfo& robot) {
  key.setString("Model", robot.szModel);
  key.setDword("PID", idNumber(robot.szPID));
  key.setDword("VID", idNumber(robot.szVID));
  key.setString("Style", styleText(robot.nType));
  key.setDword("Online", 1);
  key.setDword("Writers", static_cast<std::uint32_t>(robot.nWriterCount));
  key.setDword("Printers", static_cast<std::uint32_t>(robot.nPrinterCount));
  key.setString("Action result", "");
}

// "Input"/"Output" and one "InputBin%d"/"OutputBin%d" subkey per bin; a robot
// that reports no bin has one default bin.
void writeBins(RegistryKey& key, int id) {
  for (int which : {1, 2}) {
    ZR_BinRecord bins{};
    ZR_Robots_EnumBins(id, which, &bins);
    const int n = std::clamp(static_cast<int>(bins.nCount), 0, 10);
    const std::string prefix = which == 1 ? "InputBin" : "OutputBin";
    key.setDword(which == 1 ? "Input" : "Output", static_cast<std::uint32_t>(std::max(n, 1)));
    if (n < 1) {
      if (auto bin = key.createSubkey(prefix + "1")) {
        bin->setString("", which == 1 ? "Default input" : "Default output");
      }
    }
    for (int b = 0; b < n; ++b) {
      if (auto bin = key.createSubkey(prefix + std::to_string(b + 1))) {
        bin->setString("", plat::fieldText(bins.szNames[b]));
      }
    }
  }
}

}  // namespace

std::string makeIdentityStamp(std::time_t when, std::time_t& last,
                              const std::function<bool(const std::string&)>& taken) {
  std::time_t t = when;
  for (int guard = 0; guard < 100000; ++guard) {
    if (t > last) {
      std::tm local{};
      localtime_r(&t, &local);
      const std::string stamp =
          plat::format("%d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                       local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
      if (!taken || !taken(stamp)) {
        last = t;
        return stamp;
      }
    }
    t = std::max(t, last) + 1;
  }
  return {};
}

std::string RobotThread::identityOf(int id) {
  Eeprom data{};
  if (ZR_Robots_ReadEEPROM(id, data.data(), ZR_EEPROM_SIZE) == 0) {
    sinks_.log(plat::format("Autoloader [%d] EEProm: %s", id, printable(data).c_str()));
    if (std::string stamp = stampOf(data); !stamp.empty()) return stamp;
    if (std::string stamp = writeIdentity(id); !stamp.empty()) return stamp;
  }
  // No usable memory: the model and the first drive's letter name the robot.
  char model[256] = {}, info[256] = {};
  ZR_Robots_GetRobotInfo(id, model, info, 256);
  int count = 0;
  char letters[ZR_MAX_ROBOTS] = {};
  ZR_Robots_EnumDrives(id, &count, letters);
  if (count < 1) return {};
  char name[256] = {};
  ZR_Robots_GetDriveName(letters[0], name, 256);
  return std::string(plat::cutUtf8(
      plat::format("%s [%c]", plat::fieldText(model).c_str(), name[0] ? name[0] : letters[0]),
      kIdentityWidth));
}

std::string RobotThread::writeIdentity(int id) {
  auto tree = RegistryKey::open(RegRoot::CurrentUser, suite::kRobotTreeKey);
  const std::string stamp = makeIdentityStamp(
      std::time(nullptr), lastStamp_,
      [&](const std::string& s) { return tree && tree->openSubkey(s).has_value(); });
  std::array<unsigned char, 16> record{};
  std::copy(stamp.begin(), stamp.end(), record.begin());
  if (stamp.empty() || ZR_Robots_WriteEEPROM(id, 0, record.data(), 16) != 0) return {};
  Eeprom back{};
  if (ZR_Robots_ReadEEPROM(id, back.data(), ZR_EEPROM_SIZE) != 0 || stampOf(back) != stamp) {
    return {};
  }
  return stamp;
}

void RobotThread::connect() {
  shared_.bReconnectPending = false;
  int count = 0;
  int ids[ZR_MAX_ROBOTS] = {};
  int types[ZR_MAX_ROBOTS] = {};
  unsigned char ready[ZR_MAX_ROBOTS] = {};
  const auto started = std::chrono::steady_clock::now();
  const int rc = ZR_Robots_Connect(&count, ids, types, ready);
  if (!isSuccess(rc)) {
    sinks_.report(kConnect, rc, {});
    sinks_.log("Connect failed!!!!!!!!!");
    return;
  }
  count = std::clamp(count, 0, ZR_MAX_ROBOTS);
  const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - started)
                         .count();
  sinks_.log(plat::format("Found %d autoloader online (%d ticks)", count, static_cast<int>(ticks)));

  Connected connected;
  std::vector<int> connectedTypes;
  for (int i = 0; i < count; ++i) {
    if (!ready[i]) {
      sinks_.log(plat::format("Found autoloader [%d] is not ready", ids[i]));
      continue;
    }
    connected.emplace_back(ids[i], identityOf(ids[i]));
    connectedTypes.push_back(types[i]);
  }

  std::vector<bool> kept(connected.size(), false);
  {
    std::lock_guard lock(shared_.tablesMutex);
    forgetGoneRobots(shared_.tables, connected);
    for (std::size_t i = 0; i < connected.size(); ++i) {
      kept[i] = shared_.tables.robotById(connected[i].first) != nullptr;
    }
    shared_.connected = connected;
  }
  // Robots kept from the last connect are read again too: their writers may
  // have other letters now (a robot unplugged and plugged in again).
  for (std::size_t i = 0; i < connected.size(); ++i) {
    publishRobot(connected[i].first, connectedTypes[i] & 0xFFFF, connected[i].second, kept[i]);
  }
  sinks_.report(kConnect, rc, {});
}

void RobotThread::publishRobot(int id, int type, const std::string& identity, bool kept) {
  if (!kept) {
    char first[256] = {}, second[256] = {};
    if (!isSuccess(ZR_Robots_Active(id, first, second, 256))) {
      sinks_.log(plat::format("bRobotReadys[%d] is not ready", id));
      return;
    }
    sinks_.log(plat::format("bRobotReadys[%d] is ready", id));
  }
  if (identity.empty()) {
    sinks_.log(plat::format("Autoloader [%d] has no identity and is not published", id));
    return;
  }

  RobotFacts facts;
  RobotInfo& robot = facts.robot;
  robot.bUsed = true;
  robot.nRobotID = id;
  robot.nType = type;
  robot.szIdentity = identity;
  askRobot(id, facts);

  const std::string keyPath = robotKeyPath(identity);
  auto key = RegistryKey::create(RegRoot::CurrentUser, keyPath);
  std::string callName = key ? key->getString().value_or("") : "";
  if (callName.empty()) {
    callName = MakeCallNameUnique(robot.szModel);
    if (key) key->setString("", callName);
  }
  setCallName(robot, callName);
  if (key) {
    writeRobotValues(*key, robot);
    writeBins(*key, id);
  }

  std::lock_guard lock(shared_.tablesMutex);
  RobotTables& t = shared_.tables;
  RobotInfo* slot = t.robotById(id);
  if (slot) {
    // A kept robot keeps its owner and the call name it has now; its writers
    // and printers are the ones just read.
    robot.szOwner = slot->szOwner;
    robot.szCallName = slot->szCallName;
    forgetDevicesOf(t, id);
  } else {
    const auto free =
        std::find_if(t.robots.begin(), t.robots.end(), [](auto& r) { return !r.bUsed; });
    if (free == t.robots.end()) return;
    slot = &*free;
  }
  addWriters(key ? &*key : nullptr, keyPath, facts.robot, facts.letters);
  addPrinters(key ? &*key : nullptr, keyPath, facts.robot, facts.indexes);
  *slot = std::move(robot);
}

// Each writer's "Writer%d" subkey and its entry in the tables (the tables'
// lock is held).
void RobotThread::addWriters(RegistryKey* key, const std::string& keyPath, const RobotInfo& robot,
                             const char* letters) {
  RobotTables& t = shared_.tables;
  for (int w = 0; w < robot.nWriterCount; ++w) {
    char name[256] = {};
    ZR_Robots_GetDriveName(letters[w], name, 256);
    const std::string sub = "Writer" + std::to_string(w + 1);
    if (auto writer = key ? key->createSubkey(sub) : std::nullopt) {
      writer->setString("", plat::fieldText(name));
      writer->setDword("BluRay", IsBluRayDrive(letters[w]) ? 1 : 0);
      writer->setString("Status", "Empty");
    }
    auto d = std::find_if(t.drives.begin(), t.drives.end(), [](auto& e) { return !e.bUsed; });
    if (d == t.drives.end()) continue;
    *d = DriveInfo{true, robot.nRobotID, letters[w], plat::fieldText(name), keyPath + "\\" + sub};
  }
}

// Each printer's "Printer%d" subkey and its entry in the tables (the tables'
// lock is held).
void RobotThread::addPrinters(RegistryKey* key, const std::string& keyPath, const RobotInfo& robot,
                              const int* indexes) {
  RobotTables& t = shared_.tables;
  for (int p = 0; p < robot.nPrinterCount; ++p) {
    char name[256] = {};
    ZR_Robots_GetPrinterName(indexes[p], name, 256);
    const std::string sub = "Printer" + std::to_string(p + 1);
    if (auto printer = key ? key->createSubkey(sub) : std::nullopt) {
      printer->setString("", plat::fieldText(name));
      printer->setString("Status", "Empty");
    }
    auto e = std::find_if(t.printers.begin(), t.printers.end(), [](auto& x) { return !x.bUsed; });
    if (e == t.printers.end()) continue;
    *e = PrinterInfo{true, robot.nRobotID, indexes[p], plat::fieldText(name), keyPath + "\\" + sub,
                     0};
  }
}

}  // namespace robots
