// Lumerra, the DVD-Video burner (windowless): burns the DVD-Video folder that
// its parameter file names onto the blank DVD in one drive, track-at-once
// through the library's DVD-Video layout; reports to its caller with sender
// "Lumerra". It keeps no day log and no library log.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "suite/registry_keys.h"
#include "tools/common/command_line.h"
#include "tools/common/reporter.h"
#include "tools/common/tool_env.h"
#include "tools/common/tool_guard.h"
#include "tools/lumerra/video_run.h"

namespace {

int run(const std::vector<std::string>& args) {
  tools::registerProgramPath(suite::toolkeys::kLumerra);
  if (args.empty()) return 0;
  auto line = tools::parseToolCommandLine(args);
  line.target = plat::upperCase(line.target);
  tools::Reporter reporter(line.caller, lumerra::kSender, line.target, line.action);
  reporter.startProgress(plat::scaled(1000));
  lumerra::runDvdVideoBurner(line, reporter);
  if (line.debug) tools::debugPause();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::guardedToolMain(argc, argv, {lumerra::kSender, "Lumerra.log"}, run);
}
