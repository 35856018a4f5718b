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
  bool firstOfName = false;  // whether `current` is the first section of its name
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
      const std::string_view name = trim(line.substr(1, close - 1));
      const auto [at, added] = ini.byName_.try_emplace(foldCase(name), ini.sections_.size());
      if (added) ini.sections_.push_back(Section{std::string(name), {}, {}, {}});
      current = &ini.sections_[at->second];
      firstOfName = added;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (current == nullptr || equals == std::string_view::npos) continue;
    std::string key(trim(line.substr(0, equals)));
    std::string value(trim(line.substr(equals + 1)));
    if (current->keys.try_emplace(foldCase(key), current->values.size()).second) {
      current->values.push_back(value);
    }
    if (firstOfName) current->entries.emplace_back(std::move(key), std::move(value));
  }
  return ini;
}

const IniFile::Section* IniFile::find(std::string_view section) const {
  const auto at = byName_.find(foldCase(section));
  return at == byName_.end() ? nullptr : &sections_[at->second];
}

std::string IniFile::get(std::string_view section, std::string_view key, std::string_view fallback,
                         std::size_t room) const {
  std::string_view value = fallback;
  if (const Section* s = find(section)) {
    if (const auto at = s->keys.find(foldCase(key)); at != s->keys.end()) value = s->values[at->second];
  }
  if (room == 0) return {};
  return std::string(cutUtf8(value, room - 1));
}

bool IniFile::has(std::string_view section, std::string_view key) const {
  const Section* s = find(section);
  return s != nullptr && s->keys.count(foldCase(key)) != 0;
}

std::vector<std::string> IniFile::sections() const {
  std::vector<std::string> names;
  names.reserve(sections_.size());
  for (const Section& s : sections_) names.push_back(s.name);
  return names;
}

std::vector<std::pair<std::string, std::string>> IniFile::entries(std::string_view section) const {
  const Section* s = find(section);
  return s ? s->entries : std::vector<std::pair<std::string, std::string>>{};
}

std::string readIniString(const std::filesystem::path& path, std::string_view section,
                          std::string_view key, std::string_view fallback, std::size_t room) {
  return IniFile::load(path).get(section, key, fallback, room);
}

}  // namespace plat
