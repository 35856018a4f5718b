// The robot library on the default simulated world: discovery, EEPROM, moves
// with their natural outcomes, results injected through the world, and the
// notices of robots plugged in and unplugged.
#include "devices/robotlib/robotlib.h"

#include <gtest/gtest.h>

#include "devices/robotlib/robot_events.h"
#include "tests/support/listener.h"
#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"

namespace {

// Runs the robot library against a fresh simulated world and checks both its results and where the
// discs end up. The fixture prepares the world, starts the library and closes it after each test,
// since the library's state outlives a single test. Tests steer it by setting faults through their
// own World object, which the library sees through its separate one. The last test stands apart
// from the fixture and pumps Qt events to watch the arrival and removal signals.
class RobotLib : public ::testing::Test {
 protected:
  void SetUp() override {
    world = testenv::freshWorld();
    testenv::addBlankDiscs(*world, 2);
    ASSERT_EQ(ZR_Robots_Init(nullptr), 0);
  }
  void TearDown() override { ZR_Robots_Close(); }
  std::size_t count(const sim::Place& p) { return world->discCount(p); }
  std::optional<sim::World> world;
};

TEST_F(RobotLib, DiscoversTheDefaultRobot) {
  int count = 0, ids[ZR_MAX_ROBOTS], types[ZR_MAX_ROBOTS];
  unsigned char ready[ZR_MAX_ROBOTS];
  ASSERT_EQ(ZR_Robots_Connect(&count, ids, types, ready), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(types[0], 4);
  EXPECT_EQ(ready[0], 1);
  char letters[ZR_MAX_ROBOTS];
  int drives = 0;
  ASSERT_EQ(ZR_Robots_EnumDrives(1, &drives, letters), 0);
  ASSERT_EQ(drives, 2);
  char name[256];
  ASSERT_EQ(ZR_Robots_GetDriveName(letters[0], name, sizeof name), 0);
  EXPECT_EQ(std::string(name).substr(0, 3), "E: ");
  ZR_BinRecord bins{};
  ASSERT_EQ(ZR_Robots_EnumBins(1, 1, &bins), 0);
  EXPECT_EQ(bins.nCount, 1);
  char device[256];
  ASSERT_EQ(ZR_Robots_IoControl(1, ZR_IOCTL_DEVICE_TEXT, nullptr, 0, device, sizeof device), 0);
  EXPECT_NE(std::string(device).find("VID_0723"), std::string::npos);

  // No new Init is needed, because Connect reopens the world.
  world->setFault("Unplugged.1", "1");
  ASSERT_EQ(ZR_Robots_Connect(&count, ids, types, ready), 0);
  EXPECT_EQ(count, 0);
  // The robot must be plugged in again first: an unplugged one is skipped, and ready[0] would keep
  // the 1 of the first connect.
  world->clearFault("Unplugged.1");
  world->setFault("NotReady.1", "1");
  ASSERT_EQ(ZR_Robots_Connect(&count, ids, types, ready), 0);
  EXPECT_EQ(ready[0], 0);
}

TEST_F(RobotLib, MovesHaveTheirNaturalOutcomes) {
  const auto input = sim::Place::inputBin(1, 1), output = sim::Place::outputBin(1, 1);
  // Taken as a baseline, so the check below does not depend on how many discs the world starts
  // with.
  const std::size_t discs = count(input);
  EXPECT_EQ(ZR_Robots_UnloadDrive('E', 0, 2, 0), ZR_NO_DISC);  // empty drive
  EXPECT_EQ(ZR_Robots_LoadDrive('E', 0, 1, 0), ZR_OK);
  EXPECT_EQ(ZR_Robots_LoadDrive('E', 0, 1, 0), ZR_HAS_DISC);  // already holds one
  // Mode 2 takes the disc from the writer named by the second argument, which leaves drive E
  // empty.
  EXPECT_EQ(ZR_Robots_LoadPrinter("Velmora Disc Printer (simulated)", 'E', 2, 0), ZR_OK);
  EXPECT_EQ(ZR_Robots_UnloadPrinter("Velmora Disc Printer (simulated)", 0, 2, 0), ZR_OK);
  EXPECT_EQ(ZR_Robots_LoadDrive('F', 0, 1, 0), ZR_OK);
  EXPECT_EQ(ZR_Robots_UnloadDrive('F', 0, 4, 0), ZR_OK);  // to the reject place
  EXPECT_EQ(count(output), 1u);
  EXPECT_EQ(count(sim::Place::reject(1)), 1u);
  // One disc went to the output bin and one to the reject place; the refused load took none.
  // Adding 2 on this side avoids an unsigned subtraction.
  EXPECT_EQ(count(input) + 2, discs);
  while (count(input) > 0) world->move(input, output);
  EXPECT_EQ(ZR_Robots_LoadDrive('E', 0, 1, 0), ZR_NO_DISC_LOAD);  // empty input bin
  EXPECT_EQ(ZR_Robots_LoadDrive('Q', 0, 1, 0), ZR_NO_ROBOT);
}

TEST_F(RobotLib, InjectedResultsComeBackOnceAndMoveNothing) {
  world->setFault("Result.ZR_Robots_LoadDrive", "420");
  EXPECT_EQ(ZR_Robots_LoadDrive('E', 0, 1, 0), 420);
  // The drive is still empty, so the injected code came back without a move; the next load
  // succeeds because the fault was used up.
  EXPECT_EQ(world->driveState('E'), sim::DriveState::NoDisc);
  EXPECT_EQ(ZR_Robots_LoadDrive('E', 0, 1, 0), ZR_OK);
  // 7 is none of the library's own codes, so it can only come from the fault.
  world->setFault("Result.ZR_Robots_Connect", "7");
  int count = 0, ids[ZR_MAX_ROBOTS], types[ZR_MAX_ROBOTS];
  unsigned char ready[ZR_MAX_ROBOTS];
  EXPECT_EQ(ZR_Robots_Connect(&count, ids, types, ready), 7);
}

TEST_F(RobotLib, EepromKeepsItsStampAndReportsFaults) {
  // Fourteen digits, the terminating zero and one more zero byte fill the 16.
  const unsigned char stamp[16] = "20260101120000";
  ASSERT_EQ(ZR_Robots_WriteEEPROM(1, 0, stamp, 16), 0);
  unsigned char back[ZR_EEPROM_SIZE] = {};
  ASSERT_EQ(ZR_Robots_ReadEEPROM(1, back, ZR_EEPROM_SIZE), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(back), 14), "20260101120000");
  // 120 + 16 is 136, past the 128 bytes of the memory.
  EXPECT_EQ(ZR_Robots_WriteEEPROM(1, 120, stamp, 16), ZR_BAD_ARGUMENT);
  world->setFault("EepromReadFails.1", "1");
  EXPECT_EQ(ZR_Robots_ReadEEPROM(1, back, ZR_EEPROM_SIZE), ZR_EEPROM_FAILED);
  world->setFault("EepromWriteFails.1", "1");
  EXPECT_EQ(ZR_Robots_WriteEEPROM(1, 0, stamp, 16), ZR_EEPROM_FAILED);
}

TEST_F(RobotLib, StartFailsWhenTheWorldSaysSo) {
  // SetUp has already started the library. Without this Close, the failed Init would leave it
  // running and Connect would succeed.
  ZR_Robots_Close();
  world->setFault("RobotLibraryStart", "400");
  EXPECT_EQ(ZR_Robots_Init(nullptr), 400);
  int count = 0, ids[ZR_MAX_ROBOTS], types[ZR_MAX_ROBOTS];
  unsigned char ready[ZR_MAX_ROBOTS];
  EXPECT_EQ(ZR_Robots_Connect(&count, ids, types, ready), ZR_NOT_STARTED);
}

TEST(RobotEvents, UnpluggingAndPluggingInTellRemovalAndArrival) {
  testenv::qtApp();
  const sim::World world = testenv::freshWorld();
  EXPECT_EQ(robotlib::pluggedRobots(), std::set<int>{1});

  // Made while robot 1 is plugged in, so that robot is the starting point and raises no signal.
  robotlib::RobotEvents events;
  int arrived = 0, removed = 0;
  QObject::connect(&events, &robotlib::RobotEvents::robotArrived, [&] { ++arrived; });
  QObject::connect(&events, &robotlib::RobotEvents::robotRemoved, [&] { ++removed; });
  const auto pumpUntil = [](auto done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    // Each round handles pending events before it tests the condition, since the signals arise
    // from Qt's event loop.
    return testenv::waitFor([&] { return testenv::pumpEvents(), done(); }, limit);
  };
  ASSERT_TRUE(world.setFault("Unplugged.1", "1"));
  // Waiting here lets the removal be noticed before the robot returns; otherwise both changes
  // could fall into one comparison and cancel out.
  EXPECT_TRUE(pumpUntil([&] { return removed == 1; }));
  EXPECT_TRUE(robotlib::pluggedRobots().empty());
  // A change that leaves the same robots plugged in tells nothing.
  ASSERT_TRUE(world.setFault("NotReady.1", "1"));
  ASSERT_TRUE(world.clearFault("Unplugged.1"));
  EXPECT_TRUE(pumpUntil([&] { return arrived == 1; }));
  ASSERT_TRUE(world.clearFault("NotReady.1"));
  // The next change that does tell comes alone after it.
  ASSERT_TRUE(world.setFault("Unplugged.1", "1"));
  // Accepts more than 2 so that a surplus signal ends the wait; the exact counts after the idle
  // pump then catch it.
  EXPECT_TRUE(pumpUntil([&] { return removed >= 2; }));
  EXPECT_TRUE(testenv::pumpUntilIdle());
  EXPECT_EQ(arrived, 1);
  EXPECT_EQ(removed, 2);
}

}  // namespace
