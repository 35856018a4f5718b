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
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
  };
  std::vector<Section> sections_;
};

// One-shot form, as GetPrivateProfileString reads one value.
std::string readIniString(const std::filesystem::path& path, std::string_view section,
                          std::string_view key, std::string_view fallback = {},
                          std::size_t room = std::numeric_limits<std::size_t>::max());

}  // namespace plat
