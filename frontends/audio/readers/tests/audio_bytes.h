// Audio files built byte by byte for the readers' tests, fuzz seeds and
// benchmarks: MPEG audio frames (any version, layer, bitrate, sample rate),
// Xing frames, ID3v2 tags of each version, ID3v1 tags, APEv2 tags and ASF
// headers, each field where a test can reach it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace audiobytes {

inline void putLe(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void putBe(std::string& out, std::uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline std::string syncsafe(std::uint32_t v) {
  std::string out;
  for (int shift : {21, 14, 7, 0}) out.push_back(static_cast<char>((v >> shift) & 0x7F));
  return out;
}

// One MPEG audio frame header's fields.
struct Mpeg {
  int version = 3;       // version bits: 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
  int layer = 3;         // 1 to 3
  int bitrateIndex = 9;  // 128 kbit/s for MPEG-1 Layer III
  int rateIndex = 0;     // 44100 Hz for MPEG-1
  bool mono = false;
  bool padding = false;
};

inline std::uint32_t headerOf(const Mpeg& m) {
  return 0xFFE00000u | std::uint32_t(m.version) << 19 | std::uint32_t(4 - m.layer) << 17 |
         1u << 16 /* no CRC */ | std::uint32_t(m.bitrateIndex) << 12 |
         std::uint32_t(m.rateIndex) << 10 | std::uint32_t(m.padding) << 9 |
         std::uint32_t(m.mono ? 3 : 0) << 6;
}

// The frame's size by the published tables.
inline std::uint32_t frameBytes(const Mpeg& m) {
  static const std::uint32_t rates[4][3] = {
      {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
  static const std::uint32_t v1[3][15] = {
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
  static const std::uint32_t v2[3][15] = {
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
  const std::uint32_t rate = rates[m.version][m.rateIndex];
  const std::uint32_t kbps = (m.version == 3 ? v1 : v2)[m.layer - 1][m.bitrateIndex];
  const std::uint32_t pad = m.padding ? 1 : 0;
  if (m.layer == 1) return (kbps * 12000 / rate + pad) * 4;
  if (m.layer == 2) return kbps * 144000 / rate + pad;
  return kbps * 144000 / (rate * (m.version == 3 ? 1 : 2)) + pad;
}

inline std::string frame(const Mpeg& m, char fill = '\x55') {
  std::string f;
  putBe(f, headerOf(m), 4);
  f.resize(frameBytes(m), fill);
  return f;
}

inline std::string frames(const Mpeg& m, std::size_t count) {
  const std::string one = frame(m);
  std::string out;
  out.reserve(one.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += one;
  return out;
}

// A Layer III frame holding a Xing header with `count` frames.
inline std::string xingFrame(const Mpeg& m, std::uint32_t count, std::uint32_t flags = 1) {
  std::string f = frame(m, '\0');
  const std::size_t side = m.version == 3 ? (m.mono ? 17 : 32) : (m.mono ? 9 : 17);
  std::string xing = "Xing";
  putBe(xing, flags, 4);
  putBe(xing, count, 4);
  f.replace(4 + side, xing.size(), xing);
  return f;
}

// A text frame's data: the encoding byte, then the bytes.
inline std::string text(int encoding, const std::string& bytes) {
  return std::string(1, static_cast<char>(encoding)) + bytes;
}

// An ID3v2 tag of `major` (2, 3 or 4) with frames (id, data) and padding.
inline std::string id3v2(int major, const std::vector<std::pair<std::string, std::string>>& frames,
                         std::size_t padding = 0) {
  std::string body;
  for (const auto& [id, data] : frames) {
    body += id;
    if (major == 2) {
      putBe(body, data.size(), 3);
    } else if (major == 3) {
      putBe(body, data.size(), 4);
      body += std::string(2, '\0');
    } else {
      body += syncsafe(static_cast<std::uint32_t>(data.size()));
      body += std::string(2, '\0');
    }
    body += data;
  }
  body += std::string(padding, '\0');
  std::string tag = "ID3";
  tag.push_back(static_cast<char>(major));
  tag += std::string(2, '\0');
  tag += syncsafe(static_cast<std::uint32_t>(body.size()));
  return tag + body;
}

// The 128-byte ID3v1 tag; the fields padded with `pad`.
inline std::string id3v1(const std::string& title, const std::string& artist, char pad = '\0') {
  std::string tag = "TAG";
  for (const std::string* field : {&title, &artist}) {
    std::string f = field->substr(0, 30);
    f.resize(30, pad);
    tag += f;
  }
  tag.resize(128, '\0');
  return tag;
}

// An APEv2 tag (items and footer) with items (key, value).
inline std::string apeTag(const std::vector<std::pair<std::string, std::string>>& items) {
  std::string body;
  for (const auto& [key, value] : items) {
    putLe(body, value.size(), 4);
    putLe(body, 0, 4);
    body += key;
    body.push_back('\0');
    body += value;
  }
  std::string footer = "APETAGEX";
  putLe(footer, 2000, 4);
  putLe(footer, body.size() + 32, 4);
  putLe(footer, items.size(), 4);
  putLe(footer, 0, 4);
  footer += std::string(8, '\0');
  return body + footer;
}

// ASF objects: a GUID (as the file holds it) and the data.
inline const std::string kAsfHeader("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C",
                                    16);
inline const std::string kAsfFileProperties(
    "\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11\x8E\xE4\x00\xC0\x0C\x20\x53\x65", 16);
inline const std::string kAsfContentDescription(
    "\x33\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);

inline std::string asfObject(const std::string& guid, const std::string& data) {
  std::string o = guid;
  putLe(o, 24 + data.size(), 8);
  return o + data;
}
// The file properties' data with the play duration (100 ns units) at its
// offset 40.
inline std::string asfFileProperties(std::uint64_t duration) {
  std::string data(40, '\0');
  putLe(data, duration, 8);
  data.resize(80, '\0');
  return asfObject(kAsfFileProperties, data);
}
// The content description with UTF-16LE title and author (byte strings).
inline std::string asfContentDescription(const std::string& title, const std::string& author) {
  std::string data;
  for (std::size_t n : {title.size(), author.size(), std::size_t(0), std::size_t(0), std::size_t(0)})
    putLe(data, n, 2);
  return asfObject(kAsfContentDescription, data + title + author);
}
// The header object around `objects`, announcing `count` (all by default).
inline std::string asfHeader(const std::vector<std::string>& objects,
                             std::optional<std::uint32_t> count = std::nullopt) {
  std::string body;
  for (const auto& o : objects) body += o;
  std::string h = kAsfHeader;
  putLe(h, 30 + body.size(), 8);
  putLe(h, count.value_or(static_cast<std::uint32_t>(objects.size())), 4);
  h += "\x01\x02";
  return h + body;
}

// UTF-16 bytes of an ASCII or Latin-1 text (little- or big-endian).
inline std::string utf16(const std::u16string& text, bool bigEndian = false, bool zero = true) {
  std::string out;
  for (char16_t u : text) (bigEndian ? putBe : putLe)(out, u, 2);
  if (zero) out += std::string(2, '\0');
  return out;
}

}  // namespace audiobytes
