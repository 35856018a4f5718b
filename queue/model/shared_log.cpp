// The shared answer log "OrvanePro3.log".
#include "queue/model/shared_log.h"

#include <cstdio>
#include <ctime>
#include <fstream>

#include "suite/day_log.h"
#include "suite/suite_folders.h"

namespace kestrin {

// Puts a local time stamp before a text and appends both as one line to a log file; a file that
// cannot be opened is passed over silently.
std::filesystem::path sharedLogFilePath() { return suite::suiteFolders().log / "OrvanePro3.log"; }

void AppendLogToFile(std::string_view text, const std::filesystem::path& file) {
  if (!suite::LoggingOn() || file.empty()) return;
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%d-%02d-%02d %02d:%02d:%02d ", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  // The file is opened for each line and closed on return, so no handle is held between calls.
  std::ofstream out(file, std::ios::app | std::ios::binary);
  if (!out) return;
  out << stamp << text << '\n';
}

}  // namespace kestrin
