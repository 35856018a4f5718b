// Text forms of registry values for the command-line tool (see reg_text.h).
#include "platform/registry/tool/reg_text.h"


#include "platform/core/text.h"

namespace plat::regtext {

namespace {

// The result is 0 to 15, or -1 for any other character, so both parsers below test for a value
// under zero.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::uint32_t> parseDword(std::string_view text) {
  int base = 10;
  // A bare "0x" has only two characters, so it stays in base 10 and is refused because 'x' is not
  // a hex digit.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  // Digits only: no blanks and no sign, as a value typed for the tool must be.
  if (text.empty() || hexDigit(text.front()) < 0 || hexDigit(text.back()) < 0) return std::nullopt;
  return plat::parseNumber<std::uint32_t>(text, 0, UINT32_MAX, base);
}

std::optional<std::string> parseHex(std::string_view text) {
  std::string bytes;
  // Holds the first digit of a pair until its partner comes, -1 while none waits: "0a" sets it to
  // 0, then pushes 0 * 16 + 10 = 10. Empty text gives an empty string, which is a valid result and
  // not a refusal.
  int high = -1;
  for (const char c : text) {
    if (c == ' ' || c == ',' || c == ':' || c == '\t') {
      if (high >= 0) return std::nullopt;  // a lone digit before a separator
      continue;
    }
    const int digit = hexDigit(c);
    if (digit < 0) return std::nullopt;
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<char>(high * 16 + digit));
      high = -1;
    }
  }
  if (high >= 0) return std::nullopt;
  return bytes;
}

std::string formatHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0xff would be negative and its shift would index before
    // the table.
    const auto byte = static_cast<unsigned char>(c);
    if (!text.empty()) text += ' ';
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0f];
  }
  return text;
}

std::string typeName(RegType type) {
  switch (type) {
    case RegType::String:
      return "REG_SZ";
    case RegType::Dword:
      return "REG_DWORD";
    case RegType::Binary:
      return "REG_BINARY";
  }
  // A stored type may be none of the three, so it is shown by its number.
  return plat::numbered("REG_", static_cast<std::uint32_t>(type));
}

std::string formatValue(const RegValue& value) {
  switch (value.type) {
    case RegType::String:
      return value.data;
    case RegType::Dword:
      // Data that does not convert to a number falls through to the hex form, so the user still
      // sees what is stored.
      if (const auto number = dwordFromBytes(value.data)) return std::to_string(*number);
      break;
    case RegType::Binary:
      break;
  }
  return formatHex(value.data);
}

}  // namespace plat::regtext
