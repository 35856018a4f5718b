// Numbers and flags read from the world's INI files: a value that is missing
// or not a whole number in range gives the caller's default, never an error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/ini.h"
#include "platform/core/text.h"

namespace sim::detail {

inline int iniInt(const plat::IniFile& ini, std::string_view section, std::string_view key,
                  int fallback, int low, int high) {
  return plat::parseNumber<int>(ini.get(section, key), low, high).value_or(fallback);
}

inline std::uint32_t iniU32(const plat::IniFile& ini, std::string_view section,
                            std::string_view key, std::uint32_t fallback) {
  return plat::parseNumber<std::uint32_t>(ini.get(section, key)).value_or(fallback);
}

inline bool iniBool(const plat::IniFile& ini, std::string_view section, std::string_view key,
                    bool fallback) {
  return plat::parseNumber<int>(ini.get(section, key), 0, 1).value_or(fallback ? 1 : 0) == 1;
}

}  // namespace sim::detail
