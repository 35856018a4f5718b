// The day-folder diagnostic log every GUI program writes when the maker key's
// "Debug" value asks for it: <Documents>/Velmora Systems/ZRLOG/<DD>/<file>,
// one file per program, each starting with the header "Create:YYYYMMDD" and
// an empty line, then one time-stamped line per entry. A file still holding
// lines of an earlier month is started afresh by the first entry of the day.
//
// Entries from several threads of one program are serialised; each entry
// opens and closes the file, so a log is complete up to its last entry.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace frame {

inline constexpr std::size_t kMaxLogLine = 2047;  // longest entry message kept

// Creates "Velmora Systems", its "Temp", the log folder "ZRLOG" and the day
// folders 01..31 under the documents folder; stores the log folder in
// `logFolder` (when given) and returns whether logging is on (DWORD "Debug"
// under "SOFTWARE\Velmora Systems" exists and is non-zero). The result
// becomes LoggingOn().
bool InitLog(std::filesystem::path* logFolder = nullptr);

// Appends one entry to `fileName` in today's day folder; nothing when logging
// is off or the file name is empty (or names anything but a plain file name).
void WriteLogLine(std::string_view message, std::string_view fileName);
// The same with the local time given (for the day and the stamp).
void WriteLogLineAt(std::string_view message, std::string_view fileName, const std::tm& local);

// Program-wide state: the result of InitLog, and the file into which the
// frame's own units write (the host sets it at start).
bool LoggingOn();
void SetLoggingOn(bool on);
std::string LogFileName();
void SetLogFileName(std::string_view fileName);
std::filesystem::path LogFolder();

// Writes to LogFileName() (the frame's own units use this).
void FrameLog(std::string_view message);

}  // namespace frame
