// What a disc path may hold; see disc_path.h.
#include "suite/disc_path.h"

#include <algorithm>
#include <cstdio>

#include "devices/burnlib/image/tree.h"

namespace jobfile {

namespace {

// Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 letters
// would count as control characters.
bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20; }

}  // namespace

// The views point into the text behind `discPath`, which must outlive them. The loop runs one step
// past the last character, so the end closes a name like a separator does: "\a\\b" gives "a" and
// "b".
std::vector<std::string_view> discPathNames(std::string_view discPath) {
  std::vector<std::string_view> names;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= discPath.size(); ++i) {
    if (i < discPath.size() && discPath[i] != '\\' && discPath[i] != '/') continue;
    if (i > start) names.push_back(discPath.substr(start, i - start));
    start = i + 1;
  }
  return names;
}

std::string discPathProblem(const std::vector<std::string_view>& names, bool file) {
  for (const std::string_view name : names) {
    if (name == "." || name == "..")
      return "holds the name \"" + std::string(name) + "\", which no disc entry may have";
    // A byte below 0x20 is never part of a longer UTF-8 character.
    if (std::any_of(name.begin(), name.end(), isControl))
      return "holds a control character, which no disc name may hold";
  }
  // This test must come before the subtraction below, which would wrap for an empty list. A file's
  // own name is no folder: "a\b\c.txt" counts as 2 deep, the same path as a folder as 3.
  if (file && names.empty()) return "gives the file no name";
  const std::size_t folders = file ? names.size() - 1 : names.size();
  if (folders > static_cast<std::size_t>(burn::image::kMaxFolderDepth))
    return "is " + std::to_string(folders) + " folders deep; a disc holds at most " +
           std::to_string(burn::image::kMaxFolderDepth);
  return {};
}

// A TAB becomes the four characters "\x09". A backslash already in the path is not doubled, so the
// result is for reading, not for converting back.
std::string visibleDiscPath(std::string_view discPath) {
  std::string shown;
  shown.reserve(discPath.size());
  for (const char c : discPath) {
    if (!isControl(c)) {
      shown.push_back(c);
      continue;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
    shown += escaped;
  }
  return shown;
}

}  // namespace jobfile
