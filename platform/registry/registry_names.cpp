// Key paths and names of the registry (see registry_names.h).
#include "platform/registry/registry_names.h"

#include "platform/core/text.h"
#include "platform/registry/registry.h"

namespace plat::regnames {

// Splits key paths into names, joins them back and checks value names, working on text alone and
// reporting a bad name through the optional `error`.
std::string fold(std::string_view name) { return upperCase(name); }

// The returned views point into the caller's text, so that text must outlive them.
std::optional<std::vector<std::string_view>> splitPath(std::string_view path, std::string* error) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // An empty path gets one pass and yields an empty list, not nullopt; "A\" yields just "A", its
  // last pass finding an empty part at start 2.
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty()) {
      if (part.find('\0') != std::string_view::npos) {
        if (error) *error = "a key name holds a zero byte";
        return std::nullopt;
      }
      if (part.size() > kMaxKeyNameBytes) {
        if (error)
          *error = plat::numbered("a key name is longer than ", kMaxKeyNameBytes) + " bytes";
        return std::nullopt;
      }
      parts.push_back(part);
    }
    start = end + 1;
  }
  return parts;
}

std::string joinPath(const std::vector<std::string_view>& parts) {
  std::string path;
  for (const auto part : parts) {
    // Relies on non-empty parts: a leading empty one would leave no separator.
    if (!path.empty()) path += '\\';
    path += part;
  }
  return path;
}

bool validValueName(std::string_view name, std::string* error) {
  if (name.find('\0') != std::string_view::npos) {
    if (error) *error = "a value name holds a zero byte";
    return false;
  }
  // Counts bytes, not characters; the empty name passes both checks.
  if (name.size() > kMaxValueNameBytes) {
    if (error)
      *error = plat::numbered("a value name is longer than ", kMaxValueNameBytes) + " bytes";
    return false;
  }
  return true;
}

}  // namespace plat::regnames
