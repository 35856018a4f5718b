// The device-change side of the drive watch: which volume arrivals reach the
// owner as a detected disc.
#include "frame/drive_watch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <string>

#include "frame/autoloader_list.h"
#include "platform/core/text.h"
#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"

using namespace frame;

namespace {

int argc = 1;
char arg0[] = "test";
char* argv[] = {arg0, nullptr};

constexpr std::uint32_t maskOf(char letter) { return 1u << (letter - 'A'); }

}  // namespace

class DeviceChange : public ::testing::Test {
 protected:
  QCoreApplication app{argc, argv};
  AutoloaderList list;
  DriveWatch watch{list};
  std::vector<char> reported;

  void SetUp() override {
    // Writer E: and a printer seen as drive H: of an online robot.
    list.writers['E' - 'A'].bPresent = true;
    plat::copyToField(list.writers['E' - 'A'].szDrive, "E:");
    list.printers[0].bUsed = true;
    plat::copyToField(list.printers[0].szPrinterName, "H:");
    for (char letter : {'E', 'H'}) {
      list.DriveIsOurs[letter - 'A'] = true;
      list.WriterPresent[letter - 'A'] = true;
    }
    QObject::connect(&watch, &DriveWatch::discReady, [this](char l) { reported.push_back(l); });
  }
  void arrive(char letter) { watch.OnDeviceChange(kDeviceArrival, maskOf(letter)); }
};

// Before the run every arrival in a robot drive is a detection.
TEST_F(DeviceChange, BeforeTheRunEveryRobotDriveArrivalIsReported) {
  arrive('E');
  arrive('H');
  EXPECT_EQ(reported, (std::vector<char>{'E', 'H'}));
  EXPECT_TRUE(watch.ignores('H'));
}

// Once the run has started, a printer seen as a drive passes the drive
// watch's gate like a writer: reported only when an engine waits for its
// disc, and then once, however many arrivals and polls follow.
TEST_F(DeviceChange, AfterTheRunAPrinterDriveArrivalPassesTheDriveWatchGate) {
  watch.startRun();
  arrive('E');  // writers are left to the polling
  arrive('H');  // no engine waits for a disc in H:
  EXPECT_TRUE(reported.empty());

  watch.awaitDisc('H');  // a load into the printer was answered
  arrive('H');
  arrive('H');
  EXPECT_EQ(reported, std::vector<char>{'H'});
  EXPECT_TRUE(watch.ignores('H'));  // the polling will not report it again
}

// A printer whose robot went offline keeps its slot's texts, but no arrival
// in its old drive is reported as one of the robots' discs.
TEST_F(DeviceChange, APrinterThatLeftTheListIsNoLongerReported) {
  list.printers[0].bUsed = false;
  arrive('H');
  EXPECT_TRUE(reported.empty());
}

// The polling thread looks as soon as an engine starts to wait for a disc:
// one the robot has just put in is reported then, not at the end of the
// round (a round of hours here, at a large time scale).
TEST(DrivePolling, ADiscIsLookedForAsSoonAsAnEngineWaitsForIt) {
  struct SlowClock {
    SlowClock() { setenv("VELMORA_TIME_SCALE", "10000", 1); }
    ~SlowClock() { setenv("VELMORA_TIME_SCALE", before.c_str(), 1); }
    std::string before = std::getenv("VELMORA_TIME_SCALE") ? std::getenv("VELMORA_TIME_SCALE") : "";
  } slow;
  QCoreApplication app{argc, argv};
  const sim::World world = testenv::freshWorld();
  testenv::addBlankDiscs(world, 2);
  testenv::loadWriter(world, 'E');
  AutoloaderList list;
  DriveWatch watch{list};
  std::vector<char> reported;
  QObject::connect(&watch, &DriveWatch::discReady, [&](char l) { reported.push_back(l); });
  const auto reportedTimes = [&](std::size_t count) {
    return testenv::waitFor(
        [&] {
          QCoreApplication::processEvents();
          return reported.size() >= count;
        },
        std::chrono::seconds(30));
  };
  watch.startRun();
  watch.awaitDisc('E');
  ASSERT_TRUE(reportedTimes(1));
  // The next disc, loaded while the thread waits out its round.
  world.move(sim::Place::writer('E'), testenv::kOutputBin);
  testenv::loadWriter(world, 'E');
  watch.awaitDisc('E');
  ASSERT_TRUE(reportedTimes(2));
  EXPECT_EQ(reported, (std::vector<char>{'E', 'E'}));
}
