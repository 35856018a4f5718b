// The tray cycle after an erase on a simulated writer: the tray is closed
// again over the erased disc, also when a busy world (a loaded machine) makes
// the ejection take far longer than the scaled tray motion, so the drive
// reports the disc again.
#include "queue/manager/drive_tray.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "devices/sim/world_lock.h"
#include "tests/support/sim_world.h"

namespace {

TEST(DriveTray, TheTrayClosesAgainOverTheErasedDiscHoweverLongTheEjectionTook) {
  const sim::World world = testenv::freshWorld();
  testenv::addBlankDiscs(world, 1, "dvd-rw");
  testenv::loadWriter(world, 'E');
  for (const int busyMs : {0, 1500}) {
    SCOPED_TRACE(busyMs);
    // Another program holds the world while the ejection waits for it.
    std::promise<void> held;
    std::thread busy([&] {
      sim::WorldLock lock(world.folder(), sim::WorldLock::Mode::Exclusive);
      held.set_value();
      std::this_thread::sleep_for(std::chrono::milliseconds(busyMs));
    });
    held.get_future().wait();
    const int took = kestrin::cycleDriveTray('E');
    busy.join();
    EXPECT_GE(took, busyMs / 2);  // the ejection waited for the world
    EXPECT_FALSE(world.trayOpen('E'));
  }
  EXPECT_EQ(kestrin::cycleDriveTray('G'), -1);  // no such drive
}

}  // namespace
