// The tray-eject watch on a simulated writer: one command waits per drive,
// the newest; a command sent at once leaves nothing behind; every report of
// an opened tray consumes its mark, so a later command of the drive waits
// for its own tray and is reported as itself.
#include "frame/tray_watch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "frame/tests/recording_owner.h"
#include "tests/support/listener.h"
#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"

using namespace frame;

namespace {

class TrayWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testenv::qtApp();
    world_.emplace(testenv::freshWorld());
    owner.watch(watch);
  }

  bool start(int command) {
    return watch.postponeUntilOpen(command, "E:");
  }
  // Waits (bounded) for the next report of an opened tray and returns the
  // command it names, as the owner's tmrOpenTrayReport reads it.
  int nextReport() {
    const int seen = owner.openTrayReports;
    if (!testenv::waitFor(
            [&] {
              QCoreApplication::processEvents();
              return owner.openTrayReports > seen;
            },
            std::chrono::seconds(20)))
      return -1;
    const auto request = watch.openedRequest();
    return request ? request->command : kNoDriveCommand;
  }

  frametest::RecordingOwner owner;
  TrayWatch watch{owner};
  std::optional<sim::World> world_;
};

}  // namespace

TEST_F(TrayWatchTest, TheNewestCommandOfADriveWaitsAndItsReportLetsItGoOnce) {
  EXPECT_TRUE(start(kUnloadWriter));
  EXPECT_TRUE(start(kRejectWriter));  // the newer command takes the older one's place
  EXPECT_TRUE(watch.watching('E'));
  ASSERT_EQ(nextReport(), kRejectWriter);
  EXPECT_FALSE(start(kRejectWriter));  // re-issued: the tray is open, it goes
  watch.finish('E');
  EXPECT_FALSE(watch.openedRequest());
  EXPECT_FALSE(watch.watching('E'));
}

// The road of the fault: a move into a busy printer is not re-issued when
// its tray opens; the next unload and a later reject of that drive each
// wait for their own tray and are reported as themselves.
TEST_F(TrayWatchTest, AReportTheOwnerDoesNotActOnLeavesNoMarkAndNoCommandBehind) {
  EXPECT_TRUE(start(kMoveToPrinter));
  ASSERT_EQ(nextReport(), kMoveToPrinter);
  watch.finish('E');  // the printer was busy: nothing re-issued

  EXPECT_TRUE(start(kUnloadWriter));  // no open mark left: it waits for the tray
  ASSERT_EQ(nextReport(), kUnloadWriter);
  EXPECT_FALSE(start(kUnloadWriter));
  watch.finish('E');

  EXPECT_TRUE(start(kRejectWriter));
  EXPECT_EQ(nextReport(), kRejectWriter);
}

TEST_F(TrayWatchTest, ACommandSentAtOnceLeavesNothingStoredForALaterCommand) {
  EXPECT_TRUE(start(kUnloadWriter));
  ASSERT_EQ(nextReport(), kUnloadWriter);
  // Before the report is handled, another command of the drive finds the
  // tray open and goes at once; the report then has nothing left to send.
  EXPECT_FALSE(start(kRejectWriter));
  EXPECT_FALSE(watch.openedRequest());
  EXPECT_FALSE(watch.watching('E'));
  EXPECT_TRUE(start(kUnloadWriter));
  EXPECT_EQ(nextReport(), kUnloadWriter);
}
