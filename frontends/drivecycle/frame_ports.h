// The drive cycle's real ports: robot commands through the robots manager's
// command line, the frame's drive watch and tray watch, the frame's user log
// line (memo) and the program's day log, and the drive's own media state for
// a lost answer.
#pragma once

#include <QString>
#include <functional>

#include "frame/frame.h"
#include "frame/wizard/robot_commands.h"
#include "frontends/drivecycle/cycle_ports.h"

namespace drivecycle {

class FramePorts : public CyclePorts {
 public:
  FramePorts(frame::Frame& frame, wizard::RobotCommands& commands)
      : frame_(frame), commands_(commands) {}

  // Receives every memo line, time-stamped ("YYYY-MM-DD hh:mm:ss text").
  std::function<void(const QString&)> memoShown;

  bool robotCommand(const std::string& verb, const std::string& target,
                    const std::string& source = {}) override;
  std::string lastCommandLine() const override { return commands_.lastCommandLine(); }
  void memo(const std::string& text) override;
  void diagnostic(const std::string& text) override;
  void startDriveWatch() override;
  void awaitDisc(char letter) override;
  bool postponeForTray(int command, const std::string& drive) override;
  std::optional<bool> discInDrive(char letter) override;

 private:
  frame::Frame& frame_;
  wizard::RobotCommands& commands_;
};

}  // namespace drivecycle
