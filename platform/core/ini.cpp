// INI reading with the lookup rules of the suite's language and settings
// files: case-blind sections and keys, first match wins, trimmed values.
#include "platform/core/ini.h"

#include "platform/core/files.h"
#include "platform/core/text.h"

namespace plat {
namespace {

constexpr std::uintmax_t kMaxIniBytes = 16ull << 20;

// The file's text as UTF-8: a UTF-16LE file (byte-order mark FF FE) is
// converted, a UTF-8 byte-order mark is dropped, anything else is taken as is.
std::string decodeIniBytes(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    return utf16ToUtf8(utf16FromLeBytes(bytes.substr(2)));
  }
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    return std::string(bytes.substr(3));
  }
  return std::string(bytes);
}

}  // namespace

IniFile IniFile::load(const std::filesystem::path& path) {
  const auto bytes = readFile(path, kMaxIniBytes);
  if (!bytes) return IniFile{};
  return parse(*bytes);
}

IniFile IniFile::parse(std::string_view bytes) {
  IniFile ini;
  const std::string text = decodeIniBytes(bytes);
  Section* current = nullptr;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim(line);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      if (close == std::string_view::npos) {
        // A broken section header ends the previous section; its keys belong
        // to no section a caller can name.
        current = nullptr;
        continue;
      }
      ini.sections_.push_back(Section{std::string(trim(line.substr(1, close - 1))), {}});
      current = &ini.sections_.back();
      continue;
    }
    const std::size_t equals = line.find('=');
    if (current == nullptr || equals == std::string_view::npos) continue;
    current->entries.emplace_back(std::string(trim(line.substr(0, equals))),
                                  std::string(trim(line.substr(equals + 1))));
  }
  return ini;
}

std::string IniFile::get(std::string_view section, std::string_view key, std::string_view fallback,
                         std::size_t room) const {
  std::string_view value = fallback;
  bool found = false;
  for (const Section& s : sections_) {
    if (!equalsNoCase(s.name, section)) continue;
    for (const auto& [name, text] : s.entries) {
      if (equalsNoCase(name, key)) {
        value = text;
        found = true;
        break;
      }
    }
    if (found) break;
  }
  if (room == 0) return {};
  return std::string(cutUtf8(value, room - 1));
}

bool IniFile::has(std::string_view section, std::string_view key) const {
  for (const Section& s : sections_) {
    if (!equalsNoCase(s.name, section)) continue;
    for (const auto& entry : s.entries) {
      if (equalsNoCase(entry.first, key)) return true;
    }
  }
  return false;
}

std::vector<std::string> IniFile::sections() const {
  std::vector<std::string> names;
  for (const Section& s : sections_) {
    bool seen = false;
    for (const auto& n : names) seen = seen || equalsNoCase(n, s.name);
    if (!seen) names.push_back(s.name);
  }
  return names;
}

std::vector<std::pair<std::string, std::string>> IniFile::entries(std::string_view section) const {
  for (const Section& s : sections_) {
    if (equalsNoCase(s.name, section)) return s.entries;
  }
  return {};
}

std::string readIniString(const std::filesystem::path& path, std::string_view section,
                          std::string_view key, std::string_view fallback, std::size_t room) {
  return IniFile::load(path).get(section, key, fallback, room);
}

}  // namespace plat
