// The day-folder diagnostic log every program writes when the maker key's
// "Debug" value asks for it: <Documents>/Velmora Systems/ZRLOG/<DD>/<file>,
// one file per program, each starting with the header "Create:YYYYMMDD" and
// an empty line, then one line per entry: the time stamp, a blank and the
// message, lines ended with CR LF. A file whose header is not of the entry's
// day (a file of the same day of an earlier month) is started afresh.
//
// Each entry opens and closes the file and is written in one piece, so a log
// is complete up to its last entry. Entries from several threads of one
// program are serialised; programs that write the same file at once take
// turns through a lock on it, so no entry is lost or cut into another.
#pragma once

#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace suite {

inline constexpr std::size_t kMaxLogLine = 2047;  // longest entry message kept

// True when the maker key's DWORD "Debug" exists and is non-zero.
bool debugLoggingOn();

// Appends one entry to `fileName` in the day folder of `local` under
// `logFolder`. Nothing when the file name is empty or anything but a plain
// file name. A message is cut to kMaxLogLine bytes on a character boundary;
// a line feed inside it becomes CR LF.
void appendDayLogEntry(const std::filesystem::path& logFolder, std::string_view fileName,
                       std::string_view message, const std::tm& local);

// One day log file of a program (the worker tools keep one each).
class DayLog {
 public:
  DayLog() = default;  // off
  DayLog(std::filesystem::path logFolder, std::string fileName, bool on);

  bool on() const { return on_; }
  const std::filesystem::path& folder() const { return folder_; }
  void write(std::string_view message);
  void writeAt(std::string_view message, const std::tm& local);

 private:
  std::filesystem::path folder_;
  std::string fileName_;
  bool on_ = false;
  std::mutex mutex_;
};

// ---------------------------------------------------------------- program-wide
//
// The log of a GUI program: on or off once for the program, several files
// (the program's own and those its units name), and the program's own file
// for its shared units.

// Creates the log folders (createLogFolders), stores the log folder in
// `logFolder` (when given) and returns whether logging is on
// (debugLoggingOn). The result becomes LoggingOn().
bool InitLog(std::filesystem::path* logFolder = nullptr);

// Appends one entry to `fileName` of the log folder; nothing when logging is
// off.
void WriteLogLine(std::string_view message, std::string_view fileName);
// The same with the local time given (for the day and the stamp).
void WriteLogLineAt(std::string_view message, std::string_view fileName, const std::tm& local);

bool LoggingOn();
void SetLoggingOn(bool on);
std::string LogFileName();
void SetLogFileName(std::string_view fileName);
std::filesystem::path LogFolder();

// Writes to LogFileName(): the program's own file, which its shared units
// use.
void ProgramLog(std::string_view message);

}  // namespace suite
