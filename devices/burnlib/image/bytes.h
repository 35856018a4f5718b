// Explicit little- and big-endian packing of the on-disc fields, and bounded
// unpacking of fields read from an image: a read past the end of the buffer
// yields false, never a read outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace burn::image::bytes {

// The put functions never grow `b` and check no bounds: the caller must have sized it to cover the
// whole field.
inline void put8(std::string& b, std::size_t at, std::uint8_t v) { b[at] = static_cast<char>(v); }
inline void put16le(std::string& b, std::size_t at, std::uint16_t v) {
  put8(b, at, v & 0xFF);
  put8(b, at + 1, v >> 8);
}
inline void put16be(std::string& b, std::size_t at, std::uint16_t v) {
  put8(b, at, v >> 8);
  put8(b, at + 1, v & 0xFF);
}
inline void put32le(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) put8(b, at + i, (v >> (8 * i)) & 0xFF);
}
inline void put32be(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) put8(b, at + i, (v >> (8 * (3 - i))) & 0xFF);
}
inline void put64le(std::string& b, std::size_t at, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) put8(b, at + i, (v >> (8 * i)) & 0xFF);
}
// ISO 9660 "both-byte orders" fields.
inline void put16both(std::string& b, std::size_t at, std::uint16_t v) {
  // The field takes four bytes: 0x0102 is stored as 02 01 01 02.
  put16le(b, at, v);
  put16be(b, at + 2, v);
}
inline void put32both(std::string& b, std::size_t at, std::uint32_t v) {
  put32le(b, at, v);
  put32be(b, at + 4, v);
}
inline void putBytes(std::string& b, std::size_t at, std::string_view v) {
  // While the text fits inside `b`, its length stays the same and later fields keep their offsets.
  // Text running past the end would lengthen `b`, and a start beyond the end throws.
  b.replace(at, v.size(), v);
}

// Bounded readers over a byte view.
class View {
 public:
  View() = default;
  // The view only borrows the bytes, so their buffer must outlive it and every view or string
  // taken from it.
  View(const void* data, std::size_t size)
      : p_(static_cast<const unsigned char*>(data)), n_(size) {}
  explicit View(std::string_view s) : View(s.data(), s.size()) {}

  std::size_t size() const { return n_; }
  // Comparing `len` with the remaining space avoids the sum `at + len`, which could wrap round;
  // testing `at` first keeps the subtraction from going below zero. With 10 bytes, 4 at position 8
  // fail because only 2 remain.
  bool has(std::size_t at, std::size_t len) const { return at <= n_ && len <= n_ - at; }
  // Outside the view the number readers give 0, the same as a stored zero; a caller that must tell
  // them apart asks `has` first.
  std::uint8_t u8(std::size_t at) const { return has(at, 1) ? p_[at] : 0; }
  std::uint16_t u16le(std::size_t at) const {
    return has(at, 2) ? static_cast<std::uint16_t>(p_[at] | (p_[at + 1] << 8)) : 0;
  }
  std::uint16_t u16be(std::size_t at) const {
    return has(at, 2) ? static_cast<std::uint16_t>((p_[at] << 8) | p_[at + 1]) : 0;
  }
  std::uint32_t u32le(std::size_t at) const {
    if (!has(at, 4)) return 0;
    std::uint32_t v = 0;
    // Going from the last byte down puts the first one lowest: 78 56 34 12 becomes 0x12345678.
    for (int i = 3; i >= 0; --i) v = (v << 8) | p_[at + i];
    return v;
  }
  std::uint64_t u64le(std::size_t at) const {
    if (!has(at, 8)) return 0;
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p_[at + i];
    return v;
  }
  std::string_view str(std::size_t at, std::size_t len) const {
    if (!has(at, len)) return {};
    return std::string_view(reinterpret_cast<const char*>(p_ + at), len);
  }
  // Positions in the result restart at 0 and its own length is the new bound, so a reader of one
  // record cannot run into the next. A range that does not fit gives an empty view, not a
  // shortened one.
  View sub(std::size_t at, std::size_t len) const {
    if (!has(at, len)) return View();
    return View(p_ + at, len);
  }

 private:
  const unsigned char* p_ = nullptr;
  std::size_t n_ = 0;
};

}  // namespace burn::image::bytes
