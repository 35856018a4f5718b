// Stop requests in the day log (see program_guard.h).
#include "suite/program_guard.h"

#include "suite/day_log.h"

namespace suite {

void logStopRequest(std::string_view logFile, const QString& signalName) {
  WriteLogLine("Stop requested by " + signalName.toStdString(), logFile);
}

}  // namespace suite
