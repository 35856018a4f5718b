// The robots manager ends, or stalls as on a loaded machine, while it moves a
// labelled job's burned disc from its writer into the printer. Ended: the
// queue manager finds the disc still in the writer (its tray closed) and
// sends the move again to the robots manager that runs next. Stalled: it has
// not ended, and the move it holds goes on once it runs again. Either way the
// job ends with its copies, each printed, none rejected.
#include "devices/robotlib/service_status.h"
#include "devices/sim/printing.h"
#include "tests/e2e/printing/labelled_road.h"

namespace {

using namespace queuee2e;

class LostMove : public LabelledRoad {
 protected:
  // A labelled job of two copies on a robot whose moves last long enough to
  // be caught under way, its robots manager stopped in the middle of a
  // burned disc's move into the printer: the move's command is processing
  // and the printer is still empty (the disc changes place at the move's
  // end). A move seen at its end goes on, and the next one is caught.
  void stopMidMoveIntoPrinter() {
    reshapeWorld([](sim::RobotConfig& robot) { robot.durations.moveMs = 200000; });
    addDiscs(4);
    startHarnel();
    startKestrin();
    submitLabelled(2, "Moved");
    const auto midMove = [&] {
      const auto status = robotlib::readServiceStatus(world_->folder());
      return status.command == "LOAD-PRINTER" && status.status == "ZR_CMD_PROCESSING" &&
             world_->discCount(kPrinter) == 0;
    };
    ASSERT_TRUE(pauseHarnelWhen(midMove, 120s));
  }

  void expectTwoPrintedCopiesAndNoDiscLost() {
    ASSERT_TRUE(waitWhileClearingRejects([&] { return finishedWith("Moved", 2); }, 240s))
        << dayLog("ZRQueneManager.log");
    EXPECT_TRUE(rejected_.empty());
    EXPECT_EQ(world_->discCount(kInput), 2u);
    expectGoodCopies(2);
    for (const auto& disc : world_->discsIn(kOutput))
      EXPECT_TRUE(sim::readLabelFacts(disc.folder)) << disc.serial << " is not printed";
  }

  static inline const sim::Place kPrinter = sim::Place::printer(1, 1);
};

TEST_F(LostMove, ARobotsManagerThatEndsMidMoveIntoThePrinterCostsNoCopy) {
  ASSERT_NO_FATAL_FAILURE(stopMidMoveIntoPrinter());
  harnel_.kill();
  ASSERT_NO_FATAL_FAILURE(expectTwoPrintedCopiesAndNoDiscLost());
  // Told once: the robots manager seen gone, or (when another instance ran
  // by then) the move's answer missed.
  const std::string log = dayLog("ZRQueneManager.log");
  EXPECT_EQ(occurrences(log, "The robots manager has ended") +
                occurrences(log, "No answer from the robots manager for"),
            1u);
}

// A robots manager held up mid-move (a loaded machine) for longer than the
// queue manager gives one that is starting is still the one that carries the
// move out: where its disc is must not be asked of the drives meanwhile (the
// writer would still hold it, and the move would be sent twice).
TEST_F(LostMove, ARobotsManagerStalledMidMoveIntoThePrinterIsNoEndedOne) {
  ASSERT_NO_FATAL_FAILURE(stopMidMoveIntoPrinter());
  testenv::sleepMs(8000);  // the stall
  harnel_.resume();
  ASSERT_NO_FATAL_FAILURE(expectTwoPrintedCopiesAndNoDiscLost());
  EXPECT_EQ(occurrences(dayLog("ZRQueneManager.log"), "The robots manager has ended"), 0u);
}

}  // namespace
