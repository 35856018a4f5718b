// The robot library on the simulated world (see robotlib.h).
//
// Results that a call gets from the world's faults: "Result.<call>" (or
// "Result.<call>.<qualifier>": a drive letter, a printer name or a library
// number) makes the next such call return that code without moving anything.
// A robot is left out of a connect while "Unplugged.<lib>" is set and is
// reported not ready while "NotReady.<lib>" is set. "PrintStatus.<printer>"
// sets the reply of the print-state query (ZR_CMD_READY otherwise).
#include "devices/robotlib/robotlib.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "devices/robotlib/service_status.h"
#include "devices/sim/world.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"

namespace {

// Answers the robot calls by acting on a simulated world of discs. Init opens that world into one
// process-wide state, Connect swaps in a freshly opened one, and Close drops it. Calls on a robot,
// writer or printer pass through onWorld, which locks the state and checks the start, often by way
// of a helper that finds the target first. Loads and unloads reduce their arguments to a source
// and a target place and end in moveDisc, which waits, moves the disc and records the status. The
// service queries of IoControl take neither lock nor state and read that status from disk.
constexpr const char* kVersion = "Velmora robot library 2.0.0.1 (simulated robots)";

// The mutex guards the other fields. Init sets started and world together and Close clears both,
// while Connect replaces only the world.
struct LibraryState {
  std::mutex mutex;
  bool started = false;
  std::optional<sim::World> world;
  std::string logName;
  std::string lastMessage;
};

LibraryState& state() {
  static LibraryState s;
  return s;
}

// A null buffer or a size of zero or less is skipped silently, so a caller may leave out a text.
// The test must come before the cast, which would turn a negative size into a huge one.
void copyOut(char* buffer, int size, std::string_view text) {
  if (buffer && size > 0) plat::copyToField(buffer, static_cast<std::size_t>(size), text);
}

// Missing text gives no number, so a fault that is not set passes through as "no code".
std::optional<int> number(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return plat::parseNumber<int>(*text);
}

// The injected result of a call, taken once.
std::optional<int> injected(const sim::World& world, std::string_view call,
                            std::string_view qualifier = {}) {
  const std::string name = std::string(sim::faults::kNextResult) + std::string(call);
  // Without a qualifier only the plain name is looked up. With one, a fault set under the plain
  // name still applies: "Result.ZR_Robots_LoadDrive" set to 420 answers a load of drive E.
  if (qualifier.empty()) return number(world.takeFault(name));
  return number(world.takeFault(name, qualifier));
}

// Unlike injected, this reads the fault without taking it, so the condition holds until the world
// clears it. A missing value, an empty one and "0" all mean off; "1" means on.
bool standing(const sim::World& world, std::string_view prefix, int library) {
  const auto value = world.fault(std::string(prefix) + std::to_string(library));
  return value && *value != "0" && !value->empty();
}

// The world as the last Init or Connect saw it; reopened at each connect so a
// changed world.ini (robots renumbered, added or removed) is seen then.
const sim::World* world() {
  auto& s = state();
  // Takes no lock itself: the caller must hold the state's mutex, and may use the pointer only
  // while holding it, because Connect and Close replace or destroy the world.
  return s.started && s.world ? &*s.world : nullptr;
}

// The first printer with exactly this name wins, in robot order. *index is written only on a
// match, so read it only after a non-null return.
const sim::RobotConfig* robotOfPrinter(const sim::World& w, std::string_view name, int* index) {
  for (const auto& robot : w.robots()) {
    for (const auto& printer : robot.printers) {
      if (printer.name == name) {
        *index = printer.index;
        return &robot;
      }
    }
  }
  return nullptr;
}

// The caller supplies the codes for an empty source and an occupied target because they differ by
// call: a drive load reports an empty source as 430, a printer load as 423. Results without a case
// of their own become ZR_MOVE_FAILED.
int resultOf(sim::MoveResult result, int whenEmpty, int whenOccupied) {
  switch (result) {
    case sim::MoveResult::Ok:
      return ZR_OK;
    case sim::MoveResult::NoDisc:
      return whenEmpty;
    case sim::MoveResult::Occupied:
      return whenOccupied;
    case sim::MoveResult::BinFull:
      return ZR_BIN_FULL;
    case sim::MoveResult::NoSuchPlace:
      return ZR_NO_ROBOT;
    default:
      return ZR_MOVE_FAILED;
  }
}

// One arm move: the robot takes its time, then the disc changes place. The
// service window sees the command as processing until it is done.
int moveDisc(const sim::World& w, const sim::RobotConfig& robot, const sim::Place& from,
             const sim::Place& to, std::string_view command, int whenEmpty, int whenOccupied) {
  // These three checks come before the status write and the wait, so a refused move returns at
  // once and leaves the last status in place. Existence is tested first, so that a missing place
  // is not reported as an empty one.
  if (!w.placeExists(from) || !w.placeExists(to)) return ZR_NO_ROBOT;
  if (!w.topDisc(from)) return whenEmpty;
  // Bins and other stacks take several discs, so only single-disc targets are tested here; a full
  // bin shows up as BinFull from the move itself.
  if (!to.holdsStack() && w.topDisc(to)) return whenOccupied;
  robotlib::writeServiceStatus(w.folder(), robot.model, command, "ZR_CMD_PROCESSING");
  // The library's lock is held during this wait, so other calls that need it queue until the move
  // ends. Service queries take no lock and can still report the processing state.
  std::this_thread::sleep_for(plat::scaled(robot.durations.moveMs));
  // A writer that receives a disc has its tray closed just before the move; the tray of a source
  // writer is not touched here.
  if (to.kind == sim::Place::Kind::Writer) w.setTrayOpen(to.letter, false);
  // The world can change during the wait, so the result of the move decides, not the earlier
  // checks. It may still be NoDisc or Occupied.
  const auto result = w.move(from, to);
  robotlib::writeServiceStatus(w.folder(), robot.model, command,
                               result == sim::MoveResult::Ok ? "ZR_CMD_READY" : "ZR_CMD_ERROR");
  return resultOf(result, whenEmpty, whenOccupied);
}

// Goes from letter to writer, then from the writer's robot number to the robot. Null at either
// step ends as ZR_NO_ROBOT in onWriter.
const sim::RobotConfig* robotOfWriter(const sim::World& w, char letter) {
  const sim::WriterConfig* writer = w.writer(letter);
  return writer ? w.robot(writer->robot) : nullptr;
}

// Bins count from 1, and zero or a negative number stands for the first. A number that is too high
// is passed on and refused by moveDisc, as the place does not exist.
sim::Place inputBin(const sim::RobotConfig& robot, int bin) {
  return sim::Place::inputBin(robot.library, bin > 0 ? bin : 1);
}
sim::Place outputBin(const sim::RobotConfig& robot, int bin) {
  return sim::Place::outputBin(robot.library, bin > 0 ? bin : 1);
}

// The robot's first printer that holds a disc (a Printer-Writer loads its
// writers from there).
std::optional<sim::Place> printerWithDisc(const sim::World& w, const sim::RobotConfig& robot) {
  for (const auto& printer : robot.printers) {
    const auto place = sim::Place::printer(robot.library, printer.index);
    if (w.topDisc(place)) return place;
  }
  // With all printers empty, the first one is still returned, so that moveDisc reports an empty
  // source. Only a robot without printers gives nothing, which LoadDrive answers with
  // ZR_BAD_ARGUMENT.
  if (!robot.printers.empty()) return sim::Place::printer(robot.library, 1);
  return std::nullopt;
}

// Runs a call on the world under the library's lock; not started before an
// Init.
template <typename Call>
int onWorld(Call&& call) {
  auto& s = state();
  // The lock covers the whole call and is not recursive: code run through here must not call
  // another function of the library that locks, or it would deadlock.
  std::lock_guard lock(s.mutex);
  const sim::World* w = world();
  return w ? call(*w) : ZR_NOT_STARTED;
}

// Runs a call on one robot of the world; no robot by that number, none.
template <typename Call>
int onRobot(int robot, Call&& call) {
  return onWorld([&](const sim::World& w) {
    const sim::RobotConfig* r = w.robot(robot);
    return r ? call(w, *r) : ZR_NO_ROBOT;
  });
}

// Lists what a robot has (its writers, its printers), at most ZR_MAX_ROBOTS
// of them, each as `value` gives it.
template <typename Item, typename Value, typename Out>
int enumerate(int robot, const std::vector<Item> sim::RobotConfig::*items, int* count, Out* out,
              Value&& value) {
  // Both pointers are checked before the count is zeroed, so every failure after this line leaves
  // a count of 0.
  if (!count || !out) return ZR_BAD_ARGUMENT;
  *count = 0;
  return onRobot(robot, [&](const sim::World&, const sim::RobotConfig& r) {
    for (const Item& item : r.*items) {
      // Items beyond the 26th are dropped and the call still succeeds.
      if (*count >= ZR_MAX_ROBOTS) break;
      out[(*count)++] = value(item);
    }
    return ZR_OK;
  });
}

// A move of the disc in a writer or into it: the call's injected result
// (by the drive letter) first, then the writer's robot.
template <typename Move>
int onWriter(std::string_view call, char letter, Move&& move) {
  return onWorld([&](const sim::World& w) {
    // Letters are upper-cased before the fault and the writer are looked up, so 'e' and 'E' reach
    // the same drive.
    const char upper = plat::upperAscii(letter);
    // The injected code comes before the lookup, so it is returned even for a letter that has no
    // writer.
    if (const auto code = injected(w, call, std::string(1, upper))) return *code;
    const sim::RobotConfig* robot = robotOfWriter(w, upper);
    return robot ? move(w, *robot, sim::Place::writer(upper)) : ZR_NO_ROBOT;
  });
}

// The same for a printer, named as the robot windows show it.
template <typename Move>
int onPrinter(std::string_view call, const char* printer, Move&& move) {
  return onWorld([&](const sim::World& w) {
    // A null name becomes an empty one. The fault is then looked up by the call's name alone, and
    // the printer search runs on the empty name.
    const std::string name = printer ? std::string(plat::cutUtf8(printer, 255)) : std::string();
    if (const auto code = injected(w, call, name)) return *code;
    int index = 0;
    const sim::RobotConfig* robot = robotOfPrinter(w, name, &index);
    return robot ? move(w, *robot, sim::Place::printer(robot->library, index)) : ZR_NO_ROBOT;
  });
}

// Takes the disc out of a writer or printer: to the reject place (mode 4),
// else to an output bin. `device` names it in the service status ("DRIVE").
int unloadFrom(const sim::World& w, const sim::RobotConfig& robot, const sim::Place& from, int bin,
               int mode, const std::string& device) {
  // Only mode 4 rejects, and it ignores the bin. Every other mode value goes to the output bin.
  const bool reject = mode == 4;
  const sim::Place to = reject ? sim::Place::reject(robot.library) : outputBin(robot, bin);
  return moveDisc(w, robot, from, to, (reject ? "REJECT-" : "UNLOAD-") + device, ZR_NO_DISC,
                  ZR_PLACE_FULL);
}

}  // namespace

