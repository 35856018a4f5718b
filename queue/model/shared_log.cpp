// The shared answer log "OrvanePro3.log".
#include "queue/model/shared_log.h"

#include <fstream>

#include "frame/day_log.h"
#include "frame/suite_folders.h"
#include "platform/core/text.h"

namespace kestrin {

std::filesystem::path sharedLogFilePath() { return frame::suiteFolders().log / "OrvanePro3.log"; }

void AppendLogToFile(std::string_view text, const std::filesystem::path& file) {
  if (!frame::LoggingOn() || file.empty()) return;
  std::ofstream out(file, std::ios::app | std::ios::binary);
  if (!out) return;
  out << plat::logTimeStamp() << ' ' << text << '\n';
}

}  // namespace kestrin
