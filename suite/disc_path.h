// The disc path of a DATA (or FILE) line: folder names and the entry's own
// name, split at '\' and '/', and what a disc cannot hold in one. The data
// burner refuses a job with such a path, and the queue manager checks the
// same before any disc moves, so both name the same fault.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace jobfile {

// The names of `discPath`, split at '\' and '/' (empty names dropped).
std::vector<std::string_view> discPathNames(std::string_view discPath);

// Why `names` (of a file when `file`, else of a folder) cannot name an entry
// on a disc: a name "." or "..", a control character (U+0000 to U+001F,
// which no file system of a disc takes), a file without a name, or folders
// nested deeper than an image holds. Empty when it can.
std::string discPathProblem(const std::vector<std::string_view>& names, bool file);

// The path as a log line shows it: each control character as "\xNN", so a
// TAB or an escape is seen, never acted on.
std::string visibleDiscPath(std::string_view discPath);

}  // namespace jobfile
