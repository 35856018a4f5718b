// The burn-options dialog's click rules, OK and Cancel.
#include "frontends/common/burn_options.h"

#include <gtest/gtest.h>

namespace frontends {
namespace {

// Drives the dialog's state without a window: the setters stand for clicks, controls() shows the
// outcome, and accept() stands for OK. Calling activate() again without accept() plays the part of
// Cancel, as it loads the stored flags anew.
TEST(BurnOptions, EmulationRulesAndVerify) {
  BurnOptions dialog;
  dialog.setVerifyOffered(true);
  dialog.activate();
  EXPECT_FALSE(dialog.controls().radiosEnabled);
  EXPECT_TRUE(dialog.controls().verifyVisible);
  dialog.setEmulate(true);
  EXPECT_TRUE(dialog.controls().radiosEnabled);
  EXPECT_TRUE(dialog.controls().emulateBeforeBurningSelected);
  dialog.setVerify(true);
  dialog.selectEmulateOnly();
  EXPECT_FALSE(dialog.controls().verifyChecked);
  EXPECT_FALSE(dialog.controls().verifyEnabled);
  dialog.selectEmulateBeforeBurning();
  EXPECT_TRUE(dialog.controls().verifyEnabled);
  // Verify can be ticked again, but the tick cleared by emulate-only does not come back.
  EXPECT_FALSE(dialog.controls().verifyChecked);
}

TEST(BurnOptions, OkStoresCancelKeepsAndWordsFollowTheFlags) {
  BurnOptions dialog;
  dialog.setVerifyOffered(true);
  dialog.activate();
  dialog.setEmulate(true);
  dialog.setVerify(true);
  dialog.setErase(true);
  const OptionFlags flags = dialog.accept();
  EXPECT_EQ(flags, (OptionFlags{true, true, false, true}));
  // The third flag decides the word for emulation: false gives EMULATEBURN here, true gives
  // EMULATE below.
  EXPECT_EQ(optionWords(flags), QStringList({"AUTOERASE", "EMULATEBURN", "VERIFY"}));

  dialog.activate();  // shown again, then cancelled after changes
  dialog.setEmulate(false);
  dialog.setErase(false);
  dialog.activate();
  // The changes made since accept() are gone; all three ticks are the accepted ones.
  EXPECT_TRUE(dialog.controls().emulateChecked);
  EXPECT_TRUE(dialog.controls().verifyChecked);
  EXPECT_TRUE(dialog.controls().eraseChecked);

  dialog.restoreFrom({false, true, true, false});
  dialog.activate();
  EXPECT_TRUE(dialog.controls().emulateOnlySelected);
  EXPECT_EQ(optionWords({false, true, true, false}), QStringList({"EMULATE"}));
}

TEST(BurnOptions, VerifyIsHiddenWhereNotOffered) {
  BurnOptions dialog;
  dialog.activate();
  EXPECT_FALSE(dialog.controls().verifyVisible);
}

}  // namespace
}  // namespace frontends
