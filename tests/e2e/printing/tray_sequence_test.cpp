// The tray watch's postponed commands on the queue road: after a labelled
// job has moved discs into a busy printer, later plain jobs must still send
// each disc where its own result sends it. A burn that fails half-way goes
// to the reject place and is never counted as a copy.
#include "devices/sim/faults.h"
#include "tests/e2e/printing/labelled_road.h"

namespace {

using namespace queuee2e;

class TraySequence : public LabelledRoad {};

TEST_F(TraySequence, AFailedBurnAfterALabelledJobIsRejectedAndTheJobEndsWithItsGoodCopies) {
  addDiscs(14);
  startHarnel();
  startKestrin();
  submitLabelled(4, "Labelled");
  ASSERT_TRUE(waitWhileClearingRejects([&] { return finishedWith("Labelled", 4); }, 240s));
  submit(4, "Plain");
  ASSERT_TRUE(waitWhileClearingRejects([&] { return finishedWith("Plain", 4); }, 180s));
  const std::size_t rejectedBefore = rejected_.size();
  ASSERT_TRUE(world_->setFault(std::string(sim::faults::kBurnFailAt) + ".E", "50"));
  submit(2, "After Fault");
  ASSERT_TRUE(waitWhileClearingRejects([&] { return finishedWith("After Fault", 2); }, 180s));
  EXPECT_FALSE(world_->fault(std::string(sim::faults::kBurnFailAt) + ".E"));  // it did burn on E:
  // The half-burned disc is in the reject place, and every disc of the
  // output bin is a whole, closed copy.
  EXPECT_EQ(rejected_.size(), rejectedBefore + 1);
  expectGoodCopies(10);
  for (const auto& disc : world_->discsIn(kOutput)) {
    const auto medium = sim::readMedium(disc.folder);
    ASSERT_TRUE(medium) << disc.serial;
    EXPECT_TRUE(medium->closed && !medium->blank) << disc.serial;
  }
  EXPECT_EQ(world_->discCount(kInput) + world_->discCount(kOutput) + rejected_.size(), 14u);
}

}  // namespace
