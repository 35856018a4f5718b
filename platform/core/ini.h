// Reading INI files the way the suite's language files and settings files
// are read: sections and keys compare without regard to case, the first match
// wins, values are trimmed, and a missing file, section or key gives the
// caller's default. Files may be 8-bit (UTF-8) or UTF-16LE with a byte-order
// mark; lines end with LF or CR LF. Bytes that are not text never stop the
// reader: such a line simply matches nothing.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plat {

class IniFile {
 public:
  // An empty file when `path` cannot be read. Files over 16 MiB are not read.
  static IniFile load(const std::filesystem::path& path);
  static IniFile parse(std::string_view bytes);

  // The value, or `fallback`; the result is cut to `room` - 1 bytes on a
  // character boundary (the room of the caller's buffer, terminator included).
  std::string get(std::string_view section, std::string_view key, std::string_view fallback = {},
                  std::size_t room = std::numeric_limits<std::size_t>::max()) const;

  bool has(std::string_view section, std::string_view key) const;
  std::vector<std::string> sections() const;
  // The keys and values of the first section of that name, in file order.
  std::vector<std::pair<std::string, std::string>> entries(std::string_view section) const;

 private:
  // One name of section, in the case it first had: the entries of its first
  // section (what entries() gives) and an index of the keys of every section
  // of that name, the first of each key kept, so a lookup costs the same
  // whatever the number of sections or keys.
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
    std::unordered_map<std::string, std::size_t> keys;  // folded key -> index in values
    std::vector<std::string> values;
  };
  const Section* find(std::string_view section) const;

  std::vector<Section> sections_;                         // in file order of first sight
  std::unordered_map<std::string, std::size_t> byName_;  // folded name -> index in sections_
};

// One-shot form, as GetPrivateProfileString reads one value.
std::string readIniString(const std::filesystem::path& path, std::string_view section,
                          std::string_view key, std::string_view fallback = {},
                          std::size_t room = std::numeric_limits<std::size_t>::max());

}  // namespace plat
