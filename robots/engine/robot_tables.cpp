// Robot table helpers (see robot_tables.h).
#include "robots/engine/robot_tables.h"

#include "platform/core/text.h"

namespace robots {

// Finds a robot's table entry by library id, giving null when no used slot has it, and stores
// owner and call name cut to their width limits.
RobotInfo* RobotTables::robotById(int id) {
  for (auto& r : robots) {
    // Cleared slots hold id -1, so without bUsed a lookup of -1 would return one.
    if (r.bUsed && r.nRobotID == id) return &r;
  }
  return nullptr;
}

const RobotInfo* RobotTables::robotById(int id) const {
  for (const auto& r : robots) {
    if (r.bUsed && r.nRobotID == id) return &r;
  }
  return nullptr;
}

void setOwner(RobotInfo& robot, std::string_view caller) {
  robot.szOwner = std::string(plat::cutUtf8(caller, kOwnerWidth));
}

void setCallName(RobotInfo& robot, std::string_view name) {
  robot.szCallName = std::string(plat::cutUtf8(name, kCallNameWidth));
}

}  // namespace robots
