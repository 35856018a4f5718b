// The robot thread: the only code of the robots manager that calls the robot
// library. It starts the library, connects the robots, gives each a lasting
// identity (a time stamp kept in the robot's EEPROM), publishes the robot tree
// in the registry, polls print states, performs one action per cycle as the
// action state asks, and runs the library jobs the main thread hands it
// (parking, clearing print jobs). Its last job parks every robot and closes
// the library.
#pragma once

#include <condition_variable>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "robots/engine/robot_shared.h"

namespace plat {
class RegistryKey;
}

namespace robots {

class RobotThread {
 public:
  struct Sinks {
    // A report (state and library result, and the reply text of commands).
    // Called on the robot thread; returns once the main thread has handled it.
    std::function<void(int state, int code, const std::string& reply)> report;
    // A day-log line.
    std::function<void(const std::string&)> log;
    // A printer status line for status panel 0 or 1.
    std::function<void(int panel, const std::string&)> status;
  };

  RobotThread(RobotShared& shared, Sinks sinks);
  ~RobotThread();
  RobotThread(const RobotThread&) = delete;
  RobotThread& operator=(const RobotThread&) = delete;

  // False, with the reason in `error`, when the system refused the thread
  // (after the retries of a refused start); start() may be called again.
  bool start(std::string* error = nullptr);
  // Runs `job` on the robot thread between two cycles.
  void post(std::function<void()> job);
  // Ends the current cycle early (a new action state was set).
  void wake();
  // Parks every robot of the last connect, closes the library and ends the
  // thread. An action already handed to the thread is carried out and
  // reported first.
  void stop();

 private:
  void run();
  void startLibrary();
  void cycle();
  void connect();
  std::string identityOf(int id);
  // A new stamp written into the robot's EEPROM and read back, or "".
  std::string writeIdentity(int id);
  // Reads the robot and publishes it; a `kept` robot (in the tables since
  // the last connect) keeps its owner and call name.
  void publishRobot(int id, int type, const std::string& identity, bool kept);
  void addWriters(plat::RegistryKey* key, const std::string& keyPath, const RobotInfo& robot,
                  const char* letters);
  void addPrinters(plat::RegistryKey* key, const std::string& keyPath, const RobotInfo& robot,
                   const int* indexes);
  void pollPrinters();
  int move(int state, ActionParams p);
  int command(int state, const ActionParams& p, std::string& reply);
  bool runJobs();
  void waitCycle(bool skip);

  RobotShared& shared_;
  Sinks sinks_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  bool woken_ = false;
  bool started_ = false;
  int lastCode_ = 0;
  std::time_t lastStamp_ = 0;
};

// The identity stamp of a robot first seen at `when`, in local time:
// "%d%02d%02d%02d%02d%02d". Two blank robots stamped in the same second must
// not share an identity, so the stamp is moved on a second at a time while it
// is not later than `last` (the previous stamp's time, updated) or `taken`
// says a robot of the tree already has it.
std::string makeIdentityStamp(std::time_t when, std::time_t& last,
                              const std::function<bool(const std::string&)>& taken);

}  // namespace robots
