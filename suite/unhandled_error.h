// An error that escapes a program's own handling is never a silent abort:
// it is reported (a line in the program's day log, written whatever "Debug"
// says, and on standard error) and the program ends with its own status.
// Programs with an event loop also catch what escapes a handler (see
// program_guard.h).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace suite {

// The exit status of a program whose main an exception escaped.
inline constexpr int kUnhandledErrorExit = 70;  // EX_SOFTWARE of sysexits.h

// "Unhandled error: <what>" to the day log file `logFile` and, with the
// program's name, to standard error. Returns the line.
std::string reportUnhandledError(std::string_view program, std::string_view logFile,
                                 std::string_view what);
// The text of the exception being handled (inside a catch block).
std::string currentExceptionText();

// Runs `body`; an exception that escapes it is reported and the program
// ends with kUnhandledErrorExit.
int guardedMain(std::string_view program, std::string_view logFile,
                const std::function<int()>& body);

}  // namespace suite