int ZR_Robots_Init(void* /*window*/) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  std::string error;
  auto w = sim::World::open(&error);
  if (!w) return ZR_INIT_FAILED;
  // This fault is read, not taken, so each Init fails until it is cleared. The state is still
  // untouched here: with "400" set, a first Init returns 400 and later calls answer
  // ZR_NOT_STARTED.
  if (const auto code = number(w->fault(sim::faults::kRobotLibraryStart)); code && *code != 0) {
    return *code;
  }
  s.world = std::move(w);
  s.started = true;
  return ZR_OK;
}

// Works before Init. A null text clears the stored name.
int ZR_Robots_AddLogFile(const char* text) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.logName = text ? std::string(plat::cutUtf8(text, 255)) : std::string();
  return ZR_OK;
}

int ZR_Robots_GetSDKVersion(char* version, int size) {
  copyOut(version, size, kVersion);
  return ZR_OK;
}

int ZR_Robots_Connect(int* count, int ids[ZR_MAX_ROBOTS], int types[ZR_MAX_ROBOTS],
                      unsigned char ready[ZR_MAX_ROBOTS]) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (!count || !ids || !types || !ready) return ZR_BAD_ARGUMENT;
  *count = 0;
  if (!s.started) return ZR_NOT_STARTED;
  // The new world is opened before the old one is given up. If that fails, the library stays
  // started on the old world and the caller gets a count of 0.
  auto fresh = sim::World::open();
  if (!fresh) return ZR_MOVE_FAILED;
  s.world = std::move(fresh);
  const sim::World& w = *s.world;
  if (const auto code = injected(w, "ZR_Robots_Connect")) return *code;
  for (const auto& robot : w.robots()) {
    if (*count >= ZR_MAX_ROBOTS) break;
    // An unplugged robot uses no slot, so the arrays stay packed: of robots 1, 2 and 3 with 2
    // unplugged, ids holds 1 and 3 and the count is 2.
    if (standing(w, sim::faults::kUnplugged, robot.library)) continue;
    ids[*count] = robot.library;
    types[*count] = robot.type;
    // A robot that is not ready is still listed, with a ready flag of 0.
    ready[*count] = standing(w, sim::faults::kNotReady, robot.library) ? 0 : 1;
    ++*count;
  }
  return ZR_OK;
}

