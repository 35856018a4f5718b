// Harnel, the robots manager: the start every caller runs. Exactly one
// instance runs: the mailbox claim of "ZR Robot Manager:" is the first thing
// a start does. A start that finds the caption taken hands its command text
// over and ends; it opens no registry store, loads no GUI library and
// creates no window or application object, so that a caller's command costs
// little more than a process start (bench/robots).
//
// The start that owns the caption becomes the window program (HarnelWindow,
// beside it in the program folder), which claims the caption again first
// thing (should another start slip in between, whichever holds the claim
// runs and the other hands its command over), then registers the program and
// stops for "shutdown" or "INSTALL".
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/files.h"
#include "robots/harnel/handover.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  int exitCode = 0;
  auto claim = robots::claimOrHandOver(robots::argumentTextOf(args), exitCode);
  if (!claim) return exitCode;

  const std::string window = (plat::programFolder() / "HarnelWindow").string();
  std::vector<char*> windowArgs{const_cast<char*>(window.c_str())};
  for (int i = 1; i < argc; ++i) windowArgs.push_back(argv[i]);
  windowArgs.push_back(nullptr);
  claim.reset();
  execv(window.c_str(), windowArgs.data());
  std::perror("Harnel: cannot start HarnelWindow");
  return 1;
}
