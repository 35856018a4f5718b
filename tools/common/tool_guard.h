// The top of every worker tool: an exception that escapes its run is never
// a silent abort. It is reported (suite/unhandled_error.h: a day-log line and
// standard error) and, when the run had not yet sent its final record, the
// caller gets one: "Error" with "System", also kept beside a queued job, so
// the caller's wait ends at once and a queue manager that was gone learns it
// at its next start. The tool then ends with code 0, as every run does.
// A write past the process's file-size limit (RLIMIT_FSIZE) fails as a full
// disk would, so the run answers "Error" with its reason then too.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/command_line.h"

namespace tools {

struct ToolIdentity {
  std::string_view sender;   // the records' sender tag ("Corvath")
  std::string_view logFile;  // its day log file ("Kindlar.log")
  CommandLineFlavor flavor = CommandLineFlavor::Tool;
};

using ToolRun = std::function<int(const std::vector<std::string>& args)>;

// Runs `run` with the arguments after the program name.
int guardedToolMain(int argc, char** argv, const ToolIdentity& tool, const ToolRun& run);

}  // namespace tools
