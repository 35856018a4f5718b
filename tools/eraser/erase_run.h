// One run of the eraser after its command line: the drive check, the
// library, the probe, the gate (only CD-RW, DVD-RW, DVD+RW and BD-RE are
// erased), the erase with its progress, and the one final record.
#pragma once

#include "suite/day_log.h"
#include "suite/programs.h"
#include "tools/common/command_line.h"
#include "tools/common/reporter.h"

namespace eraser {

inline constexpr const char* kSender = suite::kEraserSender;
inline constexpr const char* kVersion = suite::kEraserVersion;

void runEraser(const tools::ToolCommandLine& line, tools::Reporter& reporter, suite::DayLog& log);

}  // namespace eraser
