// The places of the simulated world that hold discs (bins, writers, printers,
// the reject pile), a disc where it lies, and the results of a move.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/text.h"

namespace sim {

namespace fs = std::filesystem;

struct Place {
  enum class Kind { InputBin, OutputBin, Writer, Printer, Reject };
  Kind kind = Kind::InputBin;
  int robot = 0;    // library number (bins, printers, reject)
  int index = 0;    // 1-based bin or printer index
  char letter = 0;  // writer's drive letter

  static Place inputBin(int robot, int index) { return {Kind::InputBin, robot, index, 0}; }
  static Place outputBin(int robot, int index) { return {Kind::OutputBin, robot, index, 0}; }
  static Place writer(char letter) { return {Kind::Writer, 0, 0, plat::upperAscii(letter)}; }
  static Place printer(int robot, int index) { return {Kind::Printer, robot, index, 0}; }
  static Place reject(int robot) { return {Kind::Reject, robot, 0, 0}; }

  // A place that holds a stack of discs: an input or output bin, or the
  // reject pile (a stack without capacity). The others hold one disc.
  bool holdsStack() const {
    return kind == Kind::InputBin || kind == Kind::OutputBin || kind == Kind::Reject;
  }
  // An input or output bin: a stack with a capacity from world.ini.
  bool isBin() const { return kind == Kind::InputBin || kind == Kind::OutputBin; }
  // "robot 1 input bin 1", "writer E:", ... for messages.
  std::string describe() const;
};

// A disc where it lies now. `folder` is valid until the next move.
struct DiscRef {
  fs::path folder;
  std::string serial;  // from medium.ini (from the folder name when unreadable)
  Place place;
};

enum class MoveResult {
  Ok,
  NoDisc,       // the source place holds no disc
  Occupied,     // the target writer or printer already holds one
  BinFull,      // the target input or output bin holds its capacity
  NoSuchPlace,  // no such robot, bin, writer or printer in world.ini
  LockTimeout,  // the world lock could not be taken in time
  Failed,       // a file-system error (see the message)
};
std::string_view moveResultText(MoveResult result);

enum class DriveState { NoDevice, NoDisc, TrayOpen, DiscPresent };

}  // namespace sim
