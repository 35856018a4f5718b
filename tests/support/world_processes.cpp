// This test's processes of a program (see world_processes.h).
#include "tests/support/world_processes.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/core/files.h"
#include "platform/core/text.h"

namespace fs = std::filesystem;

namespace testenv {

std::vector<pid_t> processesOfThisWorld(const std::string& program) {
  std::vector<pid_t> pids;
  const char* sim = std::getenv("VELMORA_SIM");
  const std::string world = std::string("VELMORA_SIM=") + (sim ? sim : "");
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const auto pid = plat::parseNumber<pid_t>(entry.path().filename().string(), 1);
    if (!pid) continue;
    const auto cmdline = plat::readFile(entry.path() / "cmdline");
    const auto environ = plat::readFile(entry.path() / "environ");
    // A process may end during the walk or be closed to this user; without both files it is passed
    // over.
    if (!cmdline || !environ) continue;
    const std::string first = cmdline->substr(0, cmdline->find('\0'));
    // The slash makes the whole file name match: "Harnel" fits "/bin/Harnel" but not
    // "/bin/OldHarnel". A process started under a bare name has no slash and is not found.
    const std::string tail = "/" + program;
    const bool named = first.size() >= tail.size() &&
                       first.compare(first.size() - tail.size(), tail.size(), tail) == 0;
    // Including the closing null keeps world "/tmp/w1" from matching "/tmp/w10".
    if (named && environ->find(world + '\0') != std::string::npos) pids.push_back(*pid);
  }
  return pids;
}

}  // namespace testenv
