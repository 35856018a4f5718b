// What the robots manager's command handlers ask of the rest of the manager:
// answering, starting a robot action, parking, the window's robot list, and
// the log and trace. The manager implements it; tests use a fake.
#pragma once

#include <cstddef>
#include <string>

#include "robots/engine/answers.h"
#include "robots/engine/robot_shared.h"

namespace robots {

class CommandPort {
 public:
  virtual ~CommandPort() = default;

  // Sends an answer at once (after what was sent before).
  virtual void answer(const AnswerRow& row) = 0;
  // Hands an action to the robot thread: the parameters, then the state.
  virtual void startAction(int state, const ActionParams& params) = 0;
  // Library jobs on the robot thread.
  virtual void park(int robotId) = 0;
  virtual void clearPrintJobs(int robotId) = 0;
  // The robot list's row of this call name gets the new one.
  virtual void renameRow(const std::string& from, const std::string& to) = 0;
  // Owners changed: the robot list's owner column is out of date.
  virtual void ownersChanged() = 0;
  virtual std::size_t callerCount() const = 0;
  virtual void log(const std::string& line) = 0;
  virtual void trace(const std::string& line) = 0;
};

}  // namespace robots
