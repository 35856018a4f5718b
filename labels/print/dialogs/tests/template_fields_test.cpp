// Template defaults: the macro table, the field bars a defaults line gives,
// and the disc number that "|p" becomes.
#include "labels/print/dialogs/model/template_fields.h"

#include <gtest/gtest.h>

#include "platform/core/files.h"
#include "tests/support/test_env.h"

using namespace labeldialogs;

namespace {

// The weekday comes from the caller and must fit the date by hand, as in 2 for Tuesday, 5 March
// 2024. Seconds are fixed at 0, since no macro in the table shows them.
std::tm at(int year, int month, int day, int hour, int minute, int weekday) {
  return testenv::calendarTime({year, month, day, hour, minute, 0, weekday});
}

// Gives the text of the first bar only, so lines with several defaults need expandDefaultsLine
// itself. The marker "(no bar)" keeps a line without any bar apart from a bar with empty text,
// which is what "|N" gives.
std::u16string expandOne(std::string_view line, const std::tm& when, const MacroTexts& texts = {}) {
  const TemplateFields fields = expandDefaultsLine(line, when, texts, u"Field");
  return fields.bars.empty() ? u"(no bar)" : fields.bars.front().text;
}

}  // namespace

TEST(TemplateMacros, EveryMacroExpandsAsTheTableSays) {
  const std::tm tuesday = at(2024, 3, 5, 13, 7, 2);  // 5 March 2024, 13:07
  MacroTexts texts{u"DVD", u"Holiday 2024", u"4.2 GB"};
  const struct {
    const char* macro;
    std::u16string expected;
  } cases[] = {
      {"Y", u"2024"},
      {"y", u"24"},
      {"m", u"03"},
      {"n", u"3"},
      {"d", u"05"},
      {"j", u"5"},
      {"G", u"13"},
      {"H", u"13"},
      {"g", u"1"},
      {"h", u"01"},
      {"i", u"07"},
      {"l", u"Tuesday"},
      {"D", u"Tue"},
      {"F", u"March"},
      {"M", u"Mar"},
      {"A", u"PM"},
      {"a", u"pm"},
      {"T", u"DVD"},
      {"t", u"Holiday 2024"},
      {"S", u"4.2 GB"},
      {"N", u""},
      {"P", u""},
      {"K", u"00"},
      {"k", u"0"},
      {"s", u"Orvane Pro 3"},
      {"p", u"|p"},
      {"^", u""},
      {"|", u"|"},
      {"Q", u"Q"},
  };
  // Each macro is put alone between quotes, so "Y" is tested as the default "|Y" and gives exactly
  // one bar.
  for (const auto& c : cases) {
    const std::string line = std::string("\"|") + c.macro + "\"";
    EXPECT_EQ(expandOne(line, tuesday, texts), c.expected) << c.macro;
  }
  // The host texts are cut to their rooms (15, 15 and 23 units).
  MacroTexts longTexts{u"0123456789ABCDEFG", u"", u"0123456789012345678901234567"};
  // The 17 units for "|T" lose their last two and the 28 for "|S" their last five. The second text
  // starts right after the first, so a cut neither pads nor separates.
  EXPECT_EQ(expandOne("\"|T|S\"", tuesday, longTexts), u"0123456789ABCDE01234567890123456789012");
}

TEST(TemplateMacros, TheHoursOfTheDayHalves) {
  // The 12-hour macros take the hour modulo 12: midnight and noon both show 0, and only AM or PM
  // tells them apart.
  EXPECT_EQ(expandOne("\"|g:|i |A\"", at(2024, 3, 5, 0, 5, 2)), u"0:05 AM");
  EXPECT_EQ(expandOne("\"|g:|i |A\"", at(2024, 3, 5, 12, 30, 2)), u"0:30 PM");
  // "|h" pads to two digits where "|g" does not, so 13 becomes 01.
  EXPECT_EQ(expandOne("\"|h|a\"", at(2024, 3, 5, 13, 0, 2)), u"01pm");
}

