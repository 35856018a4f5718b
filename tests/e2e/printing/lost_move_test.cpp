// The robots manager ends while it moves a labelled job's burned disc from
// its writer into the printer: the queue manager finds the disc still in the
// writer (its tray closed), sends the move again to the robots manager that
// runs next, and the job ends with its copies, each printed, none rejected.
#include "devices/robotlib/service_status.h"
#include "devices/sim/printing.h"
#include "tests/e2e/printing/labelled_road.h"

namespace {

using namespace queuee2e;

class LostMove : public LabelledRoad {};

TEST_F(LostMove, ARobotsManagerThatEndsMidMoveIntoThePrinterCostsNoCopy) {
  // Moves last long enough to be caught under way.
  reshapeWorld([](sim::RobotConfig& robot) { robot.durations.moveMs = 200000; });
  addDiscs(4);
  startHarnel();
  startKestrin();
  submitLabelled(2, "Moved");
  ASSERT_TRUE(waitWhileClearingRejects(
      [&] {
        const auto status = robotlib::readServiceStatus(world_->folder());
        return status.command == "LOAD-PRINTER" && status.status == "ZR_CMD_PROCESSING";
      },
      120s));
  harnel_.kill();
  ASSERT_TRUE(waitWhileClearingRejects([&] { return finishedWith("Moved", 2); }, 240s))
      << dayLog("ZRQueneManager.log");
  // Told once: the robots manager seen gone, or (when another instance ran
  // by then) the move's answer missed.
  const std::string log = dayLog("ZRQueneManager.log");
  EXPECT_EQ(occurrences(log, "The robots manager has ended") +
                occurrences(log, "No answer from the robots manager for"),
            1u);
  EXPECT_TRUE(rejected_.empty());
  EXPECT_EQ(world_->discCount(kInput), 2u);
  expectGoodCopies(2);
  for (const auto& disc : world_->discsIn(kOutput))
    EXPECT_TRUE(sim::readLabelFacts(disc.folder)) << disc.serial << " is not printed";
}

}  // namespace
