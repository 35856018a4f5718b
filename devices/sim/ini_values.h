// Numbers and flags read from the world's INI files: a value that is missing
// or not a whole number in range gives the caller's default, never an error.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/ini.h"
#include "platform/core/text.h"

namespace sim::detail {

template <typename Number>
Number parseNumber(std::string_view text, Number fallback, Number low, Number high) {
  text = plat::trim(text);
  Number value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return fallback;
  if (value < low || value > high) return fallback;
  return value;
}

inline int iniInt(const plat::IniFile& ini, std::string_view section, std::string_view key,
                  int fallback, int low, int high) {
  return parseNumber<int>(ini.get(section, key), fallback, low, high);
}

inline std::uint32_t iniU32(const plat::IniFile& ini, std::string_view section,
                            std::string_view key, std::uint32_t fallback) {
  return parseNumber<std::uint32_t>(ini.get(section, key), fallback, 0, UINT32_MAX);
}

inline bool iniBool(const plat::IniFile& ini, std::string_view section, std::string_view key,
                    bool fallback) {
  return parseNumber<int>(ini.get(section, key), fallback ? 1 : 0, 0, 1) == 1;
}

}  // namespace sim::detail
