// The renderer's debug log: "Ulvic_DEBUG.log" in the suite's log folder
// (<Documents>/Velmora Systems/ZRLOG, never the program folder), each
// text appended after a prefix of the local time, "MM_DD_YYYY hh:mm:ss--".
// The texts carry their own "\r\n". Several renderers may write at once;
// each line goes to the file in one append. A log that cannot be opened
// loses the line and the rendering goes on.
#pragma once

#include <filesystem>
#include <string_view>

namespace ulvic {

std::filesystem::path debugLogPath();
void writeDebugLog(const std::filesystem::path& logFile, std::string_view text);

}  // namespace ulvic
