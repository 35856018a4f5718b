// One run of the image burner after its command line: the drive check, the
// day log and the library, the probe of the disc and its gate, the checks of
// the image against the disc, the burn, and the one final record.
#pragma once

#include "suite/programs.h"
#include "tools/common/command_line.h"
#include "tools/common/reporter.h"

namespace corvath {

inline constexpr const char* kSender = suite::kCorvathSender;
inline constexpr const char* kVersion = suite::kCorvathVersion;

void runImageBurner(const tools::ToolCommandLine& line, tools::Reporter& reporter);

}  // namespace corvath
