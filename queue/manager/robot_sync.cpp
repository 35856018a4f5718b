// The queues follow the robots the frame lists: a queue for every robot the
// scan found, its names and style kept current, its picture online or
// offline, the "Refresh" broadcast when a robot comes or goes, and the jobs
// of a robot that comes online continued. The first robot that comes online
// is the one shown.
#include <algorithm>

#include "queue/manager/queue_manager.h"
#include "suite/day_log.h"

namespace kestrin {

void QueueManager::syncRobots() {
  tmrAutoloadersChange.stop();
  robotsListedOnce_ = true;
  const auto& nodes = frame_.autoloaders.robots;
  for (const frame::RobotNode& node : nodes) {
    if (queues_.robot(node.id)) continue;
    suite::ProgramLog("Find robot " + node.callName + " model: " + node.model);
    queues_.addAutoloaderQueue(node.id, node.callName, node.model);
  }
  for (const auto& entry : queues_.robots()) {
    RobotQueue& robot = *entry;
    if (robot.isHistory()) continue;
    const auto node = std::find_if(nodes.begin(), nodes.end(), [&](const frame::RobotNode& n) {
      return n.id == robot.szAutoloaderKey;
    });
    if (node != nodes.end()) {
      robotListed(robot, *node);
    } else if (robot.online()) {
      robot.picture += 1;
      emit queues_.robotChanged(&robot);
      timers_.BroadcastRefresh();
    }
  }
}

void QueueManager::robotListed(RobotQueue& robot, const frame::RobotNode& node) {
  robot.szCallName = node.callName;
  robot.szModel = node.model;
  robot.szStyle = node.style;
  robot.nWriters = node.info.nWriters;
  robot.nPrinters = node.info.nPrinters;
  const bool cameOnline = !robot.online();
  if (cameOnline) robot.picture -= 1;
  emit queues_.robotChanged(&robot);
  if (cameOnline) {
    timers_.BroadcastRefresh();
    engine_.robotOnline(robot.szAutoloaderKey);
  }
  // A robot the user removed from the list is back.
  if (removedRobots_.erase(robot.szAutoloaderKey) > 0)
    emit robotEntryRestored(QString::fromStdString(robot.szAutoloaderKey));
  if (!bRobotSelectedOnce) selectRobot(robot.szAutoloaderKey);
}

void QueueManager::selectRobot(const std::string& robotId) {
  bRobotSelectedOnce = true;
  if (RobotQueue* robot = queues_.robot(robotId)) nShownPrintSession = robot->nRobotPrintSession;
  if (robotId == selectedRobot_) return;
  selectedRobot_ = robotId;
  emit robotSelected(QString::fromStdString(robotId));
}

}  // namespace kestrin
