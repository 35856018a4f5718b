// The one-line text items: their texts, their size and where their ink lies.
#include "labels/render/engine/text_items.h"

#include "labels/render/design/tests/every_kind.h"
#include "labels/render/engine/fonts.h"
#include "labels/render/engine/language_texts.h"
#include "labels/render/engine/tests/render_fixture.h"
#include "platform/registry/registry.h"
#include "tests/support/test_env.h"

using namespace ulvic;
using namespace ulvic::testing;
using namespace design;

namespace {

// Checks the one-line text items at two levels. The text functions are called directly with
// patterns and fixed moments and their strings compared, while the drawing tests render whole
// designs and look at the pixels. Where an item's text is known in advance, its image must equal
// that of a plain text item with the same words, place and size, so no stored pictures are needed.
// Merge data and language files are written to the test root before the rendering or lookup that
// reads them.
std::tm at(int year, int month, int day, int weekday, int hour, int minute) {
  return testenv::calendarTime({year, month, day, hour, minute, 0, weekday});
}

// Stands for a language file without entries: every lookup gives back the English fallback.
const NameLookup kEnglish = [](std::string_view, std::string_view fallback) {
  return std::string(fallback);
};

}  // namespace

TEST(TextItemTexts, CounterDateAndTime) {
  struct Counter {
    const char16_t* pattern;
    int value;
    const char* text;
  };
  for (const Counter c : {Counter{u"No. ???", 7, "No. 007"}, Counter{u"A?B??", 7, "A07B"},
                          Counter{u"?\?-?", 12, "12-"}, Counter{u"???", -3, "-03"},
                          Counter{u"Disc", 5, "Disc"}, Counter{u"#?", 2147483647, "#2147483647"}}) {
    EXPECT_EQ(counterText(c.pattern, c.value), c.text) << c.text;
  }
  const std::tm monday = at(2009, 12, 7, 1, 12, 5);
  EXPECT_EQ(expandDate(u"D, d M Y", monday, false, kEnglish), "Mon, 07 Dec 2009");
  EXPECT_EQ(expandDate(u"l j F y", monday, false, kEnglish), "Monday 7 December 09");
  // Knows Monday alone, so the month in the same pattern shows the fallback at work.
  const NameLookup german = [](std::string_view key, std::string_view fallback) {
    return key == "SpecialFieds.DateDay.Monday" ? std::string("Montag") : std::string(fallback);
  };
  EXPECT_EQ(expandDate(u"l, F", monday, true, german), "Montag, December");
  // Hours are taken modulo 12, so 12:05 reads "0:05" and half past midnight "00:30".
  EXPECT_EQ(expandTime(u"g:i a", monday, false, "AM", "PM"), "0:05 pm");
  EXPECT_EQ(expandTime(u"h:i A", at(2009, 12, 7, 1, 0, 30), false, "AM", "PM"), "00:30 AM");
  // With localized texts, "a" and "A" give the same word, in the case it was passed in.
  EXPECT_EQ(expandTime(u"H:i a", at(2009, 12, 7, 1, 23, 59), true, "vorm.", "nachm."),
            "23:59 nachm.");
}

TEST(LanguageTexts, SectionFromTheMachineKeyAndTextsFromTheFile) {
  const auto folder = testenv::root();
  const char* key = "SOFTWARE\\Velmora Systems\\OvLabeler";
  // A key left by an earlier run would choose another section, so it goes first; without it the
  // texts come from [English].
  plat::RegistryKey::deleteTree(plat::RegRoot::LocalMachine, key);
  writeFile(folder / "Language.ini",
            "[English]\nSpecialFieds.TimeMorning=morning\n[Deutsch]\nSpecialFieds.TimeMorning="
            "vormittags\n");
  EXPECT_EQ(LanguageTexts(folder / "Language.ini").text("SpecialFieds.TimeMorning", "AM", 32),
            "morning");
  plat::RegistryKey::create(plat::RegRoot::LocalMachine, key)->setString("Language", "Deutsch");
  LanguageTexts german(folder / "Language.ini");
  EXPECT_EQ(german.section(), "Deutsch");
  // The room of 8 includes the terminating byte, which leaves 7 letters of "vormittags".
  EXPECT_EQ(german.text("SpecialFieds.TimeMorning", "AM", 8), "vormitt");  // cut to its room
  EXPECT_EQ(german.text("SpecialFieds.Missing", "AM", 32), "AM");
  // The key is machine-wide state that other tests would see, so it is removed again.
  plat::RegistryKey::deleteTree(plat::RegRoot::LocalMachine, key);
}

class FitFontSizeTest : public DrawingTest {};

