// The quoting rule of merge-field records, written and read.
#include "suite/merge_line.h"

namespace suite {
namespace {

// An empty token matches nowhere; otherwise an empty separator or quote would match at every
// position without moving on. `pos` may equal the text's size but not exceed it.
bool holdsAt(std::string_view text, std::size_t pos, std::string_view token) {
  return !token.empty() && text.substr(pos, token.size()) == token;
}

enum class ColumnEnd { Separator, LineEnd, TextEnd };

// Reads merge data column by column from `pos`.
struct ColumnScanner {
  std::string_view text;
  std::string_view separator;
  std::string_view quote;
  std::size_t pos = 0;
  // Excludes the separator or line end that `pos` has already passed, so a record can be cut
  // without its line end.
  std::size_t contentEnd = 0;  // where the last column's text ended

  // Blanks are dropped only when a quote follows; otherwise readPlain() starts at the old `pos`
  // and keeps them. After a closing quote the rest of the column is read plainly into the same
  // text: "a"b gives ab. With a null `out` the text is only scanned.
  ColumnEnd next(std::string* out) {
    std::size_t start = pos;
    while (start < text.size() && text[start] == ' ') ++start;
    if (holdsAt(text, start, quote)) {
      pos = start + quote.size();
      if (!readQuoted(out)) return ColumnEnd::TextEnd;
    }
    return readPlain(out);
  }

 private:
  // Up to the closing quote; false when the text ends first.
  bool readQuoted(std::string* out) {
    while (pos < text.size()) {
      if (holdsAt(text, pos, quote)) {
        pos += quote.size();
        // A quote not followed by another closes the column; a doubled one adds a single quote and
        // reading goes on.
        if (!holdsAt(text, pos, quote)) return true;
        if (out) out->append(quote);
        pos += quote.size();
        continue;
      }
      if (out) out->push_back(text[pos]);
      ++pos;
    }
    // An unclosed quote takes everything to the end of the text, line ends included.
    contentEnd = pos;
    return false;
  }

  ColumnEnd readPlain(std::string* out) {
    while (pos < text.size()) {
      // Set before each test, so it stays in front of whatever ends the column.
      contentEnd = pos;
      if (holdsAt(text, pos, separator)) {
        pos += separator.size();
        return ColumnEnd::Separator;
      }
      if (text[pos] == '\n') {
        ++pos;
        return ColumnEnd::LineEnd;
      }
      // A CR without an LF after it is ordinary text.
      if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') {
        pos += 2;
        return ColumnEnd::LineEnd;
      }
      if (holdsAt(text, pos, quote)) {
        pos += quote.size();
        continue;
      }
      if (out) out->push_back(text[pos]);
      ++pos;
    }
    contentEnd = pos;
    return ColumnEnd::TextEnd;
  }
};

}  // namespace

// The text 5" is written as "5""", and an empty text as "".
std::string quoteMergeField(std::string_view text) {
  std::string field = "\"";
  for (const char c : text) {
    if (c == '"') field.push_back('"');
    field.push_back(c);
  }
  field.push_back('"');
  return field;
}

std::string joinMergeFields(const std::vector<std::string>& fields, std::string_view joiner) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += joiner;
    line += quoteMergeField(fields[i]);
  }
  return line;
}

std::vector<std::string> splitMergeRecords(std::string_view text, std::string_view separator,
                                           std::string_view quote) {
  std::vector<std::string> records;
  ColumnScanner scanner{text, separator, quote};
  // An empty line gives an empty record, but a final line end adds none: a, LF, LF, b, LF gives
  // "a", "" and "b".
  while (scanner.pos < text.size()) {
    const std::size_t start = scanner.pos;
    ColumnEnd end;
    do {
      end = scanner.next(nullptr);
    } while (end == ColumnEnd::Separator);
    // The record keeps its quotes and separators as written, since splitMergeColumns() needs them
    // to find the columns.
    records.emplace_back(text.substr(start, scanner.contentEnd - start));
  }
  return records;
}

std::vector<std::string> splitMergeColumns(std::string_view record, std::string_view separator,
                                           std::string_view quote) {
  std::vector<std::string> columns;
  ColumnScanner scanner{record, separator, quote};
  ColumnEnd end;
  // Runs at least once, so an empty record has one empty column, and a record ending in a
  // separator has an empty last one.
  do {
    std::string column;
    end = scanner.next(&column);
    columns.push_back(std::move(column));
  } while (end == ColumnEnd::Separator);
  return columns;
}

}  // namespace suite
