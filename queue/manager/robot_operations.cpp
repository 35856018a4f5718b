// The user's operations on robots: removing an offline robot from the robot
// list (its key in the robot tree, its empty queue folder, its entry) and
// renaming a robot (its jobs, its key's display name, and the robots
// manager told).
#include <filesystem>
#include <system_error>

#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "queue/manager/manager_ports.h"
#include "queue/manager/queue_manager.h"
#include "suite/registry_keys.h"

namespace fs = std::filesystem;

namespace kestrin {
namespace {

std::string robotKeyPath(const std::string& robotId) {
  return std::string(suite::kRobotTreeKey) + "\\" + robotId;
}

}  // namespace

bool QueueManager::canRemoveRobot(const std::string& robotId) const {
  const RobotQueue* robot = queues_.robot(robotId);
  return robot && !robot->isHistory() && !robot->online() && !robotRemoved(robotId);
}

bool QueueManager::DeleteAutoloader(const std::string& robotId) {
  if (!canRemoveRobot(robotId)) return false;
  const std::string keyPath = robotKeyPath(robotId);
  if (!plat::RegistryKey::exists(plat::RegRoot::CurrentUser, keyPath)) {
    AppendLogLine("Robot [" + robotId + "] cannot be removed: it is not in the robot tree.");
    return false;
  }
  plat::RegistryKey::deleteTree(plat::RegRoot::CurrentUser, keyPath);
  // Only an empty folder goes: job files left in it stay for the robot's
  // next visit.
  std::error_code ec;
  if (const fs::path folder = QueueFolder::forRobot(robotId); !folder.empty())
    fs::remove(folder, ec);
  removedRobots_.insert(robotId);
  AppendLogLine("Robot [" + queues_.robot(robotId)->szCallName + "] removed from the list.");
  emit robotEntryRemoved(QString::fromStdString(robotId));
  return true;
}

bool QueueManager::lvQueueEdited(const std::string& robotId, const std::string& typedName) {
  RobotQueue* robot = queues_.robot(robotId);
  if (!robot || robot->isHistory()) return false;
  const std::string newName(plat::cutUtf8(typedName, sizeof(JobRecord::szCallName) - 1));
  if (newName.empty()) return false;
  for (const auto& entry : queues_.robots())
    if (entry->szCallName == newName) return false;

  const std::string oldName = robot->szCallName;
  robot->szCallName = newName;
  for (const auto& job : robot->JobList) {
    plat::copyToField(job->rec.szCallName, newName);
    queues_.saveJobState(*job);
    queues_.touch(*job);
  }
  for (frame::RobotNode& node : frame_.autoloaders.robots) {
    if (node.callName != oldName) continue;
    node.callName = newName;
    plat::copyToField(node.info.szCallName, newName);
    break;
  }
  emit queues_.robotChanged(robot);
  AppendLogLine("Robot [" + oldName + "] renamed to [" + newName + "].");

  const auto key = plat::RegistryKey::open(plat::RegRoot::CurrentUser, robotKeyPath(robotId));
  if (!key) return true;
  key->setString({}, newName);
  std::string why;
  if (!ports_->startTool(Tool::Harnel,
                         {"--caller", frame_.szMailboxTitle(), "--action", "Rename", "--target",
                          oldName, "--source", newName},
                         true, &why))
    AppendLogLine("The robots manager could not be told the new name: " + why);
  return true;
}

}  // namespace kestrin
