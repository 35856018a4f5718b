// Commands to the robots manager, the only program that moves discs: each is
// a hidden start of the robots manager with the pairs "caller" (the front
// end's mailbox caption), "action" and "target", and any further pairs. The
// answer comes back later as an "Autoloader" record in the mailbox.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/process.h"

namespace wizard {

class RobotCommands {
 public:
  // `starter` is the owner's; it must outlive these commands.
  explicit RobotCommands(const plat::ProgramStarter& starter) : starter_(starter) {}

  void setCaller(std::string caption) { caller_ = std::move(caption); }
  void setRobotsManager(std::filesystem::path harnel) { harnel_ = std::move(harnel); }

  // An empty target sends no "target" pair (the robot list's "Check").
  // False, with `error`, when the robots manager cannot be started; the
  // command line is written to the program's day log either way.
  bool send(const std::string& verb, const std::string& target,
            const std::vector<std::string>& morePairs = {}, std::string* error = nullptr);
  // The last command line built ("--caller ... --action ... --target ...").
  const std::string& lastCommandLine() const { return lastLine_; }

 private:
  const plat::ProgramStarter& starter_;
  std::string caller_;
  std::filesystem::path harnel_;
  std::string lastLine_;
};

}  // namespace wizard