TEST(TemplateFieldBars, ALineGivesOneBarPerDefault) {
  const std::tm when = at(2024, 3, 5, 9, 0, 2);
  // The comma and the space between the two quoted defaults end up in neither bar. Captions add a
  // number, counted from 1, to the given word.
  const TemplateFields two = expandDefaultsLine("\"Date |Y-|m-|d\", \"By |s\"", when, {}, u"Field");
  ASSERT_EQ(two.bars.size(), 2u);
  EXPECT_EQ(two.nFieldCount, 2);
  EXPECT_EQ(two.bars[0].caption, u"Field 1");
  EXPECT_EQ(two.bars[0].text, u"Date 2024-03-05");
  EXPECT_EQ(two.bars[1].caption, u"Field 2");
  EXPECT_EQ(two.bars[1].text, u"By Orvane Pro 3");

  // The first bar escapes the second, and the x after the pair is plain text, not a macro.
  EXPECT_EQ(expandOne("\"||x\"", when), u"|x");
  EXPECT_EQ(expandOne("\"100%\"", when), u"100%");
  // "|^" leaves no text of its own but disables the whole bar.
  const TemplateFields fixed = expandDefaultsLine("\"|^fixed\"", when, {}, u"Feld");
  EXPECT_FALSE(fixed.bars[0].enabled);
  EXPECT_EQ(fixed.bars[0].text, u"fixed");
  EXPECT_EQ(fixed.bars[0].caption, u"Feld 1");

  // The last default lacks its closing quote: a bar, but not a field.
  const TemplateFields open = expandDefaultsLine("\"a\",\"b", when, {}, u"Field");
  // bars.size() and nFieldCount differ here, 2 against 1, so one cannot stand in for the other.
  EXPECT_EQ(open.bars.size(), 2u);
  EXPECT_EQ(open.nFieldCount, 1);
  EXPECT_FALSE(open.bars[1].closed);
  // No quote at all: no bars.
  EXPECT_EQ(expandDefaultsLine("no defaults here", when, {}, u"Field").bars.size(), 0u);
  // A quote ends a default even after a bar: the macro is dropped.
  EXPECT_EQ(expandOne("\"x|\"", when), u"x");
}

TEST(TemplateFieldBars, LimitsAndEightBitText) {
  const std::tm when = at(2024, 3, 5, 9, 0, 2);
  std::string many;
  // 120 defaults, each followed by a comma, the last one too. Those past the 99th are dropped
  // without an error.
  for (int i = 0; i < 120; ++i) many += "\"" + std::to_string(i) + "\",";
  const TemplateFields fields = expandDefaultsLine(many, when, {}, u"Field");
  EXPECT_EQ(fields.bars.size(), 99u);
  EXPECT_EQ(fields.nFieldCount, 99);
  EXPECT_EQ(fields.bars.back().caption, u"Field 99");

  EXPECT_EQ(expandOne("\"" + std::string(300, 'x') + "\"", when).size(), kFieldTextRoom);
  // The literal is split before the "e", which would otherwise be read as another hex digit of the
  // escape.
  EXPECT_EQ(expandOne("\"Gr\xc3\xbc\xc3\x9f"
                      "e\"",
                      when),
            u"Gr\u00fc\u00dfe");  // UTF-8
  // The same word in single bytes: FC and DF do not form valid UTF-8 here, so the text is taken as
  // Latin-1 and comes out equal.
  EXPECT_EQ(expandOne("\"Gr\xfc\xdf"
                      "e\"",
                      when),
            u"Gr\u00fc\u00dfe");  // Latin-1 bytes
}

TEST(TemplateFieldBars, TheDefaultsFileLiesBesideTheTemplate) {
  EXPECT_EQ(templateDefaultsPath("/d/Labels/Cover.jve"),
            std::filesystem::path("/d/Labels/Cover.txt"));
  const auto file = testenv::root() / "Cover.txt";
  ASSERT_TRUE(plat::atomicReplace(file, "\"one\",\"two\"\r\n\"ignored\"\r\n"));
  // Only the first line counts, and it comes back without its CR LF.
  EXPECT_EQ(readDefaultsLine(file), "\"one\",\"two\"");
  // A missing file and a folder in the file's place both give no value, which differs from an
  // empty line.
  EXPECT_FALSE(readDefaultsLine(testenv::root() / "missing.txt"));
  EXPECT_FALSE(readDefaultsLine(testenv::root()));
}

