// One run of the DVD-Video burner after its command line: the drive check,
// the library (started without a log: this burner keeps none), the probe
// and its gate (a blank DVD-class disc), the parameter file, the burn, and
// the one final record: "OK" with an empty info, or "Error" with the class.
#pragma once

#include "suite/programs.h"
#include "tools/common/command_line.h"
#include "tools/common/reporter.h"

namespace lumerra {

inline constexpr const char* kSender = suite::kLumerraSender;

void runDvdVideoBurner(const tools::ToolCommandLine& line, tools::Reporter& reporter);

}  // namespace lumerra
