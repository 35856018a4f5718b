// The robot thread of the robots manager (see robot_thread.h).
#include "robots/engine/robot_thread.h"

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <set>

#include "devices/robotlib/robotlib.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "platform/registry/registry.h"
#include "robots/engine/answers.h"
#include "robots/engine/robot_tree.h"

namespace robots {
namespace {

using plat::RegistryKey;
using plat::RegRoot;

std::string format(const char* pattern, auto... args) {
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, pattern, args...);
  return buffer;
}

std::string styleText(int type) {
  static const char* const kStyles[] = {"Feeder only",         "Writer only",    "Printer only",
                                        "Writer/Printer only", "Writer-Printer", "Printer-Writer"};
  return type >= 0 && type <= 5 ? kStyles[type] : "Unknown";
}

std::uint32_t leadingNumber(const std::string& text) {
  std::uint32_t n = 0;
  for (char ch : text) {
    if (!std::isdigit(static_cast<unsigned char>(ch))) break;
    n = n * 10 + static_cast<std::uint32_t>(ch - '0');
  }
  return n;
}

std::string robotKeyPath(const std::string& identity) {
  return std::string(kRobotRegistry) + "\\" + identity;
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
          format("%d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                 local.tm_hour, local.tm_min, local.tm_sec);
      if (!taken || !taken(stamp)) {
        last = t;
        return stamp;
      }
    }
    t = std::max(t, last) + 1;
  }
  return {};
}

RobotThread::RobotThread(RobotShared& shared, Sinks sinks)
    : shared_(shared), sinks_(std::move(sinks)) {}

RobotThread::~RobotThread() { stop(); }

void RobotThread::start() {
  if (started_) return;
  started_ = true;
  thread_ = std::thread([this] { run(); });
}

void RobotThread::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    woken_ = true;
  }
  cv_.notify_all();
}

void RobotThread::wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  cv_.notify_all();
}

void RobotThread::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

