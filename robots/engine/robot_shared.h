// What the robots manager's main thread and its robot thread share: the
// action state, the parameters of the next action and the robot tables.
//
// The main thread writes the parameters and then the state; the robot thread
// reads the parameters only after it has read a non-zero state. The tables are
// guarded by their mutex: the robot thread rebuilds them while connecting, the
// main thread changes owners and call names.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "robots/engine/robot_tables.h"

namespace robots {

struct ActionParams {
  int nWorkingRobotID = -1;
  char cWorkingDrive = 0;
  int nBinNumber = 0;
  int MoveMode = 0;
  std::string szWorkingDevice;
  std::string szCommandCaller;
  std::string szCommandTarget;
  std::string szCommandAction;
  std::string szCommandSource;
  std::string szBypassCommand;
};

struct RobotShared {
  std::atomic<int> nStateCode{0};
  std::atomic<bool> bReconnectPending{false};
  std::atomic<bool> bLibraryFailed{false};

  std::mutex paramsMutex;
  ActionParams params;

  mutable std::mutex tablesMutex;
  RobotTables tables;
  // Library ids and identities of the robots of the last connect, in order.
  std::vector<std::pair<int, std::string>> connected;
};

}  // namespace robots
