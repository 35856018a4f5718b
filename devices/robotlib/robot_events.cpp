// Robot arrival and removal on the simulated world (see robot_events.h).
#include "devices/robotlib/robot_events.h"

#include "devices/sim/world.h"
#include "platform/core/timescale.h"

namespace robotlib {
namespace {

QString worldIni() { return QString::fromStdString((sim::worldFolder() / "world.ini").string()); }

}  // namespace

std::set<int> pluggedRobots() {
  std::set<int> robots;
  auto world = sim::World::open();
  if (!world) return robots;
  for (const auto& robot : world->robots()) {
    const auto unplugged =
        world->fault(std::string(sim::faults::kUnplugged) + std::to_string(robot.library));
    if (!unplugged || unplugged->empty() || *unplugged == "0") robots.insert(robot.library);
  }
  return robots;
}

RobotEvents::RobotEvents(QObject* parent) : QObject(parent) {
  // world.ini is replaced by a rename: the folder is watched, and the file is
  // watched again after each change.
  watcher_.addPath(QString::fromStdString(sim::worldFolder().string()));
  watcher_.addPath(worldIni());
  settle_.setSingleShot(true);
  settle_.setInterval(plat::scaled(100));
  connect(&settle_, &QTimer::timeout, this, &RobotEvents::check);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settle_.start(); });
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { settle_.start(); });
  last_ = pluggedRobots();
}

void RobotEvents::check() {
  if (!watcher_.files().contains(worldIni())) watcher_.addPath(worldIni());
  const std::set<int> now = pluggedRobots();
  if (now == last_) return;
  bool removed = false, added = false;
  for (int id : last_) removed |= !now.count(id);
  for (int id : now) added |= !last_.count(id);
  last_ = now;
  if (removed) emit robotRemoved();
  if (added) emit robotArrived();
}

}  // namespace robotlib