bool RobotThread::runJobs() {
  for (;;) {
    std::function<void()> job;
    {
      std::lock_guard lock(mutex_);
      if (jobs_.empty()) return stopping_;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

void RobotThread::waitCycle(bool skip) {
  std::unique_lock lock(mutex_);
  if (!skip && !woken_ && !stopping_) {
    cv_.wait_for(lock, plat::scaled(1000), [this] { return woken_ || stopping_; });
  }
  woken_ = false;
}

void RobotThread::run() {
  SetRobotValueAll("Online", 0);
  startLibrary();
  while (!runJobs()) {
    if (shared_.bLibraryFailed) {
      waitCycle(false);
      continue;
    }
    cycle();
  }
  // The end of the program: park what the last connect found, close.
  if (!shared_.bLibraryFailed) {
    std::vector<int> ids;
    {
      std::lock_guard lock(shared_.tablesMutex);
      for (const auto& [id, identity] : shared_.connected) ids.push_back(id);
    }
    for (int id : ids) ZR_Robots_Park(id);
    ZR_Robots_Close();
  }
}

void RobotThread::startLibrary() {
  const std::string init = "ZR_INIT";
  ZR_Robots_IoControl(0, ZR_IOCTL_START, init.c_str(), static_cast<int>(init.size()), nullptr, 0);
  const int rc = ZR_Robots_Init(nullptr);
  ZR_Robots_AddLogFile("harnel version 2.9.9.7");
  char version[256] = {};
  ZR_Robots_GetSDKVersion(version, sizeof version);
  sinks_.log(format("Robot library version: %s", plat::fieldText(version).c_str()));
  if (rc != 0) {
    shared_.nStateCode = kStartFailed;
    std::this_thread::sleep_for(plat::scaled(500));
    shared_.bLibraryFailed = true;
    sinks_.report(kStartFailed, rc, {});
    return;
  }
  shared_.nStateCode = kConnect;
}

void RobotThread::cycle() {
  pollPrinters();
  const int state = shared_.nStateCode.load();
  if (state != kIdle) SetRobotStatus("Busy");
  bool skipWait = false;
  if (state == kIdle) {
    SetRobotReport("Ready");
  } else if (state == kConnect) {
    connect();
  } else if (state >= kLoadWriter && state <= kUnloadPrinter) {
    ActionParams p;
    {
      std::lock_guard lock(shared_.paramsMutex);
      p = shared_.params;
    }
    const int code = move(state, p);
    sinks_.report(state, code, {});
    skipWait = true;
  } else if (state >= kSensors && state <= kPrinterInfo) {
    ActionParams p;
    {
      std::lock_guard lock(shared_.paramsMutex);
      p = shared_.params;
    }
    std::string reply;
    const int code = command(state, p, reply);
    sinks_.report(state, code, reply);
    skipWait = true;
  }
  waitCycle(skipWait || shared_.nStateCode.load() == kConnect);
}

std::string RobotThread::identityOf(int id) {
  std::array<unsigned char, ZR_EEPROM_SIZE> data{};
  const auto stampOf = [](const std::array<unsigned char, ZR_EEPROM_SIZE>& d) -> std::string {
    for (int i = 0; i < 14; ++i) {
      if (!std::isdigit(d[static_cast<std::size_t>(i)])) return {};
    }
    return std::string(d.begin(), d.begin() + 14);
  };
  if (ZR_Robots_ReadEEPROM(id, data.data(), ZR_EEPROM_SIZE) == 0) {
    std::string printable;
    for (unsigned char c : data) {
      if (c == 0) break;
      printable += std::isprint(c) ? static_cast<char>(c) : '.';
    }
    sinks_.log(format("Autoloader [%d] EEProm: %s", id, printable.c_str()));
    if (std::string stamp = stampOf(data); !stamp.empty()) return stamp;
    auto tree = RegistryKey::open(RegRoot::CurrentUser, kRobotRegistry);
    const std::string stamp = makeIdentityStamp(
        std::time(nullptr), lastStamp_,
        [&](const std::string& s) { return tree && tree->openSubkey(s).has_value(); });
    std::array<unsigned char, 16> record{};
    std::copy(stamp.begin(), stamp.end(), record.begin());
    if (!stamp.empty() && ZR_Robots_WriteEEPROM(id, 0, record.data(), 16) == 0) {
      std::array<unsigned char, ZR_EEPROM_SIZE> back{};
      if (ZR_Robots_ReadEEPROM(id, back.data(), ZR_EEPROM_SIZE) == 0 && stampOf(back) == stamp) {
        return stamp;
      }
    }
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
      format("%s [%c]", plat::fieldText(model).c_str(), name[0] ? name[0] : letters[0]),
      kIdentityWidth));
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
  sinks_.log(format("Found %d autoloader online (%d ticks)", count, static_cast<int>(ticks)));

  std::vector<std::pair<int, std::string>> connected;
  std::vector<int> connectedTypes;
  for (int i = 0; i < count; ++i) {
    if (!ready[i]) {
      sinks_.log(format("Found autoloader [%d] is not ready", ids[i]));
      continue;
    }
    connected.emplace_back(ids[i], identityOf(ids[i]));
    connectedTypes.push_back(types[i]);
  }

  std::vector<std::size_t> fresh;
  {
    std::lock_guard lock(shared_.tablesMutex);
    RobotTables& t = shared_.tables;
    // Robots gone, and robots that came back under another library number
    // (their identity is the same, so their entry, owner and call name stay).
    std::vector<std::pair<int, int>> renumbered;
    for (auto& robot : t.robots) {
      if (!robot.bUsed) continue;
      auto found = std::find_if(connected.begin(), connected.end(),
                                [&](const auto& c) { return c.second == robot.szIdentity; });
      if (found == connected.end() || robot.szIdentity.empty()) {
        if (auto key = RegistryKey::open(RegRoot::CurrentUser, robotKeyPath(robot.szIdentity));
            key && !robot.szIdentity.empty()) {
          key->setDword("Online", 0);
        }
        for (auto& d : t.drives) {
          if (d.bUsed && d.nRobotID == robot.nRobotID) d = DriveInfo{};
        }
        for (auto& p : t.printers) {
          if (p.bUsed && p.nRobotID == robot.nRobotID) p = PrinterInfo{};
        }
        robot = RobotInfo{};
      } else if (found->first != robot.nRobotID) {
        renumbered.emplace_back(robot.nRobotID, found->first);
      }
    }
    // Entries are matched through their identity above, so renumbering goes
    // through the old ids once, all at the same time.
    for (auto& robot : t.robots) {
      for (const auto& [from, to] : renumbered) {
        if (robot.bUsed && robot.nRobotID == from) {
          robot.nRobotID = to;
          break;
        }
      }
    }
    for (auto& d : t.drives) {
      for (const auto& [from, to] : renumbered) {
        if (d.bUsed && d.nRobotID == from) {
          d.nRobotID = to;
          break;
        }
      }
    }
    for (auto& p : t.printers) {
      for (const auto& [from, to] : renumbered) {
        if (p.bUsed && p.nRobotID == from) {
          p.nRobotID = to;
          break;
        }
      }
    }
    for (std::size_t i = 0; i < connected.size(); ++i) {
      if (!t.robotById(connected[i].first)) fresh.push_back(i);
    }
    shared_.connected = connected;
  }
  for (std::size_t i : fresh) {
    publishRobot(connected[i].first, connectedTypes[i] & 0xFFFF, connected[i].second);
  }
  sinks_.report(kConnect, rc, {});
}

void RobotThread::publishRobot(int id, int type, const std::string& identity) {
  char first[256] = {}, second[256] = {};
  const int active = ZR_Robots_Active(id, first, second, 256);
  if (!isSuccess(active)) {
    sinks_.log(format("bRobotReadys[%d] is not ready", id));
    return;
  }
  sinks_.log(format("bRobotReadys[%d] is ready", id));
  if (identity.empty()) {
    sinks_.log(format("Autoloader [%d] has no identity and is not published", id));
    return;
  }

  RobotInfo robot;
  robot.bUsed = true;
  robot.nRobotID = id;
  robot.nType = type;
  char model[256] = {}, info[256] = {};
  ZR_Robots_GetRobotInfo(id, model, info, 256);
  robot.szModel = plat::fieldText(model);
  robot.szRobotInfo = plat::fieldText(info);
  int writerCount = 0;
  char letters[ZR_MAX_ROBOTS] = {};
  ZR_Robots_EnumDrives(id, &writerCount, letters);
  robot.nWriterCount = std::clamp(writerCount, 0, ZR_MAX_ROBOTS);
  int printerCount = 0;
  int indexes[ZR_MAX_ROBOTS] = {};
  ZR_Robots_EnumPrinters(id, &printerCount, indexes);
  robot.nPrinterCount = std::clamp(printerCount, 0, ZR_MAX_ROBOTS);
  char device[256] = {};
  ZR_Robots_IoControl(id, ZR_IOCTL_DEVICE_TEXT, nullptr, 0, device, 256);
  const std::string deviceText = plat::fieldText(device);
  for (std::size_t at = 0; at + 4 <= deviceText.size(); ++at) {
    if (deviceText.compare(at, 4, "VID_") == 0) robot.szVID = deviceText.substr(at + 4, 4);
    if (deviceText.compare(at, 4, "PID_") == 0) robot.szPID = deviceText.substr(at + 4, 4);
  }
  robot.szIdentity = identity;

  const std::string keyPath = robotKeyPath(identity);
  auto key = RegistryKey::create(RegRoot::CurrentUser, keyPath);
  std::string callName = key ? key->getString().value_or("") : "";
  if (callName.empty()) {
    callName = MakeCallNameUnique(robot.szModel);
    if (key) key->setString("", callName);
  }
  setCallName(robot, callName);
  if (key) {
    key->setString("Model", robot.szModel);
    key->setDword("PID", leadingNumber(robot.szPID));
    key->setDword("VID", leadingNumber(robot.szVID));
    key->setString("Style", styleText(type));
    key->setDword("Online", 1);
    key->setDword("Writers", static_cast<std::uint32_t>(robot.nWriterCount));
    key->setDword("Printers", static_cast<std::uint32_t>(robot.nPrinterCount));
    key->setString("Action result", "");
    for (int which : {1, 2}) {
      ZR_BinRecord bins{};
      ZR_Robots_EnumBins(id, which, &bins);
      const int n = std::clamp(static_cast<int>(bins.nCount), 0, 10);
      const char* prefix = which == 1 ? "InputBin" : "OutputBin";
      key->setDword(which == 1 ? "Input" : "Output", static_cast<std::uint32_t>(std::max(n, 1)));
      if (n < 1) {
        if (auto bin = key->createSubkey(std::string(prefix) + "1")) {
          bin->setString("", which == 1 ? "Default input" : "Default output");
        }
      }
      for (int b = 0; b < n; ++b) {
        if (auto bin = key->createSubkey(prefix + std::to_string(b + 1))) {
          bin->setString("", plat::fieldText(bins.szNames[b]));
        }
      }
    }
  }

  std::lock_guard lock(shared_.tablesMutex);
  RobotTables& t = shared_.tables;
  auto slot = std::find_if(t.robots.begin(), t.robots.end(), [](auto& r) { return !r.bUsed; });
  if (slot == t.robots.end()) return;
  for (int w = 0; w < robot.nWriterCount; ++w) {
    char name[256] = {};
    ZR_Robots_GetDriveName(letters[w], name, 256);
    const std::string sub = "Writer" + std::to_string(w + 1);
    if (key) {
      if (auto writer = key->createSubkey(sub)) {
        writer->setString("", plat::fieldText(name));
        writer->setDword("BluRay", IsBluRayDrive(letters[w]) ? 1 : 0);
        writer->setString("Status", "Empty");
      }
    }
    auto d = std::find_if(t.drives.begin(), t.drives.end(), [](auto& e) { return !e.bUsed; });
    if (d == t.drives.end()) continue;
    *d = DriveInfo{true, id, letters[w], plat::fieldText(name), keyPath + "\\" + sub};
  }
  for (int p = 0; p < robot.nPrinterCount; ++p) {
    char name[256] = {};
    ZR_Robots_GetPrinterName(indexes[p], name, 256);
    const std::string sub = "Printer" + std::to_string(p + 1);
    if (key) {
      if (auto printer = key->createSubkey(sub)) {
        printer->setString("", plat::fieldText(name));
        printer->setString("Status", "Empty");
      }
    }
    auto e = std::find_if(t.printers.begin(), t.printers.end(), [](auto& x) { return !x.bUsed; });
    if (e == t.printers.end()) continue;
    *e = PrinterInfo{true, id, indexes[p], plat::fieldText(name), keyPath + "\\" + sub, 0};
  }
  *slot = std::move(robot);
}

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
    if (process != 1 && process != 2) continue;
    const std::string query = "ZR_GET_CMD_STATUS/" + printer.szDeviceName;
    char reply[256] = {};
    ZR_Robots_IoControl(printer.nRobotID, ZR_IOCTL_PRINT_STATUS, query.c_str(),
                        static_cast<int>(query.size()), reply, 256);
    const std::string answer = plat::fieldText(reply);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string line = format("%d-%02d-%02d %02d:%02d:%02d ZR_PRN_INFO return %s",
                                    local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                    local.tm_hour, local.tm_min, local.tm_sec, answer.c_str());
    int polls = printer.nPollCount;
    if (process == 1) {
      if (answer == "ZR_CMD_PROCESSING") {
        sinks_.status(1, line);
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
    if (entry.bUsed && entry.szRegistryPath == printer.szRegistryPath) entry.nPollCount = polls;
  }
}

int RobotThread::move(int state, ActionParams p) {
  std::vector<std::string> statusKeys;
  {
    std::lock_guard lock(shared_.tablesMutex);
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
    if (auto key = RegistryKey::open(RegRoot::CurrentUser, path)) key->setString("Status", before);
  }
  int code = 0;
  const char* name = "";
  switch (state) {
    case kLoadWriter:
      name = "ZR_Robots_LoadDrive";
      sinks_.log(format("ZR_Robots_LoadDrive(%c, %d, %d, %d);", p.cWorkingDrive, p.nBinNumber,
                        p.MoveMode, 0));
      code = ZR_Robots_LoadDrive(p.cWorkingDrive, p.nBinNumber, p.MoveMode, 0);
      break;
    case kUnloadWriter:
    case kRejectWriter:
      name = "ZR_Robots_UnloadDrive";
      sinks_.log(format("ZR_Robots_UnloadDrive(%c, %d, %d, %d);", p.cWorkingDrive, p.nBinNumber,
                        p.MoveMode, 0));
      code = ZR_Robots_UnloadDrive(p.cWorkingDrive, p.nBinNumber, p.MoveMode, 0);
      break;
    case kLoadPrinter:
      name = "ZR_Robots_LoadPrinter";
      sinks_.log(format("ZR_Robots_LoadPrinter(%s, %d, %d, %d);", p.szWorkingDevice.c_str(),
                        p.nBinNumber, p.MoveMode, 0));
      code = ZR_Robots_LoadPrinter(p.szWorkingDevice.c_str(), p.nBinNumber, p.MoveMode, 0);
      break;
    default:
      name = "ZR_Robots_UnloadPrinter";
      sinks_.log(format("ZR_Robots_UnloadPrinter(%s, %d, %d, %d);", p.szWorkingDevice.c_str(),
                        p.nBinNumber, p.MoveMode, 0));
      code = ZR_Robots_UnloadPrinter(p.szWorkingDevice.c_str(), p.nBinNumber, p.MoveMode, 0);
      break;
  }
  sinks_.log(format("%s return code = %d", name, code));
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
  std::vector<std::pair<int, std::string>> robots;  // id, identity
  {
    std::lock_guard lock(shared_.tablesMutex);
    for (const auto& r : shared_.tables.robots) {
      if (!r.bUsed || r.szOwner != p.szCommandCaller) continue;
      if (state != kPrinterInfo && r.nRobotID != p.nWorkingRobotID) continue;
      robots.emplace_back(r.nRobotID, r.szIdentity);
      if (state == kPrinterInfo) break;
    }
  }
  // No robot of this caller: nothing is asked of the library.
  int code = ZR_NO_ROBOT;
  for (const auto& [id, identity] : robots) {
    char buffer[256] = {};
    code = ZR_Robots_IoControl(id, state == kPrinterInfo ? ZR_IOCTL_PRINT_STATUS : ZR_IOCTL_COMMAND,
                               text.c_str(), static_cast<int>(text.size()), buffer, 256);
    reply = plat::fieldText(buffer);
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
