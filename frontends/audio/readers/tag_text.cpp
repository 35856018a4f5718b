// Tag text decoding; see tag_text.h.
#include "frontends/audio/readers/tag_text.h"

#include "platform/core/text.h"

namespace audioreaders {
namespace {

// Windows-1252's letters in 0x80 to 0x9F; the five unassigned bytes keep
// their C1 code (a control character, so tagText() makes it a blank).
constexpr char16_t kHighLetters[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

std::u16string fromWindows1252(std::string_view bytes) {
  std::u16string out;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0) break;
    out.push_back(b >= 0x80 && b < 0xA0 ? kHighLetters[b - 0x80] : static_cast<char16_t>(b));
  }
  return out;
}

std::u16string fromUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string out;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    const auto unit = static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    if (unit == 0) break;
    out.push_back(unit);
  }
  return out;
}

std::u16string fromUtf8(std::string_view bytes) {
  return plat::utf8ToUtf16(bytes.substr(0, bytes.find('\0')));
}

std::u16string tagText(std::u16string text) {
  for (char16_t& u : text) {
    if (u == u'|')
      u = u'/';
    else if (u < 0x20 || (u >= 0x7F && u < 0xA0))
      u = u' ';
  }
  return std::u16string(plat::cutUtf16(text, kTextUnits));
}

}  // namespace audioreaders
