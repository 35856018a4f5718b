// AppendLogToFile: one time-stamped line appended to a named log file (the
// shared "OrvanePro3.log" of the suite's log folder, where the programs note
// the robots manager's answers) when the diagnostic log is on. Unlike the
// day log, the file is neither dated nor truncated.
#pragma once

#include <filesystem>
#include <string_view>

namespace suite {

// <Documents>/Velmora Systems/ZRLOG/OrvanePro3.log
std::filesystem::path sharedLogFilePath();

// Appends "YYYY-MM-DD hh:mm:ss text\n" when logging is on (LoggingOn); a
// file that cannot be opened is skipped.
void AppendLogToFile(std::string_view text, const std::filesystem::path& file);

}  // namespace suite
