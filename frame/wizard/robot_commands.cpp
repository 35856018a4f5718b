// Robots-manager commands; see robot_commands.h.
#include "frame/wizard/robot_commands.h"

#include "platform/core/process.h"
#include "suite/day_log.h"

namespace wizard {

// True means only that the robots manager was started, not that it did what was asked. With caller
// "X", verb "Check" and no target, the arguments are --caller X --action Check.
bool RobotCommands::send(const std::string& verb, const std::string& target,
                         const std::vector<std::string>& morePairs, std::string* error) {
  std::vector<std::string> args = {"--caller", caller_, "--action", verb};
  if (!target.empty()) args.insert(args.end(), {"--target", target});
  args.insert(args.end(), morePairs.begin(), morePairs.end());
  // Built before the start is tried, so lastCommandLine and the log have it after a failure too.
  lastLine_ = plat::joinCommandLine(args);
  std::string why;
  if (harnel_.empty()) {
    why = "the robots manager is not installed";
  } else {
    const plat::StartResult started = starter_({harnel_, args, plat::Show::Hidden}, {});
    if (started.started) {
      suite::ProgramLog("Robots manager: " + lastLine_);
      return true;
    }
    why = started.error;
  }
  // Both failures end here, with why holding the reason; error is left untouched on success.
  suite::ProgramLog("Robots manager not started (" + why + "): " + lastLine_);
  if (error) *error = why;
  return false;
}

}  // namespace wizard