int ZR_Robots_ReadEEPROM(int robot, unsigned char* data, int size) {
  return onWorld([&](const sim::World& w) {
    if (!data || size <= 0) return ZR_BAD_ARGUMENT;
    if (!w.robot(robot)) return ZR_NO_ROBOT;
    if (standing(w, sim::faults::kEepromReadFails, robot)) return ZR_EEPROM_FAILED;
    const auto bytes = w.readEeprom(robot);
    if (!bytes) return ZR_EEPROM_FAILED;
    // The buffer is cleared only after a successful read, so a failure leaves the caller's data
    // alone. Space beyond the stored bytes stays zero; a smaller buffer gets just the first bytes.
    std::memset(data, 0, static_cast<std::size_t>(size));
    std::copy_n(bytes->begin(),
                std::min<std::size_t>(bytes->size(), static_cast<std::size_t>(size)), data);
    return ZR_OK;
  });
}

int ZR_Robots_WriteEEPROM(int robot, int offset, const unsigned char* data, int length) {
  return onWorld([&](const sim::World& w) {
    // The write must end within the 128 bytes: offset 112 with length 16 fits exactly, offset 120
    // reaches 136 and is refused. A length of 0 is accepted.
    if (!data || length < 0 || offset < 0 || offset + length > ZR_EEPROM_SIZE) {
      return ZR_BAD_ARGUMENT;
    }
    if (!w.robot(robot)) return ZR_NO_ROBOT;
    if (standing(w, sim::faults::kEepromWriteFails, robot)) return ZR_EEPROM_FAILED;
    const std::vector<std::uint8_t> bytes(data, data + length);
    return w.writeEeprom(robot, static_cast<std::size_t>(offset), bytes) ? ZR_OK : ZR_EEPROM_FAILED;
  });
}

