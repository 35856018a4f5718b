// Eraser (windowless): blanks one rewritable disc (CD-RW, DVD-RW, DVD+RW,
// BD-RE) in one drive, quickly or fully ("--action fullerase"), sending an
// estimate of its time and progress steps while the disc is blanked;
// reports to its caller with sender "Eraser".
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/text.h"
#include "suite/day_log.h"
#include "suite/registry_keys.h"
#include "suite/suite_folders.h"
#include "tools/common/command_line.h"
#include "tools/common/reporter.h"
#include "tools/common/tool_env.h"
#include "tools/common/tool_guard.h"
#include "tools/eraser/erase_run.h"

namespace {

int run(const std::vector<std::string>& args) {
  tools::registerProgramPath(suite::toolkeys::kEraser);
  suite::DayLog log(suite::createLogFolders(), "Eraser.log", suite::debugLoggingOn());
  if (args.empty()) {
    log.write("Too few arguemnts to process a task, program abort!\n");
    return 0;
  }
  auto line = tools::parseToolCommandLine(args);
  line.target = plat::upperCase(line.target);
  tools::Reporter reporter(line.caller, eraser::kSender, line.target, line.action);
  std::printf("Target: %s\n", line.target.c_str());
  eraser::runEraser(line, reporter, log);
  if (line.debug) tools::debugPause();
  log.write("Program terminated.\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::guardedToolMain(argc, argv, {eraser::kSender, "Eraser.log"}, run);
}
