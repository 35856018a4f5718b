// The frame as a whole, in-process: what it puts into its owner's user log
// by itself.
#include "frame/frame.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <fstream>

#include "frame/tests/recording_owner.h"
#include "platform/core/files.h"
#include "platform/registry/registry.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "tests/support/listener.h"
#include "tests/support/test_env.h"

using namespace frame;

namespace {

// True once `lines` holds one containing `part`, processing events meanwhile.
bool logged(const std::vector<std::string>& lines, const std::string& part) {
  return testenv::waitFor(
      [&] {
        QCoreApplication::processEvents();
        for (const std::string& line : lines)
          if (line.find(part) != std::string::npos) return true;
        return false;
      },
      std::chrono::seconds(60));
}

class FrameUserLog : public ::testing::Test {
 protected:
  frametest::RecordingOwner owner;
  std::unique_ptr<Frame> frame;

  void SetUp() override { testenv::qtApp(); }

  void start() {
    frame = std::make_unique<Frame>(owner, *suite::findApp("Tandrel"));
    owner.watch(*frame);
    ASSERT_TRUE(frame->start());
  }
};

}  // namespace

// A robots manager that cannot be started reaches the user: in the owner's
// user log and, as "LogInfo", at every listener.
TEST_F(FrameUserLog, ARobotsManagerThatCannotBeStartedIsReported) {
  const std::string missing = (testenv::root() / "no-robots-manager").string();
  plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kRobotTreeKey)
      ->setString({}, missing);
  testenv::Listener listener("Frame Listener:");
  start();
  frame->router.addListener("Frame Listener:");
  ASSERT_TRUE(logged(owner.userLog, "robots manager could not be started"));
  EXPECT_NE(owner.userLog.front().find(missing), std::string::npos) << owner.userLog.front();
  const auto relayed = listener.nextRecord(
      [](const plat::NotifyMessage& m) { return plat::actionText(m) == "LogInfo"; });
  ASSERT_TRUE(relayed);
  EXPECT_NE(plat::logText(*relayed).find("could not be started"), std::string::npos);
}

// A tray that never opens ends its watch with a line in the user log; the
// command that waits for it stays postponed.
TEST_F(FrameUserLog, ATrayThatNeverOpensIsReported) {
  const std::filesystem::path config = plat::configFolder() / "drives.ini";
  std::filesystem::create_directories(config.parent_path());
  std::ofstream(config) << "[K]\nKind=optical\nDevice="
                        << (testenv::root() / "no-such-drive").string() << "\n";
  start();
  EXPECT_TRUE(frame->trayWatch.postponeUntilOpen(kUnloadWriter, "K:"));
  ASSERT_TRUE(logged(owner.userLog, "The tray of drive K: did not open after 51 attempts"));
  EXPECT_EQ(owner.openTrayReports, 0);
  EXPECT_TRUE(frame->trayWatch.watching('K'));
}

// A program that uses robots looks for them at once ("Check"); a program
// without robots (by its entry in the program table) looks for none.
TEST(FrameStart, OnlyAProgramThatUsesRobotsLooksForThem) {
  testenv::qtApp();
  for (const char* program : {"Halvek", "Nollis"}) {
    SCOPED_TRACE(program);
    frametest::RecordingOwner owner;
    Frame frame(owner, *suite::findApp(program));
    ASSERT_TRUE(frame.start());
    EXPECT_EQ(frame.autoloaders.tmrCheckRobot.isActive(),
              suite::findApp(program)->robots == suite::RobotUse::Robot);
  }
  EXPECT_EQ(suite::findApp("Nollis")->robots, suite::RobotUse::None);
}
