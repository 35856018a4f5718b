// The merge-field file a template is rendered with: the texts of its field
// bars as one record, written with the suite's one quoting rule
// (suite/merge_line.h), so quotes, separators, line breaks and any
// character a user types reach the label unchanged.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace labeldialogs {

// The record of the fields for disc `discNumber` (every "|p" becomes the
// number), in UTF-8, quoted and joined by `joiner`; no line end.
std::string mergeFieldRecord(const std::vector<std::u16string>& fields, int discNumber,
                             std::string_view joiner = ", ");

// Writes `records` copies of the record, each ended by CR LF, atomically.
bool writeMergeFieldFile(const std::filesystem::path& file, const std::string& record,
                         int records = 1);

}  // namespace labeldialogs
