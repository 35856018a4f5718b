// Text conversion and bounded text fields.
//
// The suite's "8-bit" text is UTF-8. Conversions to and from UTF-16 lose
// nothing for valid input; an invalid byte sequence becomes U+FFFD. Every
// fixed-size field of a record is filled by copyToField, which cuts on a
// character boundary and always leaves a terminator.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

// `prefix` followed by `number` in decimal ("Writer" and 2 give "Writer2").
std::string numbered(std::string_view prefix, long long number);

// Blanks and tabs removed from both ends.
std::string_view trim(std::string_view text);

}  // namespace plat
