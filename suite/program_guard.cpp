// Stop requests in the day log, and the watch over the end after one (see
// program_guard.h).
#include "suite/program_guard.h"

#include <cstdio>
#include <string>

#include "platform/core/text.h"
#include "platform/signals/end_deadline.h"
#include "suite/day_log.h"
#include "suite/suite_folders.h"

namespace suite {

void logStopRequest(std::string_view logFile, const QString& signalName) {
  WriteLogLine("Stop requested by " + signalName.toStdString(), logFile);
}

// Said whatever "Debug" says, on standard error and in the day log, as an
// unhandled error is: a worker that outlived its program is a fault.
void boundEndAfterStop(std::string_view program, std::string_view logFile) {
  static plat::EndDeadline deadline;  // until the process exits
  const bool armed = deadline.arm(
      kEndGrace, kEndCutShortExit, [program = std::string(program), file = std::string(logFile)] {
        const std::string line = "The program's work did not end within " +
                                 std::to_string(kEndGrace.count()) +
                                 " s of its stop: it ends without waiting for it";
        std::fprintf(stderr, "%s: %s\n", program.c_str(), line.c_str());
        appendDayLogEntry(createLogFolders(), file, line, plat::localNow());
      });
  if (!armed) WriteLogLine("The end of the program is not watched: no thread for it", logFile);
}

}  // namespace suite
