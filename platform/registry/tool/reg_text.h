// Text forms of registry values for the command-line tool: DWORDs as decimal
// numbers, binary values as hex bytes, and value types by name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/registry.h"

namespace plat::regtext {

// A decimal number 0..4294967295 (or 0x followed by hex digits); nothing for
// anything else (signs, blanks, trailing text, overflow).
std::optional<std::uint32_t> parseDword(std::string_view text);

// Hex bytes, two digits each, optionally separated by blanks, commas or
// colons ("01 0a ff", "010aff"); nothing for an odd digit or another character.
std::optional<std::string> parseHex(std::string_view text);

// Bytes as lower-case hex pairs separated by blanks, as parseHex reads them.
std::string formatHex(std::string_view bytes);

// "REG_SZ", "REG_DWORD", "REG_BINARY".
std::string typeName(RegType type);

// The value's data as the tool prints it: text as is, a DWORD in decimal,
// binary as hex.
std::string formatValue(const RegValue& value);

}  // namespace plat::regtext
