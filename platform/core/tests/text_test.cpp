// Tests of UTF-8/UTF-16 conversion, character-boundary cuts and bounded fields.
#include "platform/core/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>

using namespace plat;

// Feeds fixed inputs to the text helpers and compares the results with values written out by hand.
// Conversions are checked by round trip and also against exact units and bytes, because two
// matching mistakes would cancel out in a round trip. Input that does not fit the rules has a
// defined result: U+FFFD in conversions, a shorter text in cuts, and no value in number parsing.
TEST(core_text, ValidTextRoundTripsThroughUtf16) {
  const std::string samples[] = {"",
                                 "plain",
                                 "Grüße",
                                 "日本語",
                                 "emoji \xF0\x9F\x92\xBF disc",
                                 std::string("nul\0inside", 10)};
  for (const auto& s : samples) {
    EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(s)), s) << s;
    EXPECT_EQ(utf16ToUtf8(utf16FromLeBytes(utf16ToLeBytes(utf8ToUtf16(s)))), s) << s;
  }
  // U+1F4BF less 0x10000 is 0xF4BF; its upper ten bits, 0x3D, are added to 0xD800 and its lower
  // ten, 0xBF, to 0xDC00.
  EXPECT_EQ(utf8ToUtf16("\xF0\x9F\x92\xBF"), (std::u16string{0xD83D, 0xDCBF}));
  // The low byte comes first. The explicit length is needed because the expected bytes contain
  // NULs.
  EXPECT_EQ(utf16ToLeBytes(u"A\u00E9"), std::string("A\0\xE9\0", 4));
}

