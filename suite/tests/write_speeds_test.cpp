// The write speeds: every speed a front end offers reaches the burners as a
// label their table holds for that disc class.
#include "suite/write_speeds.h"

#include <gtest/gtest.h>

namespace suite {
namespace {

// Checks the speed functions against one another: the texts offered for a disc type go through
// speedLabel() and must then be found by speedKBs() in the table of that disc's class. Further
// tests fix the exact lists with their order, and the spellings speedLabel() takes. A row changed
// in a speed table therefore usually means a change here too.
TEST(WriteSpeeds, EverySpeedOfferedHasARowForItsDiscClass) {
  // Both DVD indexes share one class and so do both BD indexes, so each pair is checked against a
  // single table.
  const std::pair<int, SpeedClass> classes[] = {{0, SpeedClass::CD},
                                                {1, SpeedClass::DVD},
                                                {2, SpeedClass::DVD},
                                                {3, SpeedClass::BD},
                                                {4, SpeedClass::BD}};
  for (const auto& [index, speedClass] : classes) {
    const std::vector<std::string> texts = speedTexts(index);
    // Fatal on purpose: with "MAX" alone the loop below would check nothing and the test would
    // pass.
    ASSERT_GT(texts.size(), 1u) << index;
    EXPECT_EQ(texts.front(), "MAX");
    // Starts at 1 because "MAX" has no row in any table.
    for (std::size_t i = 1; i < texts.size(); ++i)
      EXPECT_TRUE(speedKBs(speedLabel(texts[i]), speedClass)) << index << " " << texts[i];
  }
  EXPECT_EQ(speedKBs(speedLabel("36.0 X"), SpeedClass::CD), 6336u);
  EXPECT_EQ(speedKBs(speedLabel("6.0 X"), SpeedClass::CD), 1056u);
  EXPECT_EQ(speedTexts(5), std::vector<std::string>{"MAX"});  // BD XL
}

TEST(WriteSpeeds, TheListsAreTheWizards) {
  EXPECT_EQ(speedTexts(0), (std::vector<std::string>{"MAX", "52.0 X", "48.0 X", "44.0 X", "40.0 X",
                                                     "36.0 X", "32.0 X", "24.0 X", "20.0 X",
                                                     "16.0 X", "12.0 X", "10.0 X", "8.0 X", "6.0 X",
                                                     "4.0 X", "3.0 X", "2.2 X", "2.0 X", "1.0 X"}));
  EXPECT_EQ(speedTexts(2), (std::vector<std::string>{"MAX", "20.0 X", "18.0 X", "16.0 X", "12.0 X",
                                                     "8.0 X", "6.0 X", "5.0 X", "4.0 X", "3.0 X",
                                                     "2.4 X", "2.0 X", "1.0 X"}));
  EXPECT_EQ(speedTexts(3), (std::vector<std::string>{"MAX", "2.0 X", "1.0 X"}));
  // Index -1 merges the classes: 18.0, 5.0 and 2.4 come from the DVD table and stand among the CD
  // speeds by value, with shared speeds listed once.
  EXPECT_EQ(speedTexts(-1),
            (std::vector<std::string>{"MAX",    "52.0 X", "48.0 X", "44.0 X", "40.0 X", "36.0 X",
                                      "32.0 X", "24.0 X", "20.0 X", "18.0 X", "16.0 X", "12.0 X",
                                      "10.0 X", "8.0 X",  "6.0 X",  "5.0 X",  "4.0 X",  "3.0 X",
                                      "2.4 X",  "2.2 X",  "2.0 X",  "1.0 X"}));
}

// The last two cases match no row, so they must come back unchanged, the space in "17 X" included.
TEST(WriteSpeeds, SpeedTextsBecomeLabels) {
  const std::pair<const char*, const char*> cases[] = {
      {"16x", "16.0x"},    {"16 X", "16.0x"}, {"16.0X", "16.0x"}, {"36.0 X", "36.0x"},
      {"18.0 X", "18.0x"}, {"2.4 X", "2.4x"}, {"MAX", "MAX"},     {"17 X", "17 X"}};
  for (const auto& [text, label] : cases) EXPECT_EQ(speedLabel(text), label) << text;
}

}  // namespace
}  // namespace suite
