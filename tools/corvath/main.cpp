// Corvath, the image burner (windowless): writes one image file onto the
// disc in one drive, an ISO-type image track-at-once or a media descriptor's
// tracks as one session, optionally after a test write and followed by a
// verify; reports to its caller with sender "Corvath".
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
#include "tools/corvath/image_run.h"

namespace {

int run(const std::vector<std::string>& args) {
  tools::registerProgramPath(suite::toolkeys::kCorvath);
  if (args.empty()) return 0;
  auto line = tools::parseToolCommandLine(args);
  line.target = plat::upperCase(line.target);
  tools::Reporter reporter(line.caller, corvath::kSender, line.target, line.action);
  reporter.startProgress(plat::scaled(1000));
  std::printf("Target: %s\n", line.target.c_str());
  corvath::runImageBurner(line, reporter);
  if (line.debug) tools::debugPause();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::guardedToolMain(argc, argv, {corvath::kSender, "Kindlar.log"}, run);
}
