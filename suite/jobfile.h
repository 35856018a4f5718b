// The job file: the text file that describes one piece of disc work, written
// by the front ends, read by the queue manager, the data burner and the front
// ends themselves. Every reader and writer of job files goes through this
// codec so that they all agree on the container:
//  - writers produce UTF-16LE with the byte-order mark FF FE and CR LF line
//    ends; readers also accept 8-bit (UTF-8) text without the mark;
//  - a line is a key, '=' and a value; the value is everything after the
//    first '=' (it may itself hold '='); a line with an empty value is an
//    empty value and never ends the file; a line without '=' is a key alone;
//  - keys are compared exactly; a key may occur several times and the order
//    of the lines is kept.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jobfile {

// One line of a job file; key and value are UTF-8.
struct Line {
  std::string key;
  std::string value;
  bool operator==(const Line&) const = default;
};

// Job files larger than this are refused by load(), lines longer than this
// by forEachLine(), which takes a file of any size: no real job comes near it.
inline constexpr std::uintmax_t kMaxJobFileBytes = 64ull << 20;

// Splits the bytes of a job file into lines. UTF-16LE when the bytes begin
// with FF FE, UTF-16BE when they begin with FE FF, otherwise 8-bit text
// (an invalid UTF-8 sequence becomes U+FFFD). Trailing control characters
// (CR, LF) end a line; empty lines are skipped.
std::vector<Line> parse(std::string_view bytes);

// Reads and parses a job file; nothing when it cannot be read or is larger
// than kMaxJobFileBytes (`error` says why).
std::optional<std::vector<Line>> load(const std::filesystem::path& path,
                                      std::string* error = nullptr);

// Why a job file was not read through.
enum class ReadFailure {
  None,
  CannotRead,   // it could not be opened or read
  LineTooLong,  // a line is longer than the reader takes: no job file
};

// Reads a job file line by line, split and decoded as parse() does it, and
// hands each line to `take` in order, holding no more than one line: for a
// reader of a job that may name a million files. `take` returns false to stop
// reading. False (with `error`, and why in `failure`) when the file cannot be
// read or a line is longer than `maxLineBytes`; the lines before that one
// have been handed over.
bool forEachLine(const std::filesystem::path& path, const std::function<bool(Line&&)>& take,
                 std::string* error = nullptr, std::uintmax_t maxLineBytes = kMaxJobFileBytes,
                 ReadFailure* failure = nullptr);

// The bytes of a job file: FF FE, then "key=value" CR LF per line in UTF-16LE.
std::string encode(const std::vector<Line>& lines);

// Writes the job file atomically (temporary name, then rename). Refuses,
// writing nothing, when a key is empty or holds '=', or when a key or value
// holds CR or LF (such a line could not be read back as written).
bool save(const std::filesystem::path& path, const std::vector<Line>& lines,
          std::string* error = nullptr);

// The text a line can carry: no CR, no LF. Payload parts (disc and source
// paths, audio fields) have stricter rules; see job.h.
bool lineCanCarry(std::string_view text);

}  // namespace jobfile
