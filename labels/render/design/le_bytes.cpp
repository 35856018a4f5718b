// Little-endian fields of the label design format.
#include "labels/render/design/le_bytes.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace design {
namespace {

// Turns numbers and UTF-16 text into little-endian bytes and back, using shifts so that the host's
// byte order does not matter. The typed reads end in byteAt(), which gives 0 past the end. The
// typed writes end in putUint(), which stops at the end and does not lengthen the string, so a
// caller has to size the string first or the tail of a field is dropped.
std::uint64_t uintAt(std::string_view bytes, std::size_t offset, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    // Goes from the last byte down, so the first ends up lowest: bytes 34 12 give 0x12, then
    // 0x1234.
    value = (value << 8) | byteAt(bytes, offset + static_cast<std::size_t>(i));
  }
  return value;
}

void putUint(std::string& bytes, std::size_t offset, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) {
    if (offset + static_cast<std::size_t>(i) >= bytes.size()) return;
    bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

}  // namespace

std::uint8_t byteAt(std::string_view bytes, std::size_t offset) {
  return offset < bytes.size() ? static_cast<std::uint8_t>(bytes[offset]) : 0;
}
std::uint16_t u16At(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(uintAt(bytes, offset, 2));
}
std::uint32_t u32At(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(uintAt(bytes, offset, 4));
}
std::int32_t i32At(std::string_view bytes, std::size_t offset) {
  return static_cast<std::int32_t>(u32At(bytes, offset));
}
double f64At(std::string_view bytes, std::size_t offset) {
  return std::bit_cast<double>(uintAt(bytes, offset, 8));
}

std::u16string textAt(std::string_view bytes, std::size_t offset, std::size_t chars) {
  std::u16string text;
  for (std::size_t i = 0; i < chars; ++i) {
    const char16_t c = u16At(bytes, offset + 2 * i);
    // Past the end u16At() gives 0, so a field cut off by the end of the bytes stops here too,
    // however large chars is.
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

void putByte(std::string& bytes, std::size_t offset, std::uint8_t value) {
  putUint(bytes, offset, value, 1);
}
void putU16(std::string& bytes, std::size_t offset, std::uint16_t value) {
  putUint(bytes, offset, value, 2);
}
void putU32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  putUint(bytes, offset, value, 4);
}
void putI32(std::string& bytes, std::size_t offset, std::int32_t value) {
  putUint(bytes, offset, static_cast<std::uint32_t>(value), 4);
}
void putF64(std::string& bytes, std::size_t offset, double value) {
  putUint(bytes, offset, std::bit_cast<std::uint64_t>(value), 8);
}

void putText(std::string& bytes, std::size_t offset, std::size_t chars, std::u16string_view text) {
  if (chars == 0) return;
  // One place is kept for the closing zero: a field of 4 holds at most 3 characters.
  std::size_t count = std::min(text.size(), chars - 1);
  // Never keep the first half of a surrogate pair without its second.
  if (count > 0 && count < text.size() && text[count - 1] >= 0xD800 && text[count - 1] < 0xDC00) {
    // With chars 4, "ab" and a surrogate pair give count 3, which ends on the pair's first half,
    // so count drops to 2.
    --count;
  }
  // Runs over the whole field, so nothing of a longer earlier text stays behind the new one.
  for (std::size_t i = 0; i < chars; ++i) {
    putU16(bytes, offset + 2 * i, i < count ? text[i] : u'\0');
  }
}

}  // namespace design
