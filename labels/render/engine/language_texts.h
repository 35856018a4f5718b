// The language texts the date and time items use: the file "Language.ini"
// in the program folder, section = the value "Language" of the machine key
// "SOFTWARE\Velmora Systems\OvLabeler" ("English" when the key or value is
// missing; at most 127 characters). Read on first use only, so a label
// without date or time items never opens the registry.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/ini.h"

namespace ulvic {

class LanguageTexts {
 public:
  explicit LanguageTexts(std::filesystem::path iniFile);

  // The value of `key`, cut to `room` - 1 bytes, or `fallback`.
  std::string text(std::string_view key, std::string_view fallback, std::size_t room);
  const std::string& section();

 private:
  std::filesystem::path iniFile_;
  std::optional<std::string> section_;
  std::optional<plat::IniFile> file_;
};

// The section name from the registry (the rule above).
std::string readLanguageSection();

}  // namespace ulvic
