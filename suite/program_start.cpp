// The registry check of every program's start (see program_start.h).
#include "suite/program_start.h"

#include <cstdio>
#include <string>

#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "suite/day_log.h"
#include "suite/suite_folders.h"

namespace suite {

// Tries to open the registry store and, on failure, sends one message with the registry's error
// text to standard error and the day log, leaving the exit to the caller.
bool registryStoreOpens(std::string_view program, std::string_view logFile) {
  if (plat::openRegistryStore()) return true;
  const std::string message =
      "The registry store cannot be used, the program ends: " + plat::registryError();
  // A string_view need not end in a null byte, so its length goes along as the precision.
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(),
               message.c_str());
  appendDayLogEntry(createLogFolders(), logFile, message, plat::localNow());
  return false;
}

}  // namespace suite
