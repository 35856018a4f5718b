// UTF-8 / UTF-16 conversion, character-boundary cuts and bounded fields.
#include "platform/core/text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace plat {
namespace {

// Converts text between UTF-8, UTF-16 and little-endian bytes, cuts it on character boundaries,
// fills and reads fixed-size fields, and formats and parses numbers and times. UTF-8 is read
// through decodeUtf8 and written through appendUtf8, one code point at a time, and bad input turns
// into a replacement character rather than an error. Number parsing runs through digits, which
// yields a sign and an unsigned magnitude that parseSigned and parseUnsigned then check. No state
// is kept between calls, and returned views point into the caller's text, which must outlive them.
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 character at `pos`; advances `pos` past it. Invalid or
// truncated sequences, overlong forms, surrogates and values past U+10FFFF
// give U+FFFD and consume exactly one byte, so decoding always progresses.
char32_t decodeUtf8(std::string_view s, std::size_t& pos) {
  // Plain char may be signed, so without the cast a byte such as 0xE2 could turn negative and pass
  // the ASCII test below.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int length = 0;
  char32_t cp = 0;
  // The smallest code point that needs this many bytes. C0 80 decodes to 0, which is below 0x80,
  // so it is refused as overlong.
  char32_t minimum = 0;
  if ((b0 & 0xE0) == 0xC0) {
    length = 2;
    cp = b0 & 0x1F;
    minimum = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3;
    cp = b0 & 0x0F;
    minimum = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4;
    cp = b0 & 0x07;
    minimum = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  // Checked before any continuation byte is read, so a character cut off at the end of the text
  // never leads to a read past it.
  if (pos + length > s.size()) {
    ++pos;
    return kReplacement;
  }
  for (int i = 1; i < length; ++i) {
    const unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Only the assembled value shows these errors: ED A0 80 has well-formed bytes but gives 0xD800,
  // half of a surrogate pair.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += length;
  return cp;
}

// Does not validate cp, so callers must pass a real code point. Example: U+20AC takes the
// three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Independent of the locale. Bytes of multi-byte UTF-8 characters lie outside A to Z and pass
// through unchanged.
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::u16string utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // Enough for any input: one byte gives at most one unit, and a four-byte character gives two.
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const char32_t cp = decodeUtf8(utf8, pos);
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 here; its upper ten bits are 0x3D and its lower ten 0x200, giving
      // the pair D83D DE00.
      const char32_t v = cp - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    if (isHighSurrogate(u) && i + 1 < utf16.size() && isLowSurrogate(utf16[i + 1])) {
      // Reverses the split in utf8ToUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is
      // U+1F600.
      const char32_t cp =
          0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(utf16[i + 1]) - 0xDC00);
      appendUtf8(out, cp);
      // The low half has been used as well; without this step it would be seen next as unpaired
      // and add a U+FFFD.
      ++i;
    } else if (isHighSurrogate(u) || isLowSurrogate(u)) {
      appendUtf8(out, kReplacement);
    } else {
      appendUtf8(out, u);
    }
  }
  return out;
}

std::u16string utf16FromLeBytes(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size() / 2);
  // Written as i + 1 < size because size() - 1 would wrap around on empty input.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Unsigned, so that a low byte of 0x80 or more does not sign-extend and overwrite the high
    // byte.
    const auto lo = static_cast<unsigned char>(bytes[i]);
    const auto hi = static_cast<unsigned char>(bytes[i + 1]);
    out.push_back(static_cast<char16_t>(lo | (hi << 8)));
  }
  return out;
}

std::string utf16ToLeBytes(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (const char16_t u : text) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>((u >> 8) & 0xFF));
  }
  return out;
}

std::string_view cutUtf8(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // Step back over continuation bytes: the cut falls before the lead byte of
  // the character that would be split.
  std::size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  // A run of stray continuation bytes longer than a character is not a
  // character being split: cut at the limit as is.
  if (maxBytes - end > 3) end = maxBytes;
  // For "a" followed by E2 82 AC and a limit of 3, the scan steps from index 3 back to the lead
  // byte at 1, so just "a" is kept.
  return text.substr(0, end);
}

std::u16string_view cutUtf16(std::u16string_view text, std::size_t maxUnits) {
  if (text.size() <= maxUnits) return text;
  std::size_t end = maxUnits;
  // Reading text[end] is in range because the text is longer than the limit here. A high surrogate
  // with no low one after it is not a pair and stays.
  if (end > 0 && isHighSurrogate(text[end - 1]) && isLowSurrogate(text[end])) --end;
  return text.substr(0, end);
}

