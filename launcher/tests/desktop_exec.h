// The Exec line of a desktop entry read as a desktop reads it: the string
// value's escapes undone, the quoted arguments split, "%%" a percent sign and
// the field codes (%f, %U, ...) dropped. For the tests only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace launchertest {

inline std::string unescapeValue(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char c = value[++i];
    out += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
  }
  return out;
}

inline std::vector<std::string> execArguments(std::string_view value) {
  const std::string line = unescapeValue(value);
  std::vector<std::string> args;
  std::string arg;
  bool inArg = false, quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '\\' && i + 1 < line.size()) {
        arg += line[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        arg += c;
      }
    } else if (c == ' ') {
      if (inArg) args.push_back(arg);
      arg.clear();
      inArg = false;
    } else if (c == '"') {
      quoted = inArg = true;
    } else if (c == '%' && i + 1 < line.size()) {
      if (line[++i] == '%') {
        arg += '%';
        inArg = true;
      }
    } else {
      arg += c;
      inArg = true;
    }
  }
  if (inArg) args.push_back(arg);
  return args;
}

// The value of `key` in a desktop entry's text, or "".
inline std::string entryValue(const std::string& entry, const std::string& key) {
  const std::string prefix = key + "=";
  std::size_t at = 0;
  while (at < entry.size()) {
    const std::size_t end = entry.find('\n', at);
    const std::string line = entry.substr(at, end == std::string::npos ? end : end - at);
    if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return {};
}

}  // namespace launchertest
