// The robots manager finding its robots, with its owner in this process on the
// simulated world: a cold start's first command waits for the robots, a
// failed connect is tried again, a robot kept across a connect is read again,
// and the robot thread follows the "Debug" value and logs Pravik's start.
#include <fstream>
#include <sstream>

#include "platform/core/files.h"
#include "platform/core/text.h"
#include "robots/tests/in_process.h"
#include "suite/day_log.h"

namespace harneltest {
namespace {

using RobotStart = InProcessHarnel;

void setDebug(std::uint32_t on) {
  auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kMakerKey);
  ASSERT_TRUE(key);
  key->setDword(suite::kDebugValue, on);
}

// Today's Harnel.log, or "".
std::string harnelLog() {
  const std::tm now = plat::localNow();
  std::ifstream in(suite::LogFolder() / plat::format("%02d", now.tm_mday) / "Harnel.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(RobotStart, AColdStartsFirstCommandWaitsForTheRobots) {
  // Robots of earlier starts: the robot thread has more to do before it
  // connects.
  for (int i = 0; i < 40; ++i) {
    auto key = plat::RegistryKey::create(
        plat::RegRoot::CurrentUser,
        std::string(suite::kRobotTreeKey) + "\\" + plat::format("202301010000%02d", i));
    ASSERT_TRUE(key);
    key->setDword("Online", 1);
  }
  const std::string stamp = "20240102030405";
  std::vector<std::uint8_t> eeprom(stamp.begin(), stamp.end());
  eeprom.resize(16, 0);
  ASSERT_TRUE(world_->writeEeprom(1, 0, eeprom));
  Caller a("Caller A");

  startApp({"--caller", "Caller A", "--action", "Reserve", "--target", stamp});
  const auto answer = a.next();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->action + "/" + answer->result + "/" + answer->info, "Reserve/OK/");
}

TEST_F(RobotStart, AFailedConnectIsTriedAgain) {
  ASSERT_TRUE(world_->setFault("Result.ZR_Robots_Connect", "777"));
  startApp();
  ASSERT_TRUE(pumpUntil([] {
    const auto key = robotIds().empty() ? std::nullopt : robotKey();
    return key && key->getDword("Online") == 1u;
  }));
  Caller a("Caller A");
  EXPECT_EQ(a.askHandIn({"--action", "load", "--target", "E:"}).result, "OK");
}

TEST_F(RobotStart, ARobotKeptAcrossAConnectIsReadAgain) {
  startAppAndWait();
  ASSERT_EQ(robotKey("Writer2")->getString().value_or(""), "F: VELMORA SIM-DVDRW");
  // Plugged in again, the robot's second writer is G: now; the robot itself
  // never went missing from a connect.
  const auto ini = sim::worldFolder() / "world.ini";
  std::string text = plat::readFile(ini).value_or("");
  const auto at = text.find("Letter=F");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 8, "Letter=G");
  ASSERT_TRUE(plat::atomicReplace(ini, text));
  app_->engine().deviceChanges().robotArrived();

  EXPECT_TRUE(pumpUntil(
      [] { return robotKey("Writer2")->getString().value_or("") == "G: VELMORA SIM-DVDRW"; }));
  Caller a("Caller A");
  EXPECT_EQ(a.askHandIn({"--action", "load", "--target", "G:"}).result, "OK");
  world_ = sim::World::open();  // as the world is now
  EXPECT_EQ(world_->driveState('G'), sim::DriveState::DiscPresent);
  EXPECT_FALSE(app_->engine().tablesSnapshot().drives[1].cDriveLetter == 'F');
}

TEST_F(RobotStart, TheRobotThreadFollowsTheDebugValueWhileItWorks) {
  startAppAndWait();
  EXPECT_EQ(harnelLog(), "");
  setDebug(1);
  Caller a("Caller A");
  ASSERT_EQ(a.askHandIn({"--action", "load", "--target", "E:"}).result, "OK");
  EXPECT_NE(harnelLog().find("ZR_Robots_LoadDrive(E, 0, 1, 0);"), std::string::npos);

  setDebug(0);
  ASSERT_EQ(a.askHandIn({"--action", "unload", "--target", "E:"}).result, "OK");
  EXPECT_EQ(harnelLog().find("ZR_Robots_UnloadDrive"), std::string::npos);
}

TEST_F(RobotStart, PravikIsStartedAfterAConnectAndAFailureIsLogged) {
  setDebug(1);
  startAppAndWait();
  // The program folder of the tests holds no Pravik.
  EXPECT_TRUE(
      pumpUntil([] { return harnelLog().find("Pravik not started") != std::string::npos; }));
}

TEST_F(RobotStart, TheAutoplayGuardIsStartedBeforeEachLoadIntoAWriter) {
  setDebug(1);
  startAppAndWait();
  Caller a("Caller A");
  ASSERT_EQ(a.askHandIn({"--action", "load", "--target", "E:"}).result, "OK");
  // The program folder of the tests holds no Stobbel: one line says so,
  // before the disc moves.
  const std::string log = harnelLog();
  const auto guard = log.find("Stobbel not started");
  ASSERT_NE(guard, std::string::npos) << log;
  EXPECT_LT(guard, log.find("ZR_Robots_LoadDrive(E"));
  EXPECT_EQ(log.find("Stobbel not started", guard + 1), std::string::npos);
  ASSERT_EQ(a.askHandIn({"--action", "unload", "--target", "E:"}).result, "OK");
  EXPECT_EQ(harnelLog().find("Stobbel not started", guard + 1), std::string::npos);
}

}  // namespace
}  // namespace harneltest
