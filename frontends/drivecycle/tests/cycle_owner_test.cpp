// The robot-drive front end's owner on fake peers: the reservation on
// leaving the first step (refused, unanswered, granted), the release on
// going back, and its use of the tray watch.
#include "frontends/drivecycle/cycle_owner.h"

#include <gtest/gtest.h>

#include "frame/tray_watch.h"
#include "frontends/wizard/tests/fake_peers.h"
#include "suite/programs.h"
#include "tests/support/sim_world.h"

using namespace frontendtest;
namespace dc = drivecycle;

namespace {

class NoDiscWork : public dc::CycleProgram {
 public:
  void discDetected(int) override {}
};

class SmallOwner : public dc::CycleOwner {
 public:
  explicit SmallOwner(NoDiscWork& work)
      : CycleOwner(*suite::findApp("Wendra"), dc::CycleRules::eraseDiscs(), work) {}
  void ShowStep() override { publishStep(); }
};

class CycleOwnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    widgetApp();
    publishRobot();
    owner.starter = peers.starter();
    owner.answerLimit = std::chrono::milliseconds(300);
    ASSERT_TRUE(owner.start());
    ASSERT_TRUE(pumpUntil([&] { return owner.buttons().next.enabled; }));
  }
  NoDiscWork work;
  SmallOwner owner{work};
  FakePeers peers{owner};
};

}  // namespace

TEST_F(CycleOwnerTest, AGrantedReservationMovesOnAndBackReleasesTheRobot) {
  owner.nextClicked();
  ASSERT_TRUE(pumpUntil([&] { return owner.step() == 1; }));
  EXPECT_EQ(peers.count(kFakeHarnel, "--target", kRobotId), 2);  // Check and Reserve
  owner.backClicked();
  EXPECT_EQ(owner.step(), 0);
  EXPECT_EQ(peers.count(kFakeHarnel, "--action", "Release"), 1);
  EXPECT_TRUE(owner.buttons().next.enabled);
}

TEST_F(CycleOwnerTest, ARefusedReservationShowsWhyAndStaysOnTheFirstStep) {
  peers.reserveResult = "Error";
  peers.reserveInfo = "Occupied\n";
  owner.nextClicked();
  ASSERT_TRUE(pumpUntil([&] { return owner.autoloaderView().status == "Occupied"; }));
  EXPECT_EQ(owner.step(), 0);
  EXPECT_FALSE(owner.buttons().next.enabled);
}

TEST_F(CycleOwnerTest, AReservationWithoutAnswerIsShownAndNextOfferedAgain) {
  peers.reserveResult.clear();
  owner.nextClicked();
  EXPECT_FALSE(owner.buttons().next.enabled);
  ASSERT_TRUE(pumpUntil([&] { return owner.buttons().next.enabled; }));
  EXPECT_EQ(owner.autoloaderView().status, "The robots manager does not answer.");
  EXPECT_EQ(owner.step(), 0);
  // A late answer moves nothing.
  peers.post(plat::makeNotify("Autoloader", kRobotId, "Reserve", "OK", ""));
  pump(100);
  EXPECT_EQ(owner.step(), 0);
}

// A report of an opened tray that no writer of the run waits for consumes
// its mark: the next command of that drive waits for its own tray instead
// of going at once and leaving itself behind for a later report.
TEST_F(CycleOwnerTest, ATrayReportNoDiscWaitsForLeavesTheNextCommandWaitingForItsOwnTray) {
  const sim::World world = testenv::freshWorld();
  frame::TrayWatch& tray = owner.frame().trayWatch;
  const auto reported = [&] { return pumpUntil([&] { return !tray.watching('E'); }); };
  tray.nDriveCommand = frame::kUnloadWriter;
  ASSERT_TRUE(tray.StartTrayWatch("E:"));
  ASSERT_TRUE(reported());
  tray.nDriveCommand = frame::kRejectWriter;
  EXPECT_TRUE(tray.StartTrayWatch("E:"));
  ASSERT_TRUE(reported());
}
