// Little-endian fields of the label design format, read from and written
// into byte strings. Reads beyond the end of the bytes give zeros, so a
// short record never makes a reader run past its buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace design {

std::uint8_t byteAt(std::string_view bytes, std::size_t offset);
std::uint16_t u16At(std::string_view bytes, std::size_t offset);
std::uint32_t u32At(std::string_view bytes, std::size_t offset);
std::int32_t i32At(std::string_view bytes, std::size_t offset);
double f64At(std::string_view bytes, std::size_t offset);
// A UTF-16 text field of `chars` characters, up to its first zero character.
std::u16string textAt(std::string_view bytes, std::size_t offset, std::size_t chars);

// Writers into a byte string that is already large enough (offset + size).
void putByte(std::string& bytes, std::size_t offset, std::uint8_t value);
void putU16(std::string& bytes, std::size_t offset, std::uint16_t value);
void putU32(std::string& bytes, std::size_t offset, std::uint32_t value);
void putI32(std::string& bytes, std::size_t offset, std::int32_t value);
void putF64(std::string& bytes, std::size_t offset, double value);
// At most chars - 1 characters (never half a surrogate pair), then zeros up
// to the end of the field.
void putText(std::string& bytes, std::size_t offset, std::size_t chars, std::u16string_view text);

}  // namespace design
