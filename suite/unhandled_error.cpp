// Errors that escape a program (see unhandled_error.h).
#include "suite/unhandled_error.h"

#include <cstdio>
#include <exception>

#include "platform/core/text.h"
#include "suite/day_log.h"
#include "suite/suite_folders.h"

namespace suite {

// Wraps a program's body so that an escaping exception becomes one line on standard error and in
// the day log, and then a fixed exit status. guardedMain() catches it, this function rethrows it
// to read its text, and reportUnhandledError() writes the line.
std::string currentExceptionText() {
  try {
    // Rethrows the exception in flight; with none being handled this would end the program through
    // std::terminate.
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception of an unknown kind";
  }
}

std::string reportUnhandledError(std::string_view program, std::string_view logFile,
                                 std::string_view what) {
  const std::string line = "Unhandled error: " + std::string(what);
  // The precision bounds the print, since a string_view need not end in a null byte.
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(),
               line.c_str());
  appendDayLogEntry(createLogFolders(), logFile, line, plat::localNow());
  return line;
}

int guardedMain(std::string_view program, std::string_view logFile,
                const std::function<int()>& body) {
  try {
    return body();
  } catch (...) {
    // Must stay inside the catch block, where the exception can still be rethrown for its text.
    reportUnhandledError(program, logFile, currentExceptionText());
  }
  return kUnhandledErrorExit;
}

}  // namespace suite
