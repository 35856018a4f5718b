// The launcher's installation run as the installer makes it, on a fresh
// profile without a display (no display server, no offscreen platform):
// every built program of its table registers or records its path and ends by
// itself, the robots manager records its robot tree, the product key names
// the launcher, and each program that is not there is named in one line.
// Only a whole "-INIT" (or "INIT") argument makes the run.
#include "launcher/owner/installation_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "launcher/tests/launcher_fixture.h"
#include "tests/support/running_program.h"

using namespace launchertest;
using namespace std::chrono_literals;

namespace {

std::string defaultValue(const std::string& key) {
  const auto open = plat::RegistryKey::open(plat::RegRoot::CurrentUser, key);
  return open ? open->getString().value_or("") : "";
}

// Takes the display away from the programs started while it lives: a
// program that opened a window during the run could not start.
class NoDisplay {
 public:
  NoDisplay() {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
  }
  ~NoDisplay() {
    for (const auto& [name, value] : saved_)
      if (value) ::setenv(name, value->c_str(), 1);
  }

 private:
  static constexpr const char* kNames[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(InstallationRun, RegistersEveryBuiltProgramAndNamesTheMissingOnes) {
  const auto run = [] {
    NoDisplay noDisplay;
    return testenv::run(testenv::program("OrvanePro3"), {"-INIT"}, 120s);
  }();
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.err;

  const fs::path bin = testenv::binDir();
  EXPECT_EQ(defaultValue(suite::kProductKey), (bin / "OrvanePro3").string());
  EXPECT_EQ(defaultValue(suite::kRobotTreeKey), (bin / "Harnel").string());
  // The tools and the render helper record their paths under their keys.
  for (const auto& [key, program] :
       std::vector<std::pair<std::string, std::string>>{{"Trimbor", "Trimbel"},
                                                        {"Testrel", "Testrel"},
                                                        {"Corvath", "Corvath"},
                                                        {"Eraser", "Eraser"},
                                                        {"Lumerra", "Lumerra"},
                                                        {"Sundral", "Sundral"},
                                                        {"Grevik", "Grevik"},
                                                        {"ZRDravin", "Dravin"}}) {
    EXPECT_EQ(defaultValue(suite::makerSubkey(key)), (bin / program).string()) << key;
  }
  // Each program of the table: registered when it is built, named in one
  // note when it is not (an outside program such as Vantrel is no fault).
  for (const launcher::InstallStart& start : launcher::installationStarts()) {
    const bool built = plat::isExecutableFile(bin / start.program);
    const std::string note =
        "note: " + start.program + " is not part of this suite's build; not registered";
    EXPECT_EQ(run.out.find(note) != std::string::npos, !built) << start.program << "\n" << run.out;
    EXPECT_EQ(run.err.find(start.program + " not started"), std::string::npos) << run.err;
    if (const suite::AppInfo* app = suite::findApp(start.program); app && built) {
      EXPECT_EQ(defaultValue(std::string(suite::kApplicationsKey) + "\\" + app->appKey),
                (bin / start.program).string());
    }
  }
  EXPECT_NE(run.out.find("note: Vantrel is not part of this suite's build"), std::string::npos)
      << run.out;
  EXPECT_EQ(run.err.find("OrvanePro3:"), std::string::npos) << "nothing went wrong:\n" << run.err;
}

// A normal start starts the robots manager (a stand-in here, which leaves a
// mark); the installation run writes the product key and ends.
TEST(InstallationRun, OnlyAWholeInitArgumentMakesTheRun) {
  struct Case {
    const char* argument;
    bool installs;
  };
  const fs::path mark = testenv::root() / "robots-manager-started";
  const fs::path harnel = standIn(programs() / "Harnel", "touch '" + mark.string() + "'");
  for (const Case& c : {Case{"-INIT", true}, Case{"INIT", true}, Case{"-init", false},
                        Case{"/INIT", false}, Case{"--source=C:/INIT/job.ovj", false}}) {
    plat::RegistryKey::deleteTree(plat::RegRoot::CurrentUser, suite::kProductKey);
    plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kRobotTreeKey)
        ->setString({}, harnel.string());
    fs::remove(mark);
    testenv::RunningProgram launcher(testenv::program("OrvanePro3"), {c.argument});
    ASSERT_TRUE(launcher.started()) << launcher.error();
    if (c.installs) {
      EXPECT_EQ(launcher.wait(120s), 0) << c.argument;
      EXPECT_FALSE(defaultValue(suite::kProductKey).empty()) << c.argument;
    } else {
      EXPECT_TRUE(testenv::waitFor([&] { return fs::exists(mark); }, 30s)) << c.argument;
      EXPECT_FALSE(launcher.exitCode()) << c.argument << " ended the launcher";
      EXPECT_TRUE(defaultValue(suite::kProductKey).empty()) << c.argument;
      EXPECT_EQ(launcher.stop(), 0) << "a request to end closes the window as Exit does";
    }
  }
}

}  // namespace
