// The first step of every program's start: the registry store must open.
// Every setting, path and registration of the suite lives in it, so a program
// that cannot open it would only run blind; it says why and ends instead.
#pragma once

#include <string_view>

namespace suite {

// The exit status of a start that could not open the registry store: the
// "configuration error" status of sysexits.h, which no program of the suite
// uses for anything else.
inline constexpr int kRegistryUnusableExit = 78;

// True when the registry store opens. Otherwise the reason goes to standard
// error and to the program's day log file `logFile` (written whatever
// "Debug" says: "Debug" itself lives in the store), and the caller ends
// with kRegistryUnusableExit.
bool registryStoreOpens(std::string_view program, std::string_view logFile);

}  // namespace suite