TEST_F(FitFontSizeTest, CellReachesTheLimitButNeverPassesIt) {
  for (const char16_t* face : {u"Arial", u"Times New Roman", u"Courier New", u"NoSuchFace"}) {
    for (const int size : {1, 3, 5, 12, 40}) {
      LogicalFont font;
      font.face = face;
      const auto fitted = fitFontSize(font, size, "W");
      ASSERT_TRUE(fitted);
      // The limit in whole pixels: 1 mm gives 11, 40 mm gives 472.
      const int limit = size * 1417 / 120;
      EXPECT_LE(fitted->sample.height, limit) << size;
      font.height = heightForPoints(fitted->points + 1);
      // Reaching the limit exactly is allowed here, since a font's height may stay the same from
      // one point size to the next.
      EXPECT_GE(textExtent(font, "W").height, limit) << size;  // one size more reaches it
    }
  }
  EXPECT_FALSE(fitFontSize(LogicalFont{}, 0, "W"));
  EXPECT_FALSE(fitFontSize(LogicalFont{}, -4, "W"));
}

class TextItemTest : public DrawingTest {};

// The rectangle runs from pixel 354 to 377, yet ink must show beyond 477. The bottom bound is 70
// pixels below the top, the limit for 6 mm.
TEST_F(TextItemTest, TextStandsFromItsTopLeftCornerAndIsNeitherClippedNorAligned) {
  DesignWriter w = fullDisc();
  // The rectangle is far narrower than the text: the text runs on past it.
  w.plainText({300, 400, 320, 420}, plainTextBody(u"Wide text here", 6));
  const QImage image = renderDesign(w.bytes()).image;
  const QRect ink = inkBox(image);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.left(), px(300));
  EXPECT_LE(ink.left(), px(300) + 8);
  EXPECT_GE(ink.top(), px(400));
  EXPECT_LT(ink.bottom(), px(400) + 6 * 1417 / 120);
  EXPECT_GT(ink.right(), px(320) + 100);
}

// What a plain text item draws at the same place and size.
QImage plainRendering(std::u16string text) {
  DesignWriter w = fullDisc();
  w.plainText({100, 500, 900, 600}, plainTextBody(std::move(text), 6));
  return renderDesign(w.bytes()).image;
}

TEST_F(TextItemTest, CounterDrawsItsValueAndMergeFieldsTheirRecord) {
  DesignWriter counter = fullDisc();
  CounterBody body = counterBody(u"No. ???", 7, 2);
  counter.counter({100, 500, 900, 600}, body);
  EXPECT_EQ(renderDesign(counter.bytes()).image, plainRendering(u"No. 007"));

  const auto folder = testenv::root();
  writeFile(folder / "data.txt", "Title A,Title B\nAnna,\"Berg, Carla\"\nZed,Zora\n");
  // Draws column 2 of the merge file with a given record offset, through merge data or as a
  // placeholder.
  const auto drawn = [&](int offset, bool placeholders) {
    DesignWriter w = fullDisc();
    BasicDataBody data = basicDataBody(u"data.txt", 1);
    data.headerLine = true;
    data.recordOffset = offset;
    data.fixedRecord = true;
    w.basicData(data);
    MergeTextBody field;
    field.head.sizeMm = 6;
    field.field = 2;
    w.mergeText({100, 500, 900, 600}, field);
    RenderSettings settings;
    settings.placeholders = placeholders;
    return renderDesign(w.bytes(), settings).image;
  };
  // Title row skipped, offset 1, record 1: the quoted column whole.
  EXPECT_EQ(drawn(1, false), plainRendering(u"Berg, Carla"));
  // Offset 0 names line 0: nothing.
  EXPECT_EQ(inkCount(drawn(0, false)), 0);
  // Placeholders need no merge data.
  EXPECT_EQ(drawn(0, true), plainRendering(u"{Field2}"));
}

// Relies on the fixture's default moment, Monday 2009-12-07 12:05; noon modulo 12 gives the "00".
TEST_F(TextItemTest, DateAndTimeDrawTheRenderingsMoment) {
  DateTimeBody body;
  body.head.sizeMm = 6;
  body.pattern = u"l j F Y";
  DesignWriter date = fullDisc();
  date.date({100, 500, 900, 600}, body);
  EXPECT_EQ(renderDesign(date.bytes()).image, plainRendering(u"Monday 7 December 2009"));
  body.pattern = u"h:i A";
  DesignWriter time = fullDisc();
  time.time({100, 500, 900, 600}, body);
  EXPECT_EQ(renderDesign(time.bytes()).image, plainRendering(u"00:05 PM"));
}