TEST(core_text, InvalidInputBecomesReplacementCharacter) {
  // In these cases each bad byte gives its own U+FFFD and reading goes on at the next byte, so the
  // '(' after a lone C3 is kept. The first literal is split because a hex escape would take the b
  // as another digit.
  struct Case {
    std::string in;
    std::u16string out;
  } cases[] = {
      {"a\xFF"
       "b",
       u"a\uFFFDb"},                                      // byte that never starts a character
      {"\xC3", u"\uFFFD"},                                // truncated at the end
      {"\xC3(", u"\uFFFD("},                              // lead without continuation
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong '/'
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(utf8ToUtf16(c.in), c.out) << c.in;

  // Unpaired surrogates in UTF-16 give U+FFFD too.
  EXPECT_EQ(utf16ToUtf8(std::u16string{u'x', 0xD800}), "x\xEF\xBF\xBD");
  EXPECT_EQ(utf16ToUtf8(std::u16string{0xDC00, u'y'}), "\xEF\xBF\xBDy");
  // An odd trailing byte is dropped.
  EXPECT_EQ(utf16FromLeBytes(std::string("A\0B", 3)), u"A");
}

TEST(core_text, CutsNeverSplitACharacter) {
  const std::string text = "a\xC3\xA9\xE6\x97\xA5";  // a, é (2 bytes), 日 (3 bytes)
  // The index is the room in bytes. Characters end at 1, 3 and 6, so room 2 falls back to 1, rooms
  // 4 and 5 to 3, and room 7 still gives the whole 6.
  const std::size_t expected[] = {0, 1, 1, 3, 3, 3, 6, 6};
  for (std::size_t max = 0; max < 8; ++max) {
    EXPECT_EQ(cutUtf8(text, max).size(), expected[max]) << max;
  }
  const std::u16string wide = {u'a', 0xD83D, 0xDCBF, u'b'};
  // Two units would part the surrogate pair, so only the a remains; three units hold the pair
  // whole.
  EXPECT_EQ(cutUtf16(wide, 2).size(), 1u);
  EXPECT_EQ(cutUtf16(wide, 3).size(), 3u);
}

TEST(core_text, FieldsAreCutTerminatedAndReadBounded) {
  char field[6];
  // Filled with x so that any byte copyToField leaves unwritten shows up; the unused rest has to
  // become zeros.
  std::memset(field, 'x', sizeof field);
  copyToField(field, "abc\xE6\x97\xA5");  // 日 would not fit whole: it is left out
  EXPECT_EQ(std::string(field, 6), std::string("abc\0\0\0", 6));
  copyToField(field, "abcdefgh");
  EXPECT_EQ(fieldText(field), "abcde");
  copyToField(field, std::string_view{});  // an empty view with no data at all clears the field
  EXPECT_EQ(std::string(field, 6), std::string(6, '\0'));

  // A field with no terminator is read only to its end.
  char full[4] = {'w', 'x', 'y', 'z'};
  EXPECT_EQ(fieldText(full), "wxyz");
}

TEST(core_text, CaseFoldingAndTrimAreAsciiOnly) {
  EXPECT_TRUE(equalsNoCase("Popup.Title", "POPUP.title"));
  EXPECT_FALSE(equalsNoCase("abc", "abcd"));
  EXPECT_FALSE(equalsNoCase("\xC3\x89", "\xC3\xA9"));  // É and é are not folded
  EXPECT_EQ(foldCase("Writer1 E:"), "writer1 e:");
  EXPECT_EQ(trim(" \t value x \t"), "value x");
  EXPECT_EQ(trim(" \t "), "");
  // Only blanks and tabs are trimmed; line breaks stay.
  EXPECT_EQ(trim("\nkeep\n"), "\nkeep\n");
}

TEST(core_text, UpperCaseTouchesAsciiLettersOnly) {
  EXPECT_EQ(upperCase("e:\\dvd-r Grüße 9z"), "E:\\DVD-R GRüßE 9Z");
  EXPECT_EQ(upperAscii('q'), 'Q');
  EXPECT_EQ(upperAscii('\xC3'), '\xC3');
}

TEST(core_text, NumbersAreWholeAndBoundedOrNotANumber) {
  // Blanks around the number and one sign are allowed, nothing else. A value outside the type
  // gives no number instead of the nearest one: 2147483647 is taken, 2147483648 is not.
  struct Case {
    const char* text;
    std::optional<int> value;
  } cases[] = {
      {"42", 42},         {" 7\t", 7},
      {"+3", 3},          {"-12", -12},
      {"", std::nullopt}, {" ", {}},
      {"12x", {}},        {"x12", {}},
      {"1 2", {}},        {"+-1", {}},
      {"--1", {}},        {"2147483647", 2147483647},
      {"2147483648", {}}, {"-2147483648", INT32_MIN},
      {"0x10", {}},       {"99999999999999999999999", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseNumber<int>(c.text), c.value) << c.text;

  // Both bounds are inclusive, so 100 passes where 150 does not.
  EXPECT_EQ(parseNumber<int>("150", 0, 100), std::nullopt);
  EXPECT_EQ(parseNumber<int>("100", 0, 100), 100);
  // A negative number must not wrap round to a large unsigned one; -0 is still zero.
  EXPECT_EQ(parseNumber<unsigned>("-1"), std::nullopt);
  EXPECT_EQ(parseNumber<unsigned>("-0"), 0u);
  EXPECT_EQ(parseNumber<std::uint32_t>("ffffffff", 0, UINT32_MAX, 16), 0xFFFFFFFFu);
  EXPECT_EQ(parseNumber<long long>("-9223372036854775808"), INT64_MIN);
}

TEST(core_text, LeadingNumberIgnoresWhatFollowsTheDigits) {
  EXPECT_EQ(leadingNumber<int>("12 copies"), 12);
  EXPECT_EQ(leadingNumber<int>("  -3x"), -3);
  EXPECT_EQ(leadingNumber<int>("copies 12"), std::nullopt);
  // Ignoring the rest of the text does not loosen the range: too large for the type, or outside
  // the given bounds, is still no number.
  EXPECT_EQ(leadingNumber<int>("3000000000"), std::nullopt);
  EXPECT_EQ(leadingNumber<int>("5", 1, 4), std::nullopt);
}

TEST(core_text, FormatGrowsToTheWholeResult) {
  EXPECT_EQ(format("[%s] %d%%", "E:", 40), "[E:] 40%");
  const std::string long_(5000, 'x');
  EXPECT_EQ(format("<%s>", long_.c_str()), "<" + long_ + ">");
  EXPECT_EQ(format("%s", ""), "");
}

TEST(core_text, LogTimeStampIsTheSuitesFormat) {
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so 2 is March. Single digits are padded with a
  // zero, which keeps the stamp at 19 characters.
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 7;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 1;
  EXPECT_EQ(logTimeStamp(t), "2024-03-07 09:05:01");
  EXPECT_EQ(logTimeStamp().size(), 19u);
}

TEST(core_text, SplitLinesAtLineFeeds) {
  using V = std::vector<std::string_view>;
  // Two line feeds in a row enclose an empty line, but a final one only ends its line, so "a\n" is
  // one line and empty text is none.
  EXPECT_EQ(plat::splitLines("a\nb c\n\nd"), (V{"a", "b c", "", "d"}));
  EXPECT_EQ(plat::splitLines("a\n"), (V{"a"}));
  EXPECT_TRUE(plat::splitLines("").empty());
}
