// Text conversion and bounded text fields.
//
// The suite's "8-bit" text is UTF-8. Conversions to and from UTF-16 lose
// nothing for valid input; an invalid byte sequence becomes U+FFFD. Every
// fixed-size field of a record is filled by copyToField, which cuts on a
// character boundary and always leaves a terminator.
#pragma once

#include <concepts>
#include <cstddef>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace plat {

std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view utf16);

// UTF-16LE byte strings as files and messages carry them (no byte-order mark
// is added or expected; an odd last byte is dropped).
std::u16string utf16FromLeBytes(std::string_view bytes);
std::string utf16ToLeBytes(std::u16string_view text);

// The longest prefix of `text` of at most `maxBytes` bytes that does not end
// inside a UTF-8 character.
std::string_view cutUtf8(std::string_view text, std::size_t maxBytes);

// The longest prefix of `text` of at most `maxUnits` UTF-16 units that does not
// end between the two halves of a surrogate pair.
std::u16string_view cutUtf16(std::u16string_view text, std::size_t maxUnits);

// Fills a fixed-size 8-bit field: at most size-1 bytes of `text`, cut on a
// character boundary, then zeros up to the end of the field.
void copyToField(char* field, std::size_t size, std::string_view text);
template <std::size_t N>
void copyToField(char (&field)[N], std::string_view text) {
  copyToField(field, N, text);
}

// The text of a zero-terminated field, never reading past `size` bytes even
// when the field carries no terminator.
std::string fieldText(const char* field, std::size_t size);
template <std::size_t N>
std::string fieldText(const char (&field)[N]) {
  return fieldText(field, N);
}

// ASCII case folding, as the suite compares option, key and value names.
std::string foldCase(std::string_view text);
bool equalsNoCase(std::string_view a, std::string_view b);

// ASCII upper case: 'a' to 'z' become 'A' to 'Z'; every other byte (UTF-8
// sequences included) stays as it is.
char upperAscii(char c);
std::string upperCase(std::string_view text);

// `prefix` followed by `number` in decimal ("Writer" and 2 give "Writer2").
std::string numbered(std::string_view prefix, long long number);

// Blanks and tabs removed from both ends.
std::string_view trim(std::string_view text);

// printf-style formatting into a string of whatever length the result needs.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// The time stamp of every log line of the suite: "2024-03-07 09:05:01"
// ("%d-%02d-%02d %02d:%02d:%02d"), of the given local time or of now.
std::string logTimeStamp(const std::tm& local);
// The time of day of a local time: "09:05:01".
std::string clockTime(const std::tm& local);
std::string logTimeStamp();
// The local time now.
std::tm localNow();

// The lines of a text, split at line feeds (a last line without one
// counts; nothing after a final line feed makes no empty last line).
std::vector<std::string_view> splitLines(std::string_view text);

// ---------------------------------------------------------------- numbers
//
// Numbers read from outside (files, command lines, registry texts, the
// environment) are checked: a text that is not a number, or a number outside
// [low, high], is "not a number" (nothing), never 0.

namespace text_detail {
std::optional<long long> parseSigned(std::string_view text, int base, bool whole);
std::optional<unsigned long long> parseUnsigned(std::string_view text, int base, bool whole);

template <typename Number>
std::optional<Number> parseBounded(std::string_view text, Number low, Number high, int base,
                                   bool whole) {
  if constexpr (std::is_signed_v<Number>) {
    const auto value = parseSigned(text, base, whole);
    if (!value || *value < low || *value > high) return std::nullopt;
    return static_cast<Number>(*value);
  } else {
    const auto value = parseUnsigned(text, base, whole);
    if (!value || *value < low || *value > high) return std::nullopt;
    return static_cast<Number>(*value);
  }
}
}  // namespace text_detail

template <typename Number>
concept Integer = std::integral<Number> && !std::same_as<Number, bool>;

// The whole text as an integer in `base` (blanks and tabs around it allowed,
// a '+' or, for signed numbers, a '-' before the digits), when it lies within
// [low, high].
template <Integer Number>
std::optional<Number> parseNumber(std::string_view text,
                                  Number low = std::numeric_limits<Number>::min(),
                                  Number high = std::numeric_limits<Number>::max(), int base = 10) {
  return text_detail::parseBounded<Number>(text, low, high, base, true);
}

// The decimal number the text starts with (blanks, a sign, digits; whatever
// follows the digits is ignored, so "12 copies" is 12), when it lies within
// [low, high]; nothing when no digit comes first.
template <Integer Number>
std::optional<Number> leadingNumber(std::string_view text,
                                    Number low = std::numeric_limits<Number>::min(),
                                    Number high = std::numeric_limits<Number>::max()) {
  return text_detail::parseBounded<Number>(text, low, high, 10, false);
}

}  // namespace plat
