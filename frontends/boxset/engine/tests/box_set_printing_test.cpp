// The box-set run's printing, played in the small world: each copy printed
// with its own set disc's label, a failed or silent print made again, the
// printer's answers never taken for a writer's, a printer seen as a drive
// printing once its disc is reported.
#include <gtest/gtest.h>

#include "frontends/boxset/engine/tests/box_world.h"

namespace {

using boxtest::bin;
using boxtest::blanks;
using boxtest::Disc;
using boxtest::source;
using boxtest::World;
using Names = std::vector<std::string>;

boxset::BoxSetSettings labelled(const World& world, std::optional<int> setDiscs, int copies,
                                boxset::OutputOrder order = boxset::OutputOrder::Parallel) {
  boxset::BoxSetSettings s = world.settings(setDiscs, copies, order);
  s.labeling = true;
  return s;
}

// Every copy goes through the printer with its set disc's label; each set
// disc's label is asked for once, in set order.
TEST(BoxSetPrinting, EachCopyIsPrintedWithItsSetDiscsLabelInSetOrder) {
  World world({"E: W1", "F: W2"});
  world.inputBin = bin({{source("S1"), source("S2"), boxtest::audioCd("A3")}, blanks(6)});
  const std::string printer = "Velmora Disc Printer (simulated)";  // cut in answers
  world.start(labelled(world, std::nullopt, 2), {QString::fromStdString(printer)});
  ASSERT_TRUE(world.run());
  EXPECT_EQ(world.sourcesOut(), (Names{"S1", "S2", "A3"}));
  EXPECT_EQ(world.copies(), (Names{"S1", "S2", "A3", "S1", "S2", "A3"}));
  EXPECT_EQ(world.labelsAsked, (std::vector<int>{0, 1, 2}));
  // The printer reads a private copy of each label, removed after its print.
  ASSERT_EQ(world.printed.size(), 6u);
  for (std::size_t i = 0; i < world.printed.size(); ++i)
    EXPECT_EQ(world.printed[i],
              printer + " " + plat::format("copy_%d_%d.bmp", int(i % 3), int(i / 3) + 1));
  EXPECT_TRUE(world.printCopiesLeft().empty());
  EXPECT_TRUE(world.cycle->runEnded());
  EXPECT_TRUE(world.rejects.empty());
}

struct FailedPrint {
  const char* name;
  int code;  // 401 canceled, 2003 failed, -1 refused, 0 no end message
  const char* memo;
};

void PrintTo(const FailedPrint& p, std::ostream* out) { *out << p.name; }

class FailedPrints : public ::testing::TestWithParam<FailedPrint> {};

// A print that fails, is refused or never ends is a failed copy: the disc
// goes to the reject place from the printer and the copy is made again.
TEST_P(FailedPrints, AFailedPrintRejectsTheDiscAndTheCopyIsMadeAgain) {
  World world;
  world.inputBin = bin({{source("S1")}, blanks(4)});
  world.failingPrints = {1};
  world.printCode = GetParam().code;
  world.start(labelled(world, std::nullopt, 2), {"PRINTER 1"});
  ASSERT_TRUE(world.run());
  if (GetParam().code == 0) {
    // No end message: the print's limit ends it.
    EXPECT_FALSE(world.cycle->runEnded());
    world.clockNow += world.engine->printLimits.print + std::chrono::seconds(1);
    world.cycle->watchdogTick(drivecycle::DriveCycle::Clock::now());
    ASSERT_TRUE(world.run());
  }
  EXPECT_TRUE(world.memoHas(GetParam().memo)) << GetParam().memo;
  EXPECT_EQ(world.rejects, Names{"c:S1"});
  EXPECT_EQ(world.copies(), (Names{"S1", "S1"}));
  EXPECT_EQ(world.blanksLeft(), 1);
  EXPECT_TRUE(world.cycle->runEnded());
  EXPECT_EQ(world.engine->setList().disc(0).finished(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    BoxSet, FailedPrints,
    ::testing::Values(FailedPrint{"Canceled", 401, "Printing job of session 101 canceled."},
                      FailedPrint{"DialogFailed", 2003,
                                  "Printing job of session 101 LAUNCH_PRINTING_DIALOG_FAIL"},
                      FailedPrint{"Refused", -1, "refused the print"},
                      FailedPrint{"NoEndMessage", 0, "did not end in time"}),
    [](const ::testing::TestParamInfo<FailedPrint>& info) { return std::string(info.param.name); });

// Writers D: to G: and a printer named "Disc Printer": the printer's
// answers are never taken for writer D's; a burn error and a canceled print
// leave two whole sets, the failed discs rejected, the rest in the bin.
TEST(BoxSetPrinting, APrinterNamedLikeAWriterLetterKeepsItsOwnAnswers) {
  World world({"D: W1", "E: W2", "F: W3", "G: W4"});
  world.inputBin = bin({{source("S1"), source("S2"), source("S3")}, blanks(9)});
  world.failingBurns = {2};
  world.failingPrints = {3};
  world.start(labelled(world, std::nullopt, 2), {"Disc Printer"});
  ASSERT_TRUE(world.run());
  Names copies = world.copies();
  std::sort(copies.begin(), copies.end());
  EXPECT_EQ(copies, (Names{"S1", "S1", "S2", "S2", "S3", "S3"}));
  EXPECT_EQ(world.rejects.size(), 2u);
  EXPECT_EQ(world.blanksLeft(), 1);
  EXPECT_TRUE(world.cycle->runEnded());
  EXPECT_EQ(world.cycle->discsInProgress(), 0);
  EXPECT_TRUE(world.engine->queue().size() == 0);
}

// A printer seen as a drive ("X:") prints once the drive reports its disc,
// or, when the report never comes, after its detection ticks.
TEST(BoxSetPrinting, ADrivePrinterPrintsWhenItsDiscIsReportedOrAfterItsTicks) {
  World world;
  world.inputBin = bin({{source("S1")}, blanks(2)});
  world.printerReports = false;
  world.start(labelled(world, std::nullopt, 2), {"X:"});
  ASSERT_TRUE(world.run());
  EXPECT_EQ(world.prints, 0);
  ASSERT_NE(world.engine->printerStep(0), nullptr);
  EXPECT_TRUE(world.engine->printerStep(0)->awaitingDisc());
  for (int tick = 0; tick < 6 && world.prints == 0; ++tick) world.cycle->tmrDetectingDiscTimer();
  EXPECT_EQ(world.prints, 1);
  world.printerReports = true;
  ASSERT_TRUE(world.run());
  EXPECT_EQ(world.copies(), (Names{"S1", "S1"}));
  EXPECT_EQ(world.prints, 2);  // one print per disc
  EXPECT_TRUE(world.cycle->runEnded());
}

// A disc without a label is not printed (the memo says why); a copy whose
// label is still being made waits in its writer until it is there.
TEST(BoxSetPrinting, ACopyWaitsForItsLabelAndADiscWithoutOneIsNotPrinted) {
  World world;
  world.inputBin = bin({{source("S1"), source("S2")}, blanks(2)});
  world.labelsAtOnce = false;
  world.discsWithoutLabel = {1};
  world.start(labelled(world, std::nullopt, 1), {"PRINTER 1"});
  ASSERT_TRUE(world.run());
  ASSERT_EQ(world.labelsPending.size(), 2u);
  EXPECT_EQ(world.engine->queue().row(0).status, boxset::QueuedDisc::Status::BurntWaiting);
  EXPECT_TRUE(world.copies().empty());
  for (auto& [disc, ready] : world.labelsPending) world.answerLabel(disc, ready);
  ASSERT_TRUE(world.run());
  EXPECT_EQ(world.copies(), (Names{"S1", "S2"}));
  EXPECT_EQ(world.prints, 1);
  EXPECT_TRUE(world.memoHas("Disc # 2 has no label: a JV3 design is not printed"));
  EXPECT_TRUE(world.cycle->runEnded());
}

}  // namespace
