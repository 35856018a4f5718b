// A tool's run on the disc in a drive; see disc_run.h.
#include "tools/common/disc_run.h"

namespace tools {

char DiscRun::targetDrive() {
  const char letter = line_.target.empty() ? '\0' : line_.target[0];
  disc_.driveText = std::string(1, letter) + ":";
  return letter;
}

void DiscRun::end(const std::string& result, const std::string& info) {
  library_.reset();
  reporter_.finish(result, info);
}

}  // namespace tools
