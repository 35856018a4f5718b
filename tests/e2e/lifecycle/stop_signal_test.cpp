// SIGTERM (a logout, a service manager, `kill`) and SIGINT close the robots
// manager and the front ends as their "Exit" does: the program ends by
// itself with status 0, writes "Application stopped." to its day log and
// leaves nothing behind: its mailbox caption is free, and the robots manager
// has parked its robots and marked them offline; the audio-CD program closes
// so while it reads a long track. (The queue manager's own tests run a job
// across it: tests/e2e/queue/queue_peers_test.cpp, and one whose track it
// reads: tests/e2e/audio/audio_road_test.cpp.)
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/text.h"
#include "platform/mailbox/mailbox.h"
#include "platform/registry/registry.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/robot_tree.h"
#include "tests/support/running_program.h"
#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string todayLog(const std::string& file) {
  return plat::readFile(plat::documentsFolder() / "Velmora Systems" / "ZRLOG" /
                        plat::format("%02d", plat::localNow().tm_mday) / file)
      .value_or("");
}

std::uint32_t robotOnline(const std::string& robot) {
  const auto key = plat::RegistryKey::open(plat::RegRoot::CurrentUser,
                                           std::string(suite::kRobotTreeKey) + "\\" + robot);
  return key ? key->getDword("Online").value_or(99) : 99;
}

void debugLogOn() {
  plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kMakerKey)->setDword("Debug", 1);
}

}  // namespace

// The robots manager, with its robot connected, under SIGTERM and SIGINT.
TEST(StopSignal, TheRobotsManagerClosesAsExitDoes) {
  for (const int signalNumber : {SIGTERM, SIGINT}) {
    const auto world = testenv::freshWorld();
    debugLogOn();
    testenv::clearRobotReport();
    testenv::RunningProgram harnel("Harnel");
    ASSERT_TRUE(harnel.started()) << harnel.error();
    ASSERT_TRUE(testenv::waitFor([] { return testenv::robotReport() == "Ready"; }, 30s));
    const std::string robot = testenv::robotIds().at(0);
    ASSERT_EQ(::kill(harnel.pid(), signalNumber), 0);
    EXPECT_EQ(harnel.wait(30s), 0) << signalNumber;
    const std::string log = todayLog("Harnel.log");
    EXPECT_NE(log.find(signalNumber == SIGTERM ? "Stop requested by SIGTERM"
                                               : "Stop requested by SIGINT"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Application stopped."), std::string::npos) << log;
    EXPECT_NE(log.find("Harnel closed"), std::string::npos) << log;
    EXPECT_EQ(robotOnline(robot), 0u);
    EXPECT_FALSE(plat::mailbox::exists(suite::kRobotManagerCaption, 1s));
  }
}

// The front ends: the data-disc program (the shared front-end start), the
// print-label program and the audio-CD program, each waiting at its first
// page.
TEST(StopSignal, TheFrontEndsCloseAsExitDoes) {
  const auto world = testenv::freshWorld();
  debugLogOn();
  // No robots manager can be started: the programs' "Check" starts nothing.
  plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kRobotTreeKey)
      ->setString({}, (testenv::root() / "no-robots-manager").string());
  const struct {
    const char* program;
    const char* caption;
    const char* logFile;
  } programs[] = {
      {"Pellara", "ZR_Pellara:", "BurnDisc.log"},
      {"Fennic", "OrvanePro3:Fennic1", "Fennic.log"},
      {"Sorvik", "ZR_Sorvik:", "BurnAudio.log"},
  };
  for (const auto& p : programs) {
    testenv::RunningProgram program(p.program);
    ASSERT_TRUE(program.started()) << program.error();
    // Its first look for the robots has failed: it runs its event loop.
    ASSERT_TRUE(testenv::waitFor(
        [&] { return todayLog(p.logFile).find("could not be started") != std::string::npos; }, 30s))
        << p.program;
    EXPECT_TRUE(plat::mailbox::exists(p.caption, 1s)) << p.program;
    EXPECT_EQ(program.stop(), 0) << p.program;  // SIGTERM
    const std::string log = todayLog(p.logFile);
    EXPECT_NE(log.find("Stop requested by SIGTERM"), std::string::npos) << log;
    EXPECT_NE(log.find("Application stopped"), std::string::npos) << log;
    EXPECT_FALSE(plat::mailbox::exists(p.caption, 1s)) << p.program;
  }
}

// The audio-CD program adding a track of 4 GiB (an MP3 recurring every
// 15 MiB, the rest a hole in the file) as its start's argument: SIGTERM
// while it reads the file closes it within seconds, as "Exit" does.
TEST(StopSignal, TheAudioCdProgramClosesWhileItReadsATrack) {
  const auto world = testenv::freshWorld();
  debugLogOn();
  plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kRobotTreeKey)
      ->setString({}, (testenv::root() / "no-robots-manager").string());
  const fs::path track =
      testenv::gappyMp3(testenv::root() / "long.mp3", testenv::Tone(2), std::uint64_t{4} << 30);
  testenv::RunningProgram sorvik("Sorvik", {track.string()});
  ASSERT_TRUE(sorvik.started()) << sorvik.error();
  // It runs its event loop (its first look for the robots has failed) and
  // reads the track.
  ASSERT_TRUE(testenv::waitFor(
      [&] {
        return todayLog("BurnAudio.log").find("could not be started") != std::string::npos &&
               sorvik.holdsOpen(track);
      },
      60s));
  ASSERT_EQ(::kill(sorvik.pid(), SIGTERM), 0);
  EXPECT_EQ(sorvik.wait(10s), std::optional<int>(0));
  const std::string log = todayLog("BurnAudio.log");
  EXPECT_NE(log.find("Stop requested by SIGTERM"), std::string::npos) << log;
  EXPECT_NE(log.find("Application stopped"), std::string::npos) << log;
}