void copyToField(char* field, std::size_t size, std::string_view text) {
  if (field == nullptr || size == 0) return;
  // One byte is held back for the terminator; size is at least 1 here, so the subtraction cannot
  // wrap.
  const std::string_view part = cutUtf8(text, size - 1);
  // An empty view may carry a null pointer, which memcpy must never see.
  if (!part.empty()) std::memcpy(field, part.data(), part.size());
  // Clears the whole tail, not just one byte, so no earlier content of the field remains after the
  // text.
  std::memset(field + part.size(), 0, size - part.size());
}

std::string fieldText(const char* field, std::size_t size) {
  if (field == nullptr) return {};
  const void* end = std::memchr(field, 0, size);
  const std::size_t length =
      end ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : size;
  return std::string(field, length);
}

std::string foldCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), asciiLower);
  return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  // Folding never changes the length, so texts of different sizes cannot match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upperCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), upperAscii);
  return out;
}

std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  // For a text of blanks alone, begin has reached the end and the result is an empty view.
  return text.substr(begin, end - begin);
}

std::string numbered(std::string_view prefix, long long number) {
  std::string text(prefix);
  text += std::to_string(number);
  return text;
}

std::string format(const char* pattern, ...) {
  std::va_list args;
  va_start(args, pattern);
  std::va_list again;
  // The first vsnprintf uses up args, so a second pass needs its own copy, taken beforehand.
  va_copy(again, args);
  char small[256];
  const int needed = std::vsnprintf(small, sizeof small, pattern, args);
  va_end(args);
  std::string out;
  if (needed < 0) {
    va_end(again);
    return out;
  }
  // needed leaves out the terminator: 255 characters still fit in the buffer, 256 take the second
  // pass.
  if (static_cast<std::size_t>(needed) < sizeof small) {
    out.assign(small, static_cast<std::size_t>(needed));
  } else {
    // The extra byte is for the terminator vsnprintf writes; the last resize drops it again.
    out.resize(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(out.data(), out.size(), pattern, again);
    out.resize(static_cast<std::size_t>(needed));
  }
  va_end(again);
  return out;
}

std::tm localNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

std::string clockTime(const std::tm& local) {
  return format("%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
}

std::string logTimeStamp(const std::tm& local) {
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 print as 2024-03.
  return format("%d-%02d-%02d ", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         clockTime(local);
}

std::string logTimeStamp() { return logTimeStamp(localNow()); }

namespace text_detail {
namespace {

// The digits of a number text: blanks and tabs before (and, for a whole
// text, after) dropped, a leading '+' dropped; `negative` tells of a '-'.
// Nothing when no digit follows, or a whole text holds more than the number.
template <typename Value>
std::optional<Value> digits(std::string_view text, int base, bool whole, bool& negative) {
  // With nothing but blanks the search returns npos, and substr would throw on that; min turns it
  // into the text's end.
  text = whole ? trim(text) : text.substr(std::min(text.find_first_not_of(" \t"), text.size()));
  negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // from_chars takes no sign of its own here: "+-5" and "--5" are no numbers.
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  Value value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // Covers both a text with no digit in front and a number too large for Value.
  if (ec != std::errc()) return std::nullopt;
  // Trailing text such as " copies" after 12 is refused only when the whole text must be the
  // number.
  if (whole && end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<long long> parseSigned(std::string_view text, int base, bool whole) {
  bool negative = false;
  const auto magnitude = digits<unsigned long long>(text, base, whole, negative);
  if (!magnitude) return std::nullopt;
  constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
  if (negative) {
    // The negative range reaches one further than the positive. 9223372036854775808 fits no long
    // long before negation, so the minimum is returned directly.
    if (*magnitude > kMax + 1) return std::nullopt;
    return *magnitude == kMax + 1 ? std::numeric_limits<long long>::min()
                                  : -static_cast<long long>(*magnitude);
  }
  if (*magnitude > kMax) return std::nullopt;
  return static_cast<long long>(*magnitude);
}

std::optional<unsigned long long> parseUnsigned(std::string_view text, int base, bool whole) {
  bool negative = false;
  const auto magnitude = digits<unsigned long long>(text, base, whole, negative);
  // "-0" is accepted as 0, while "-5" gives nothing instead of wrapping to a huge value.
  if (!magnitude || (negative && *magnitude != 0)) return std::nullopt;
  return magnitude;
}

}  // namespace text_detail

// "a\n\nb\n" gives "a", "" and "b". A carriage return before a line feed stays in its line.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace plat
