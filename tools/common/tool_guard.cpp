// The worker tools' top (see tool_guard.h).
#include "tools/common/tool_guard.h"

#include <csignal>

#include "platform/core/text.h"
#include "suite/unhandled_error.h"
#include "tools/common/reporter.h"

namespace tools {

int guardedToolMain(int argc, char** argv, const ToolIdentity& tool, const ToolRun& run) {
  // A write past the file-size limit fails with EFBIG, which the run reports
  // as any failed write, instead of ending the tool before its final record.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int finalRecordsBefore = Reporter::finalRecordCount();
  std::string what;
  try {
    return run(args);
  } catch (...) {
    what = suite::currentExceptionText();
  }
  suite::reportUnhandledError(tool.sender, tool.logFile, what);
  if (args.empty() || Reporter::finalRecordCount() != finalRecordsBefore) return 0;
  const ToolCommandLine line = parseToolCommandLine(args, tool.flavor);
  const std::string target = plat::upperCase(line.target);
  Reporter reporter(line.caller, tool.sender, target, line.action);
  reporter.keepRecordsBesideJob(line.source, target);
  reporter.finish("Error", "System");
  return 0;
}

}  // namespace tools
