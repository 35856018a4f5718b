// Print-area presets: stored under their titles (slashes and backslashes
// included), listed back, replaced, deleted, and applied as numbers.
#include <gtest/gtest.h>

#include "labels/print/dialogs/model/print_area_presets.h"
#include "platform/registry/registry.h"

using namespace labeldialogs;

namespace {

// Saves presets to the current user's registry, reads them back through listPrintAreaPresets(),
// and looks at the raw keys below kPrintAreaKey where the list alone would not show how they are
// stored. find() lists the presets anew on each call, so it sees a save or delete made just
// before, and gives nullopt for an unknown title. Two tests count the listed presets and need a
// registry with none left over.
std::optional<PrintAreaPreset> find(const std::string& title) {
  for (const PrintAreaPreset& p : listPrintAreaPresets())
    if (p.title == title) return p;
  return std::nullopt;
}

}  // namespace

TEST(PrintAreaPresets, StoredAndListedUnderTheTitleAsTyped) {
  EXPECT_TRUE(listPrintAreaPresets().empty());  // no key yet
  // "\" and "%5C" must remain two separate presets: a title that merely looks like an escaped
  // backslash comes back as typed.
  const std::vector<std::string> titles = {"CD 120",
                                           "Mini/8cm",
                                           "C:\\Labels\\Big",
                                           "50%\\half",
                                           "\\",
                                           "%5C",
                                           "Gr\xc3\xbc\xc3\x9f"
                                           "e"};
  // Each title gets its own outer size, 101 for the first up to 107 for the last, so a mix-up
  // between titles shows. The second loop counts again in the same order.
  int outer = 100;
  for (const std::string& title : titles) ASSERT_TRUE(savePrintAreaPreset(title, ++outer, 30));
  const auto listed = listPrintAreaPresets();
  ASSERT_EQ(listed.size(), titles.size());
  outer = 100;
  for (const std::string& title : titles) {
    const auto preset = find(title);
    ASSERT_TRUE(preset) << title;
    EXPECT_EQ(preset->outer, std::to_string(++outer)) << title;
    EXPECT_EQ(preset->inner, "30");
  }
  // A backslash never makes a key below the area key: one subkey per preset.
  const auto area = plat::RegistryKey::open(plat::RegRoot::CurrentUser, kPrintAreaKey);
  for (const std::string& name : area->subkeyNames())
    EXPECT_TRUE(area->openSubkey(name)->subkeyNames().empty()) << name;
  EXPECT_EQ(area->openSubkey("CD 120")->getString(), "101,30");  // a plain title as it is

  ASSERT_TRUE(savePrintAreaPreset("Mini/8cm", 90, 15));  // replaces
  EXPECT_EQ(listPrintAreaPresets().size(), titles.size());
  EXPECT_EQ(find("Mini/8cm")->outer, "90");
  EXPECT_TRUE(deletePrintAreaPreset("C:\\Labels\\Big"));
  EXPECT_FALSE(find("C:\\Labels\\Big"));
  EXPECT_TRUE(find("Mini/8cm"));
}

// The limit is 255 bytes as stored, not as typed. A backslash takes three bytes, so 100 of them
// need 300 and do not fit.
TEST(PrintAreaPresets, TitlesThatCannotBeStored) {
  EXPECT_FALSE(presetTitleFits(""));
  EXPECT_FALSE(savePrintAreaPreset("", 118, 22));
  EXPECT_TRUE(presetTitleFits(std::string(255, 'x')));
  EXPECT_FALSE(presetTitleFits(std::string(100, '\\')));  // 300 bytes once stored
  EXPECT_FALSE(savePrintAreaPreset(std::string(256, 'x'), 118, 22));
}

// Of the five subkeys, only "words" and "out of range" are listed: the others have no value, a
// text of 40 characters, or a number instead of text.
TEST(PrintAreaPresets, UnreadableValuesAreNotListedAndBadNumbersNotApplied) {
  auto area = plat::RegistryKey::create(plat::RegRoot::CurrentUser, kPrintAreaKey);
  area->createSubkey("no value");
  area->createSubkey("too long")->setString({}, std::string(40, '1'));
  area->createSubkey("a number")->setDword({}, 5);
  area->createSubkey("words")->setString({}, "big,small");
  area->createSubkey("out of range")->setString({}, "200,5,extra");
  const auto listed = listPrintAreaPresets();
  ASSERT_EQ(listed.size(), 2u);
  const auto words = find("words");
  ASSERT_TRUE(words);
  // Being listed does not make a preset usable; text that holds no numbers yields no area.
  EXPECT_FALSE(presetArea(*words));
  // The sizes are brought into range, 200 down to 120 and 5 up to 15, and the third part is
  // ignored.
  const auto clampedArea = presetArea(*find("out of range"));
  ASSERT_TRUE(clampedArea);
  EXPECT_EQ(clampedArea->maxSize, 120);
  EXPECT_EQ(clampedArea->blankCenter, 15);
}
