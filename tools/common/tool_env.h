// What every worker tool does around its job: register its own path under its
// key, create the suite folders, keep a day log, name the burning library's
// per-run log, and pause in debug mode.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace tools {

// "SOFTWARE\Velmora Systems", the maker key.
inline constexpr const char* kMakerKey = "SOFTWARE\\Velmora Systems";

// Writes this program's full path as the default value of the maker key's
// subkey `keyName` when that value is empty or missing; a value already set
// is never replaced. False when the registry cannot be written.
bool registerProgramPath(std::string_view keyName);

// Creates "Velmora Systems", its "Temp" and "ZRLOG" under the documents folder
// and the day folders "01" to "31"; returns the log folder (ZRLOG). Failures
// are ignored (logging then simply finds no folder).
std::filesystem::path createSuiteFolders();

// True when the maker key's DWORD "Debug" exists and is non-zero.
bool debugLoggingOn();

// The day log: one file per program in the day-of-month folder, headed
// "Create:YYYYMMDD" and an empty line, one time-stamped line per entry, lines
// ended with CR LF. A file whose header is of another day is started anew.
// Writes nothing while off or without a file name. Thread-safe.
class DayLog {
 public:
  DayLog() = default;
  DayLog(std::filesystem::path logFolder, std::string fileName, bool on);

  bool on() const { return on_; }
  const std::filesystem::path& folder() const { return folder_; }
  void write(std::string_view message);

 private:
  std::filesystem::path folder_;
  std::string fileName_;
  bool on_ = false;
  std::mutex mutex_;
};

// The per-run log of the burning library for the tools: "<log>/<dd>/<prefix>_
// <hhmmss>.log", written anew with one time-stamp line. Empty when off.
std::filesystem::path startToolLibraryLog(const std::filesystem::path& logFolder,
                                          std::string_view prefix, bool on);

// The data burner's numbered library log: "<log>/<dd>/<prefix><NNN>.log" with
// the first N whose file does not exist or does not carry today's date in its
// first 32 bytes (such a stale file is deleted first); written with one
// time-stamp line. Empty when off.
std::filesystem::path startNumberedLibraryLog(const std::filesystem::path& logFolder,
                                              std::string_view prefix, bool on);

// Debug mode's end: prints "\nPress any key to exit ..." and waits for one
// character on standard input (end of input ends the wait).
void debugPause();

}  // namespace tools
