// The print-label program's use of the tray watch on a simulated writer: a
// report of an opened tray that no disc of the run waits for consumes its
// mark, so the next command of that drive waits for its own tray instead of
// going at once and leaving itself behind for a later report.
#include "frame/tray_watch.h"
#include "labels/print/owner/tests/owner_fixture.h"
#include "tests/support/sim_world.h"

using namespace ownertest;

TEST_F(OwnerTest, ATrayReportNoDiscWaitsForLeavesTheNextCommandWaitingForItsOwnTray) {
  const sim::World world = testenv::freshWorld();
  addRobot("Writer only", {}, {"E: VELMORA SIM-DVDRW"});
  start();
  frame::TrayWatch& tray = app->frame().trayWatch;
  const auto reported = [&] {
    return testenv::waitFor(
        [&] {
          testenv::pumpEvents();
          return !tray.watching('E');
        },
        20s);
  };
  ASSERT_TRUE(tray.postponeUntilOpen(frame::kUnloadWriter, "E: VELMORA SIM-DVDRW"));
  ASSERT_TRUE(reported());
  EXPECT_TRUE(tray.postponeUntilOpen(frame::kRejectWriter, "E: VELMORA SIM-DVDRW"));
  ASSERT_TRUE(reported());
}
