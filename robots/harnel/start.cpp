// Harnel, the robots manager: the start. Exactly one instance runs: the
// mailbox claim of "ZR Robot Manager:" is the first thing a start does. A
// start that finds the caption taken hands its command text over and ends;
// it links no GUI library and creates no window or application object.
//
// The start that owns the caption registers the program, stops for
// "shutdown" or "INSTALL", and otherwise becomes the window program
// (HarnelWindow, beside it in the program folder), which claims the caption
// again first thing: should another start slip in between, whichever holds
// the claim runs and the other hands its command over.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/process.h"
#include "robots/engine/command_line.h"
#include "robots/engine/log_name.h"
#include "robots/engine/registration.h"
#include "robots/harnel/handover.h"
#include "suite/program_start.h"

int main(int argc, char** argv) {
  if (!suite::registryStoreOpens("Harnel", robots::kLogFile)) return suite::kRegistryUnusableExit;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::string argumentText = robots::argumentTextOf(args);

  int exitCode = 0;
  auto claim = robots::claimOrHandOver(argumentText, exitCode);
  if (!claim) return exitCode;

  robots::RegisterRobotManager(plat::programPath());
  if (const auto newer = robots::FindNewerVersion(plat::programPath())) {
    claim.reset();  // the newer program claims the caption itself
    plat::startProgram(*newer, args, plat::Show::Normal);
    return 0;
  }
  if (robots::hasWholeArgument(argumentText, "shutdown") ||
      robots::hasWholeArgument(argumentText, "INSTALL")) {
    return 0;
  }

  const std::string window = (plat::programFolder() / "HarnelWindow").string();
  std::vector<char*> windowArgs{const_cast<char*>(window.c_str())};
  for (int i = 1; i < argc; ++i) windowArgs.push_back(argv[i]);
  windowArgs.push_back(nullptr);
  claim.reset();
  execv(window.c_str(), windowArgs.data());
  std::perror("Harnel: cannot start HarnelWindow");
  return 1;
}
