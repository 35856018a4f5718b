// The end of the robots manager ends the programs it answers: a real Harnel
// whose robot library cannot start tells its caller "Terminate", and the
// caller, a program carrying the frame, recognises the robots manager and
// closes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "devices/sim/world.h"
#include "platform/registry/registry.h"
#include "suite/registry_keys.h"
#include "tests/support/running_program.h"
#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(RobotsManagerEnd, AFrameProgramClosesOnTheRobotsManagersTerminate) {
  const sim::World world = testenv::freshWorld();
  ASSERT_TRUE(world.setFault("RobotLibraryStart", "400"));
  plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kRobotTreeKey)
      ->setString({}, testenv::program("Harnel").string());

  const fs::path report = testenv::root() / "host.report";
  testenv::RunningProgram host(testenv::program("frame_host"), {"--report", report.string()});
  ASSERT_TRUE(host.started()) << host.error();
  // The host's first "Check" starts Harnel, whose answer is "Terminate".
  EXPECT_EQ(host.wait(60s), 0);
  std::ifstream in(report);
  const std::string lines((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(lines.find("\nclosing\n"), std::string::npos) << lines;
}
