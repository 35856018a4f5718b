// Robots plugged in and unplugged, as device notifications: watches the
// simulated world's description (world.ini) and reports a robot arrival or
// removal when the set of robots that answer changes (a robot added, removed,
// renumbered, or marked unplugged). The robots manager reconnects on them.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <set>

namespace robots {

class WorldWatch : public QObject {
  Q_OBJECT
 public:
  explicit WorldWatch(QObject* parent = nullptr);

 signals:
  void robotArrived();
  void robotRemoved();

 private:
  void check();
  std::set<int> plugged() const;

  QFileSystemWatcher watcher_;
  QTimer settle_;
  std::set<int> last_;
};

}  // namespace robots
