// The merge-field line: the texts of a label's merge fields written as one
// record of a merge data file, and the reading of such records back into
// their columns. The label source dialog, the queue manager and the
// print-label program write records; the label renderer reads them. All of
// them use this one quoting rule:
//
//  - A field is written as a double quote, its text with every double quote
//    doubled, and a double quote; fields are joined by a separator (", " or
//    ","). A field's text may hold the separator and line breaks.
//  - A record ends at a line end (LF, or CR LF) outside a quoted column; the
//    line end is not part of the record.
//  - A column that starts with the quote character (blanks before it are the
//    writer's join and are dropped) is quoted: up to its closing quote,
//    separators and line ends are text and a doubled quote character stands
//    for one.
//  - Everywhere else the separator ends a column, a quote character is
//    dropped, and nothing is trimmed.
//
// A record that quotes none of its columns therefore reads exactly as the
// plain "separator ends a column, quotes are dropped" rule reads it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace suite {

// One field as written: "text" with every double quote doubled.
std::string quoteMergeField(std::string_view text);

// The fields quoted and joined by `joiner` (", " for the merge-field file,
// "," for the print-label program's variant), without a line end.
std::string joinMergeFields(const std::vector<std::string>& fields, std::string_view joiner = ", ");

// The records of merge data text, in order, each without its line end.
// `separator` and `quote` are the characters (as UTF-8) that the data uses;
// an empty one has no meaning in the data.
std::vector<std::string> splitMergeRecords(std::string_view text, std::string_view separator,
                                           std::string_view quote);

// The columns of one record, the first at index 0.
std::vector<std::string> splitMergeColumns(std::string_view record, std::string_view separator,
                                           std::string_view quote);

}  // namespace suite
