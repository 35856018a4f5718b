// The merge-field file a template is rendered with: the texts of its field
// bars as one record (frame::BuildMergeFieldLine, the suite's one quoting
// rule), so quotes, separators, line breaks and any character a user types
// reach the label unchanged.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace labeldialogs {

// Writes `records` copies of the record, each ended by CR LF, atomically.
bool writeMergeFieldFile(const std::filesystem::path& file, const std::string& record,
                         int records = 1);

}  // namespace labeldialogs