int ZR_Robots_Active(int robot, char* first, char* second, int size) {
  return onWorld([&](const sim::World& w) {
    // The injected code wins over both the unknown robot and the not-ready check below.
    if (const auto code = injected(w, "ZR_Robots_Active", std::to_string(robot))) return *code;
    if (!w.robot(robot)) return ZR_NO_ROBOT;
    if (standing(w, sim::faults::kNotReady, robot)) return ZR_ROBOT_NOT_READY;
    copyOut(first, size, "ZR_ROBOTS_OK");
    copyOut(second, size, "");
    return ZR_OK;
  });
}

// Both buffers share the one size, so each must have that much room; either may be null.
int ZR_Robots_GetRobotInfo(int robot, char* model, char* info, int size) {
  return onRobot(robot, [&](const sim::World&, const sim::RobotConfig& r) {
    copyOut(model, size, r.model);
    copyOut(info, size, r.info);
    return ZR_OK;
  });
}

// The letters are bare characters with no terminating zero; read only the first *count of them.
int ZR_Robots_EnumDrives(int robot, int* count, char letters[ZR_MAX_ROBOTS]) {
  return enumerate(robot, &sim::RobotConfig::writers, count, letters,
                   [](const sim::WriterConfig& writer) { return writer.letter; });
}

int ZR_Robots_GetDriveName(char letter, char* name, int size) {
  return onWorld([&](const sim::World& w) {
    const sim::WriterConfig* writer = w.writer(letter);
    if (!writer) return ZR_NO_ROBOT;
    copyOut(name, size, writer->driveName());
    return ZR_OK;
  });
}

int ZR_Robots_EnumPrinters(int robot, int* count, int indexes[ZR_MAX_ROBOTS]) {
  // A printer index names the printer across robots: library * 100 + index.
  return enumerate(robot, &sim::RobotConfig::printers, count, indexes,
                   [robot](const auto& printer) { return robot * 100 + printer.index; });
}

