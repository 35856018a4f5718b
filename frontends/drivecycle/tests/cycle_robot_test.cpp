// The drive cycle on the simulated world: the robots manager runs as a
// program; a small robot-drive front end (the wizard pattern's owner with
// the cycle) reserves the robot, and its program sends every disc the drive
// watch reports on to the output bin, until the count asked for is reached.
#include <gtest/gtest.h>

#include "frontends/drivecycle/cycle_owner.h"
#include "platform/mailbox/mailbox.h"
#include "suite/programs.h"
#include "tests/support/listener.h"
#include "tests/support/robot_tree.h"
#include "tests/support/running_program.h"
#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"

using namespace std::chrono_literals;
namespace dc = drivecycle;

namespace {

// Sends every disc on to the output bin as soon as the drive reports it.
class UnloadingProgram : public dc::CycleProgram {
 public:
  void discDetected(int w) override {
    ++detected;
    cycle->UnloadDisc(cycle->writers()[std::size_t(w)].drive);
  }
  int detected = 0;
};

// The owner's steps: 0 the robot, 1 the settings.
class SmallRobotProgram : public dc::CycleOwner {
 public:
  explicit SmallRobotProgram(UnloadingProgram& program)
      : CycleOwner(*suite::findApp("Halvek"), dc::CycleRules::discToImage(), program) {}
  void ShowStep() override {
    buttonsToSet().back = {step() == 1, true};
    publishButtons();
    publishStep();
  }
  bool released = false;

 protected:
  void robotAnswer(const plat::NotifyMessage& answer) override {
    if (plat::actionText(answer) == "Release") released = true;
    CycleOwner::robotAnswer(answer);
  }
};

// Every writer is back to idle with no answer awaited: nothing more moves.
bool settled(dc::DriveCycle& cycle) {
  for (const dc::Writer& writer : cycle.writers())
    if (writer.state != dc::kIdle || writer.awaitingAnswer) return false;
  return true;
}

using testenv::pumpUntil;

}  // namespace

TEST(CycleOnTheRobot, ReservesLoadsWatchesAndUnloadsUntilTheCountIsReached) {
  testenv::qtApp();
  sim::World world = testenv::freshWorld();
  testenv::addBlankDiscs(world, 3);
  testenv::RunningProgram harnel("Harnel");
  ASSERT_TRUE(harnel.started()) << harnel.error();
  ASSERT_TRUE(testenv::waitFor([] { return testenv::robotReport() == "Ready"; }, 30s));
  {
    UnloadingProgram program;
    SmallRobotProgram owner(program);
    ASSERT_TRUE(owner.start());
    // The robot list, and the robots manager's "Free" for the robot.
    ASSERT_TRUE(pumpUntil([&] { return owner.buttons().next.enabled; }, 30s))
        << owner.autoloaderView().status.toStdString();
    EXPECT_EQ(owner.autoloaderView().status, "Free");
    owner.nextClicked();
    ASSERT_TRUE(pumpUntil([&] { return owner.step() == 1; }, 30s));

    owner.cycle().setDiscLimit(2);
    bool ended = false;
    QObject::connect(&owner.cycle(), &dc::DriveCycle::ended, [&] { ended = true; });
    owner.startRun();
    ASSERT_TRUE(pumpUntil([&] { return ended; }, 120s))
        << "detected " << program.detected << ", in the output bin "
        << world.discCount(testenv::kOutputBin);
    // Two discs went to the output bin, whatever order the answers came
    // in, and no third disc was loaded.
    ASSERT_TRUE(pumpUntil([&] { return settled(owner.cycle()); }, 60s));
    EXPECT_EQ(world.discCount(testenv::kOutputBin), 2u);
    EXPECT_EQ(program.detected, 2);
    EXPECT_EQ(world.discCount(testenv::kInputBin), 1u);
    EXPECT_FALSE(owner.cycle().fatal());
    EXPECT_TRUE(owner.memoLines().first().endsWith("Loading disc to E:"));
    // "Release", answered before the robots manager is shut down, so that
    // its start does not outlive the test.
    owner.backClicked();
    EXPECT_TRUE(pumpUntil([&] { return owner.released; }, 30s));
  }
  harnel.stop([] {
    plat::mailbox::send(suite::kRobotManagerCaption, 0, std::string("--action shutdown") + '\0');
  });
}

// A run killed mid-way left a burned disc in writer E:. The next run that
// reserves the robot takes it to the reject place before its first load and
// says so; its loads all succeed and the disc is counted nowhere.
TEST(CycleOnTheRobot, ADiscAnEarlierRunLeftInAWriterGoesToTheRejectPlaceFirst) {
  testenv::qtApp();
  sim::World world = testenv::freshWorld();
  testenv::addRecordedDiscs(world, 1);
  testenv::loadWriter(world, 'E');  // the killed run's disc
  testenv::addBlankDiscs(world, 2);
  testenv::RunningProgram harnel("Harnel");
  ASSERT_TRUE(harnel.started()) << harnel.error();
  ASSERT_TRUE(testenv::waitFor([] { return testenv::robotReport() == "Ready"; }, 30s));
  {
    UnloadingProgram program;
    SmallRobotProgram owner(program);
    ASSERT_TRUE(owner.start());
    ASSERT_TRUE(pumpUntil([&] { return owner.buttons().next.enabled; }, 30s))
        << owner.autoloaderView().status.toStdString();
    owner.nextClicked();
    ASSERT_TRUE(pumpUntil([&] { return owner.step() == 1; }, 30s));

    owner.cycle().setDiscLimit(2);
    bool ended = false;
    QObject::connect(&owner.cycle(), &dc::DriveCycle::ended, [&] { ended = true; });
    owner.startRun();
    ASSERT_TRUE(pumpUntil([&] { return ended; }, 120s))
        << "detected " << program.detected << ", rejected " << world.discCount(testenv::kReject)
        << "\n"
        << owner.memoLines().join(u'\n').toStdString();
    ASSERT_TRUE(pumpUntil([&] { return settled(owner.cycle()); }, 60s));
    EXPECT_EQ(world.discCount(testenv::kReject), 1u);
    EXPECT_EQ(world.discCount(testenv::kOutputBin), 2u);
    EXPECT_EQ(world.discCount(testenv::kInputBin), 0u);
    EXPECT_EQ(program.detected, 2);
    EXPECT_EQ(owner.cycle().discsLoaded(), 2);
    EXPECT_FALSE(owner.cycle().fatal());
    ASSERT_FALSE(owner.memoLines().isEmpty());
    EXPECT_TRUE(owner.memoLines().first().endsWith(
        "A disc was left in E: by an earlier run: it goes to the reject place"))
        << owner.memoLines().first().toStdString();
    owner.backClicked();
    EXPECT_TRUE(pumpUntil([&] { return owner.released; }, 30s));
  }
  harnel.stop([] {
    plat::mailbox::send(suite::kRobotManagerCaption, 0, std::string("--action shutdown") + '\0');
  });
}
