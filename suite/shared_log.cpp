// The shared answer log "OrvanePro3.log" (see shared_log.h).
#include "suite/shared_log.h"

#include <fstream>

#include "platform/core/text.h"
#include "suite/day_log.h"
#include "suite/suite_folders.h"

namespace suite {

// Appends stamped lines to a log file while logging is on, opening and closing it for each line.
std::filesystem::path sharedLogFilePath() { return suiteFolders().log / "OrvanePro3.log"; }

void AppendLogToFile(std::string_view text, const std::filesystem::path& file) {
  // Checked before the open, since opening for append would create a missing file.
  if (!LoggingOn() || file.empty()) return;
  std::ofstream out(file, std::ios::app | std::ios::binary);
  if (!out) return;
  out << plat::logTimeStamp() << ' ' << text << '\n';
}

}  // namespace suite
