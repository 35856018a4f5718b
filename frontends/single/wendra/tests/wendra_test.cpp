// The erase program on fake peers: the eraser started with the method
// chosen, its answers, the count of discs loaded, and a tool that is
// missing or ends without its final record.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "frontends/single/common/tests/single_fixture.h"
#include "frontends/single/wendra/wendra_app.h"
#include "frontends/single/wendra/wendra_window.h"
#include "suite/programs.h"
#include "tests/support/test_env.h"

using namespace frontendtest;
using singletest::argument;
namespace dc = drivecycle;

namespace {

class WendraTest : public singletest::SingleTest<wendra::WendraApp> {
 protected:
  WendraTest() : SingleTest("Wendra") {}
  int loads() { return commands("load"); }
  const std::vector<plat::ProgramStart>& eraserStarts = toolRuns;
};

}  // namespace

TEST_F(WendraTest, FullEraseIsPassedToTheEraserAndShownInEveryRow) {
  owner.cbxEraseType = 1;
  owner.nextClicked();
  EXPECT_EQ(owner.step(), 2);
  EXPECT_TRUE(owner.buttons().saveLog.visible);
  discIn("E:");
  ASSERT_EQ(eraserStarts.size(), 1u);
  EXPECT_EQ(argument(eraserStarts[0], "--action"), "fullerase");
  EXPECT_EQ(argument(eraserStarts[0], "--target"), "E:");
  EXPECT_EQ(argument(eraserStarts[0], "--caller"), owner.frame().szMailboxTitle());
  EXPECT_EQ(row(0).columns.value(1), "Full Erase");
  EXPECT_EQ(row(0).status, "Processing");
  // A change of method reaches only the discs loaded later: F: was loaded
  // already, the disc after E:'s is not.
  owner.cbxEraseType = 0;
  discIn("F:");
  EXPECT_EQ(argument(eraserStarts.back(), "--action"), "fullerase");
  post("Eraser", "E:", "Ereasing", "OK", "");
  ASSERT_TRUE(pumpUntil([&] { return commands("unload") == 1; }));
  robot("unload", "E:");
  discIn("E:");
  ASSERT_EQ(eraserStarts.size(), 3u);
  EXPECT_EQ(argument(eraserStarts[2], "--action"), "erase");
  EXPECT_EQ(row(2).columns.value(1), "Fast Erase");
}

TEST_F(WendraTest, ErasedDiscsAreUnloadedAndCountedAndAFailedOneIsRejected) {
  owner.nextClicked();
  discIn("E:");
  discIn("F:");
  post("Eraser", "E:", "Ereasing", "Start", "60");
  post("Eraser", "E:", "Ereasing", "Progress", "37");
  ASSERT_TRUE(pumpUntil([&] { return owner.writerProgress(0) == 37; }));
  post("Eraser", "E:", "Ereasing", "OK", "");
  post("Eraser", "F:", "Ereasing", "Error", "Disc\nDVD-R");
  ASSERT_TRUE(pumpUntil([&] { return commands("reject") == 1; }));
  EXPECT_EQ(commands("unload"), 1);
  EXPECT_EQ(owner.writerProgress(0), 100);
  robot("unload", "E:");
  robot("reject", "F:");
  EXPECT_EQ(owner.erasedDiscs(), 1);
  EXPECT_EQ(row(0).status, "OK");
  EXPECT_EQ(row(1).status, "Error");
  EXPECT_TRUE(memo().contains("E: OK: Ereasing"));
  EXPECT_TRUE(memo().contains("F: erase failed: the disc is not rewritable (DVD-R)."))
      << memo().toStdString();
  EXPECT_TRUE(memo().contains("1 disc erased."));
  EXPECT_TRUE(memo().contains("Disc rejected from F:."));
}

// The run ends on the discs loaded: a failing disc of two loads no third.
TEST_F(WendraTest, ACountOfTwoWithAFailingDiscLoadsNoThirdDisc) {
  owner.setDiscCount(false, 2);
  owner.nextClicked();
  discIn("E:");
  discIn("F:");
  EXPECT_EQ(loads(), 2);
  post("Eraser", "E:", "Ereasing", "Error", "Disc\nDVD-R");
  ASSERT_TRUE(pumpUntil([&] { return commands("reject") == 1; }));
  robot("reject", "E:");
  EXPECT_TRUE(owner.cycle().runEnded());
  EXPECT_EQ(loads(), 2);
  post("Eraser", "F:", "Ereasing", "OK", "");
  ASSERT_TRUE(pumpUntil([&] { return commands("unload") == 1; }));
  robot("unload", "F:");
  EXPECT_EQ(loads(), 2);
  EXPECT_EQ(owner.erasedDiscs(), 1);
  EXPECT_TRUE(owner.buttons().cancelIsFinish);
}

// A missing eraser, or one that ends without its final record, is that
// disc's error at once; the run goes on with the next disc.
TEST_F(WendraTest, AMissingOrSilentEraserRejectsItsDiscAtOnce) {
  owner.nextClicked();
  toolStarts = false;
  discIn("E:");
  EXPECT_EQ(commands("reject"), 1);
  EXPECT_TRUE(memo().contains("E: erase failed."));
  toolStarts = true;
  discIn("F:");
  post("Eraser", "F:", "Ereasing", "Progress", "20");
  ASSERT_TRUE(pumpUntil([&] { return owner.writerProgress(1) == 20; }));
  exits.back()(-9);
  ASSERT_TRUE(pumpUntil([&] { return commands("reject") == 2; }));
  robot("reject", "E:");
  robot("reject", "F:");
  EXPECT_EQ(loads(), 3);  // the run goes on
  EXPECT_TRUE(memo().contains("Eraser on F: ended without a result"));
}

TEST_F(WendraTest, ADiscNeverReportedIsRejectedWithDiscNotDetected) {
  owner.nextClicked();
  robot("load", "E:");
  for (int tick = 0; tick < 7; ++tick) owner.cycle().tmrDetectingDiscTimer();
  EXPECT_EQ(commands("reject"), 1);
  EXPECT_EQ(row(0).columns.value(0), "Disc not detected");
  EXPECT_EQ(row(0).status, "Error");
  EXPECT_TRUE(eraserStarts.empty());
}

TEST_F(WendraTest, TheWindowSetsTheCountAndMethodAndShowsTheRows) {
  wendra::TfrmMain window(owner, wizard::loadWizardCaptions(owner.texts(), true));
  window.rbtnCustomDiscs->setChecked(true);
  window.cseDiscs->setValue(3);
  window.cbxEraseType->setCurrentIndex(1);
  EXPECT_FALSE(owner.rbtnAllDiscs);
  EXPECT_EQ(owner.cseDiscs, 3);
  EXPECT_EQ(owner.cbxEraseType, 1);
  owner.nextClicked();
  discIn("E:");
  QTreeWidget* list = window.runPage->lvStepReport;
  ASSERT_GE(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->headerItem()->text(2), "Method");
  EXPECT_EQ(list->topLevelItem(0)->text(2), "Full Erase");
  EXPECT_EQ(list->topLevelItem(0)->text(3), "Processing");
}
