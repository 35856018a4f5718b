// Robots plugged in and unplugged: the robot library's stand-in for the
// system's device-interface arrival and removal notices of a robot, which the
// robots manager answers with a reconnect.
//
// A RobotEvents object lives on the main thread and emits its signals there.
// It compares the robots that a connect would find now with those it found
// before, each time the simulated world's description changes: a robot added,
// removed, renumbered or marked unplugged. Both signals may follow one change
// (removal first). The robots found when the object is made raise no event.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <set>

namespace robotlib {

// The library numbers of the robots plugged in now (ready or not).
std::set<int> pluggedRobots();

class RobotEvents : public QObject {
  Q_OBJECT
 public:
  explicit RobotEvents(QObject* parent = nullptr);

 signals:
  void robotArrived();
  void robotRemoved();

 private:
  void check();

  QFileSystemWatcher watcher_;
  QTimer settle_;
  std::set<int> last_;
};

}  // namespace robotlib