int ZR_Robots_GetPrinterName(int index, char* name, int size) {
  // Undoes the numbering of EnumPrinters: 203 is printer 3 of robot 2.
  return onRobot(index / 100, [&](const sim::World&, const sim::RobotConfig& r) {
    for (const auto& printer : r.printers) {
      if (printer.index == index % 100) {
        copyOut(name, size, printer.name);
        return ZR_OK;
      }
    }
    return ZR_NO_ROBOT;
  });
}

int ZR_Robots_EnumBins(int robot, int which, ZR_BinRecord* record) {
  if (!record || (which != 1 && which != 2)) return ZR_BAD_ARGUMENT;
  *record = ZR_BinRecord{};
  return onRobot(robot, [&](const sim::World&, const sim::RobotConfig& r) {
    const auto& bins = which == 1 ? r.inputBins : r.outputBins;
    // The default is given as a bin number: 1 for the first bin, 0 when the robot has none.
    record->nDefault = bins.empty() ? 0 : 1;
    for (const auto& bin : bins) {
      // The record has room for ten names; further bins are left out and the call still succeeds.
      if (record->nCount >= 10) break;
      plat::copyToField(record->szNames[record->nCount++], bin.name);
    }
    return ZR_OK;
  });
}

int ZR_Robots_LoadDrive(char letter, int bin, int mode, int /*flags*/) {
  return onWriter("ZR_Robots_LoadDrive", letter,
                  [&](const sim::World& w, const sim::RobotConfig& robot, const sim::Place& drive) {
                    std::optional<sim::Place> from;
                    // Mode 3 loads from the robot's own printer and ignores the bin; mode 1 uses
                    // the given input bin, or bin 1 if none is given. Other modes leave the source
                    // unset and are refused below.
                    if (mode == 3) {
                      from = printerWithDisc(w, robot);
                    } else if (mode == 1) {
                      from = inputBin(robot, bin);
                    }
                    if (!from) return ZR_BAD_ARGUMENT;
                    return moveDisc(w, robot, *from, drive, "LOAD-DRIVE", ZR_NO_DISC_LOAD,
                                    ZR_HAS_DISC);
                  });
}

int ZR_Robots_UnloadDrive(char letter, int bin, int mode, int /*flags*/) {
  return onWriter("ZR_Robots_UnloadDrive", letter,
                  [&](const sim::World& w, const sim::RobotConfig& robot, const sim::Place& drive) {
                    return unloadFrom(w, robot, drive, bin, mode, "DRIVE");
                  });
}

int ZR_Robots_LoadPrinter(const char* printer, int bin, int mode, int /*flags*/) {
  return onPrinter(
      "ZR_Robots_LoadPrinter", printer,
      [&](const sim::World& w, const sim::RobotConfig& robot, const sim::Place& place) {
        std::optional<sim::Place> from;
        if (mode == 2) {
          // From the writer whose drive letter is `bin`.
          if (bin <= 0 || bin > 255) return ZR_BAD_ARGUMENT;
          // The bin number is read as a character code here: 69 or 101, 'E' or 'e', both mean
          // writer E.
          from = sim::Place::writer(plat::upperAscii(static_cast<char>(bin)));
        } else if (mode == 1 || mode == 3) {
          // Mode 1 passes 0 and so always takes input bin 1, whatever bin says; only mode 3
          // honours it. In LoadDrive, mode 1 does honour the bin.
          from = inputBin(robot, mode == 1 ? 0 : bin);
        }
        if (!from) return ZR_BAD_ARGUMENT;
        return moveDisc(w, robot, *from, place, "LOAD-PRINTER", ZR_NO_DISC, ZR_HAS_DISC);
      });
}

int ZR_Robots_UnloadPrinter(const char* printer, int bin, int mode, int /*flags*/) {
  return onPrinter(
      "ZR_Robots_UnloadPrinter", printer,
      [&](const sim::World& w, const sim::RobotConfig& robot, const sim::Place& place) {
        return unloadFrom(w, robot, place, bin, mode, "PRINTER");
      });
}

int ZR_Robots_GetMessage(int /*robot*/, char* message, int size) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  copyOut(message, size, s.lastMessage);
  return ZR_OK;
}

