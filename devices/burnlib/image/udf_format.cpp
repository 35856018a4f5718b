// UDF building blocks; see udf_format.h.
#include "devices/burnlib/image/udf_format.h"

#include "devices/burnlib/image/bytes.h"

namespace burn::image::udf {

// Builds and checks small UDF structures held in byte strings. finishTag has to run last on a
// descriptor, because its CRC covers the body already written and its checksum covers the tag, CRC
// included. Text goes through compressed, which dstring fits into a fixed field, and decompress
// turns it back.
std::uint16_t crc(std::string_view data) {
  std::uint16_t c = 0;
  for (unsigned char byte : data) {
    c ^= static_cast<std::uint16_t>(byte << 8);
    for (int i = 0; i < 8; ++i)
      c = (c & 0x8000) ? static_cast<std::uint16_t>((c << 1) ^ 0x1021)
                       : static_cast<std::uint16_t>(c << 1);
  }
  return c;
}

void finishTag(std::string& desc, std::uint16_t id, std::uint32_t location, std::size_t length) {
  bytes::put16le(desc, 0, id);
  bytes::put16le(desc, 2, 2);
  bytes::put16le(desc, 6, 1);
  // The length includes the tag, so it must be at least 16; 512 gives a CRC over 496 bytes.
  const std::size_t crcLength = length - 16;
  bytes::put16le(desc, 8, crc(std::string_view(desc).substr(16, crcLength)));
  bytes::put16le(desc, 10, static_cast<std::uint16_t>(crcLength));
  bytes::put32le(desc, 12, location);
  // Byte 4 holds the sum itself and is left out; every other tag field must be in place by now.
  unsigned sum = 0;
  for (int i = 0; i < 16; ++i)
    if (i != 4) sum += static_cast<unsigned char>(desc[i]);
  bytes::put8(desc, 4, static_cast<std::uint8_t>(sum & 0xFF));
}

bool tagChecksumOk(std::string_view tag) {
  if (tag.size() < 16) return false;
  unsigned sum = 0;
  for (int i = 0; i < 16; ++i)
    if (i != 4) sum += static_cast<unsigned char>(tag[i]);
  return static_cast<unsigned char>(tag[4]) == (sum & 0xFF);
}

std::string compressed(std::u16string_view text) {
  // One unit above 0xFF makes the whole text 16-bit, high byte first. "AB" becomes 08 41 42.
  bool narrow = true;
  for (char16_t c : text)
    if (c > 0xFF) narrow = false;
  std::string out(1, static_cast<char>(narrow ? 8 : 16));
  for (char16_t c : text) {
    if (!narrow) out.push_back(static_cast<char>(c >> 8));
    out.push_back(static_cast<char>(c & 0xFF));
  }
  return out;
}

std::u16string decompress(std::string_view b) {
  std::u16string out;
  if (b.empty()) return out;
  const unsigned id = static_cast<unsigned char>(b[0]);
  if (id == 8) {
    for (std::size_t i = 1; i < b.size(); ++i) out.push_back(static_cast<unsigned char>(b[i]));
  } else if (id == 16) {
    // An odd byte at the end is dropped; an unknown compression id gives empty text.
    for (std::size_t i = 1; i + 1 < b.size(); i += 2)
      out.push_back(static_cast<char16_t>((static_cast<unsigned char>(b[i]) << 8) |
                                          static_cast<unsigned char>(b[i + 1])));
  }
  return out;
}

std::string dstring(std::u16string_view text, std::size_t size) {
  std::string out(size, '\0');
  if (text.empty()) return out;
  std::string c = compressed(text);
  const std::size_t unit = (c[0] == 16) ? 2 : 1;
  // The size must be at least 2. A field of 32 keeps 30 narrow or 15 wide units.
  std::size_t keep = (size - 2) / unit;  // room left by the compression id and the length byte
  if (text.size() > keep) {
    // Does not cut a surrogate pair in half: a high surrogate at the end goes too.
    if (keep > 0 && text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF) --keep;
    c = compressed(text.substr(0, keep));
  }
  bytes::putBytes(out, 0, c);
  bytes::put8(out, size - 1, static_cast<std::uint8_t>(c.size()));
  return out;
}

std::string charspec() {
  std::string out(64, '\0');
  bytes::putBytes(out, 1, "OSTA Compressed Unicode");
  return out;
}

std::string regid(std::string_view identifier, std::string_view suffix) {
  std::string out(32, '\0');
  // Byte 0 stays zero; 1 + 23 + 8 bytes fill the 32.
  bytes::putBytes(out, 1, identifier.substr(0, 23));
  bytes::putBytes(out, 24, suffix.substr(0, 8));
  return out;
}

// The explicit length keeps the zero byte, where a plain C string would end.
std::string domainId() { return regid("*OSTA UDF Compliant", std::string("\x02\x01\x00", 3)); }

std::string implementationId() { return regid("*Velmora Burn Image", std::string("\x00\x00", 2)); }

}  // namespace burn::image::udf
