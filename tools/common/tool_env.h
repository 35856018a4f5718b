// What every worker tool does around its job besides its day log
// (suite/day_log.h): register its own path under its key, name the burning
// library's per-run log, and pause in debug mode.
#pragma once

#include <filesystem>
#include <string_view>

namespace tools {

// Writes this program's full path as the default value of the maker key's
// subkey `keyName` when that value is empty or missing; a value already set
// is never replaced. False when the registry cannot be written.
bool registerProgramPath(std::string_view keyName);

// The per-run log of the burning library for the tools: "<log>/<dd>/<prefix>_
// <hhmmss>.log", written anew with one time-stamp line (a stale file of that
// name, from another day, is replaced). A second run of the same tool in the
// same second takes "<prefix>_<hhmmss>-2.log" and so on, so no run shares or
// truncates another's log. Empty when off.
std::filesystem::path startToolLibraryLog(const std::filesystem::path& logFolder,
                                          std::string_view prefix, bool on);

// The data burner's numbered library log: "<log>/<dd>/<prefix><NNN>.log" with
// the first N whose file does not exist or does not carry today's date in its
// first 32 bytes (such a stale file is deleted first); written with one
// time-stamp line. The file is made in one step, so two data burners that
// start at once never take the same number. Empty when off.
std::filesystem::path startNumberedLibraryLog(const std::filesystem::path& logFolder,
                                              std::string_view prefix, bool on);

// Debug mode's end: prints "\nPress any key to exit ..." and, when standard
// input is a terminal, waits for one key; without a terminal it does not
// wait.
void debugPause();

}  // namespace tools