// Moves nothing and does not wait; a successful park shows only as a PARK command in the service
// status.
int ZR_Robots_Park(int robot) {
  return onWorld([&](const sim::World& w) {
    if (const auto code = injected(w, "ZR_Robots_Park", std::to_string(robot))) return *code;
    const sim::RobotConfig* r = w.robot(robot);
    if (!r) return ZR_NO_ROBOT;
    robotlib::writeServiceStatus(w.folder(), r->model, "PARK", "ZR_CMD_READY");
    return ZR_OK;
  });
}

// May be called without an Init before it. The log name survives, and calls that need the world
// answer ZR_NOT_STARTED until the next Init.
int ZR_Robots_Close() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.started = false;
  s.world.reset();
  return ZR_OK;
}

int ZR_Robots_IoControl(int robot, int code, const char* command, int length, char* reply,
                        int replySize) {
  std::string text;
  // The text ends at its first zero or at length, whichever comes first, so the caller need not
  // terminate it.
  if (command && length > 0)
    text.assign(command, strnlen(command, static_cast<std::size_t>(length)));
  // Answered before any look at the state, so it succeeds without an Init.
  if (code == ZR_IOCTL_START) return ZR_OK;
  if (code == ZR_IOCTL_SERVICE) {
    // The service window asks about what the library is doing; it runs in its
    // own process, so the answers come from the status file in the world.
    auto w = sim::World::open();
    if (!w) return ZR_NOT_STARTED;
    const auto status = robotlib::readServiceStatus(w->folder());
    // Matches any text that begins with ZR_INIT, while the queries below must match exactly.
    if (text.rfind("ZR_INIT", 0) == 0) {
      copyOut(reply, replySize, "ZR_ROBOTS_OK");
    } else if (text == "ZR_GET_RBMODEL") {
      // Before any status is written, the first robot's model stands in; a world without robots
      // gives an empty text.
      const std::string model = !status.model.empty() ? status.model
                                : w->robots().empty() ? ""
                                                      : w->robots()[0].model;
      copyOut(reply, replySize, model);
    } else if (text == "ZR_GET_CMD") {
      copyOut(reply, replySize, status.command);
    } else if (text == "ZR_GET_CMD_STATUS") {
      // No status recorded yet counts as ready.
      copyOut(reply, replySize, status.status.empty() ? "ZR_CMD_READY" : status.status);
    } else {
      return ZR_BAD_ARGUMENT;
    }
    return ZR_OK;
  }

  return onRobot(robot, [&](const sim::World& w, const sim::RobotConfig& r) {
    if (const auto injectedCode = injected(w, "ZR_Robots_IoControl", std::to_string(robot))) {
      // An injected failure also fills the reply, so a caller that reads only the text sees an
      // error too.
      copyOut(reply, replySize, "ZR_ROBOTS_ERROR");
      return *injectedCode;
    }
    switch (code) {
      case ZR_IOCTL_DEVICE_TEXT:
        copyOut(reply, replySize,
                "USB\\VID_" + r.vid + "&PID_" + r.pid + "\\SIM" + std::to_string(r.library));
        return ZR_OK;
      case ZR_IOCTL_COMMAND:
        // Builds one line of disc counts, such as "INPUT1=2 REJECT=0". Other commands are just
        // acknowledged, and each one is recorded as the last command.
        if (text == "SENSOR-INFO") {
          std::string sensors;
          for (const auto& bin : r.inputBins) {
            sensors += "INPUT" + std::to_string(bin.index) + "=" +
                       std::to_string(w.discCount(sim::Place::inputBin(r.library, bin.index))) +
                       " ";
          }
          sensors += "REJECT=" + std::to_string(w.discCount(sim::Place::reject(r.library)));
          copyOut(reply, replySize, sensors);
        } else {
          copyOut(reply, replySize, "ZR_ROBOTS_OK");
        }
        robotlib::writeServiceStatus(w.folder(), r.model, text, "ZR_CMD_READY");
        return ZR_OK;
      case ZR_IOCTL_PRINT_STATUS: {
        // The printer's name is what follows the first slash, further slashes included. Without a
        // slash the name is empty. The fault is read, not taken, so the same reply repeats until
        // it changes.
        const std::size_t slash = text.find('/');
        const std::string printer = slash == std::string::npos ? "" : text.substr(slash + 1);
        const auto status = w.fault(std::string(sim::faults::kPrintStatus) + printer);
        copyOut(reply, replySize, status && !status->empty() ? *status : "ZR_CMD_READY");
        return ZR_OK;
      }
      default:
        return ZR_BAD_ARGUMENT;
    }
  });
}
