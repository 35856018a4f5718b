// Robot arrival and removal from the simulated world (see world_watch.h).
#include "robots/engine/world_watch.h"

#include "devices/sim/world.h"
#include "platform/core/timescale.h"

namespace robots {

// Turns changes to the simulated world's folder or its world.ini into arrival and removal signals.
// A file notification only restarts a short single-shot timer, so a burst of them leads to one
// check(), which compares the robots plugged in now with the last known set. The set read at
// construction is the starting point and raises no signal.
WorldWatch::WorldWatch(QObject* parent) : QObject(parent) {
  const QString folder = QString::fromStdString(sim::worldFolder().string());
  watcher_.addPath(folder);
  const QString ini = folder + "/world.ini";
  watcher_.addPath(ini);
  settle_.setSingleShot(true);
  settle_.setInterval(plat::scaled(100));
  connect(&settle_, &QTimer::timeout, this, &WorldWatch::check);
  // world.ini is replaced by a rename: watch the folder and re-add the file.
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settle_.start(); });
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { settle_.start(); });
  last_ = plugged();
}

std::set<int> WorldWatch::plugged() const {
  std::set<int> robots;
  auto world = sim::World::open();
  // A world that cannot be opened counts as having no robots, so check() then reports a removal if
  // some were known.
  if (!world) return robots;
  for (const auto& robot : world->robots()) {
    const auto unplugged =
        world->fault(std::string(sim::faults::kUnplugged) + std::to_string(robot.library));
    if (!unplugged || unplugged->empty() || *unplugged == "0") robots.insert(robot.library);
  }
  return robots;
}

void WorldWatch::check() {
  const QString ini = QString::fromStdString((sim::worldFolder() / "world.ini").string());
  if (!watcher_.files().contains(ini)) watcher_.addPath(ini);
  const std::set<int> now = plugged();
  if (now == last_) return;
  bool removed = false, added = false;
  for (int id : last_) removed |= !now.count(id);
  for (int id : now) added |= !last_.count(id);
  // Stored before the signals, so a check() run from a slot compares with the new set. Going from
  // {1, 2} to {1, 3} emits both signals, removal first.
  last_ = now;
  if (removed) emit robotRemoved();
  if (added) emit robotArrived();
}

}  // namespace robots
