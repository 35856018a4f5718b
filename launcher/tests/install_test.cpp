// `./orvane install` into a temporary prefix on a fresh profile, as a user
// runs it: the programs, a valid desktop entry per built windowed program
// with its picture installed, the suite registered for the user; each
// entry's Exec, run offscreen as the desktop runs it, starts its program;
// --autostart adds the robots manager to the user's autostart; then
// `./orvane uninstall` leaves nothing of what was installed.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "launcher/tests/desktop_exec.h"
#include "launcher/tests/launcher_fixture.h"
#include "platform/mailbox/mailbox.h"
#include "tests/support/running_program.h"
#include "tests/support/world_processes.h"

using namespace launchertest;
using namespace std::chrono_literals;

namespace {

const fs::path kValidator = "/usr/bin/desktop-file-validate";

// What each installed program's start shows: the mailbox caption that
// appears (the launcher has none: it starts the robots manager).
std::string captionOf(const std::string& program) {
  if (program == "OrvanePro3" || program == "Harnel") return suite::kRobotManagerCaption;
  const suite::AppInfo& app = *suite::findApp(program);
  return app.numberedCaption ? std::string(app.caption) + "1" : app.caption;
}

testenv::RunResult orvane(const std::vector<std::string>& args) {
  ::setenv("ORVANE_BUILD_DIR", testenv::binDir().parent_path().c_str(), 1);
  return testenv::run(testenv::sourceDir() / "orvane", args, 20min);
}

// Ends the robots managers the started programs started.
void endRobotsManagers() {
  plat::mailbox::send(suite::kRobotManagerCaption, 0, std::string("--action shutdown") + '\0');
  if (!testenv::waitFor([] { return testenv::processesOfThisWorld("HarnelWindow").empty(); }, 30s))
    for (const pid_t pid : testenv::processesOfThisWorld("HarnelWindow")) ::kill(pid, SIGKILL);
}

TEST(Install, InstallsValidEntriesThatStartTheirProgramsAndUninstallsThemAll) {
  ASSERT_TRUE(plat::isExecutableFile(kValidator))
      << "./orvane setup installs desktop-file-utils (desktop-file-validate)";
  const fs::path prefix = testenv::root() / "prefix";
  const fs::path folder = prefix / "lib" / "orvane-pro3";
  const auto installed = orvane({"install", "--autostart", prefix.string()});
  ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;

  // The suite is registered for this user, from the installed folder.
  const auto product = plat::RegistryKey::open(plat::RegRoot::CurrentUser, suite::kProductKey);
  ASSERT_TRUE(product);
  EXPECT_EQ(product->getString(), (folder / "OrvanePro3").string());

  // One entry per built windowed program: the launcher, the robots manager
  // and the front ends built today.
  std::set<std::string> programs;
  for (const suite::AppInfo* app : suite::desktopPrograms())
    if (plat::isExecutableFile(testenv::binDir() / app->program)) programs.insert(app->program);
  ASSERT_TRUE(programs.count("OrvanePro3") && programs.count("Harnel") &&
              programs.count("Kestrin"));

  const fs::path entries = prefix / "share" / "applications";
  std::set<std::string> found;
  for (const auto& file : fs::directory_iterator(entries)) {
    if (file.path().extension() != ".desktop") continue;
    const std::string entry = plat::readFile(file.path()).value_or("");
    const auto validated = testenv::run(kValidator, {file.path().string()}, 60s);
    EXPECT_EQ(validated.exitCode, 0) << file.path() << validated.out << validated.err;
    const std::string icon = entryValue(entry, "Icon");
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/icons/hicolor/scalable/apps" / (icon + ".svg")))
        << icon;
    const std::vector<std::string> exec = execArguments(entryValue(entry, "Exec"));
    ASSERT_EQ(exec.size(), 1u) << entry;
    const std::string program = fs::path(exec[0]).filename().string();
    found.insert(program);
    EXPECT_EQ(fs::path(exec[0]).parent_path(), folder);
    if (program != "Harnel" && program != "OrvanePro3") {
      EXPECT_EQ(plat::RegistryKey::open(
                    plat::RegRoot::CurrentUser,
                    std::string(suite::kApplicationsKey) + "\\" + suite::findApp(program)->appKey)
                    ->getString(),
                exec[0]);
    }

    // As the desktop starts it (offscreen here), with no arguments.
    testenv::RunningProgram started(exec[0]);
    ASSERT_TRUE(started.started()) << started.error();
    EXPECT_TRUE(
        testenv::waitFor([&] { return plat::mailbox::exists(captionOf(program), 1s); }, 60s))
        << program << " shows no " << captionOf(program);
    started.stop();
    endRobotsManagers();
  }
  EXPECT_EQ(found, programs);

  const char* config = std::getenv("XDG_CONFIG_HOME");
  const fs::path autostart = fs::path(config) / "autostart" / "velmora-harnel.desktop";
  EXPECT_EQ(testenv::run(kValidator, {autostart.string()}, 60s).exitCode, 0);

  const fs::path manifest = prefix / "share/orvane-pro3/install-manifest.txt";
  std::vector<std::string> files;
  std::istringstream listed(plat::readFile(manifest).value_or(""));
  for (std::string line; std::getline(listed, line);)
    if (!line.empty()) files.push_back(line);
  EXPECT_TRUE(std::find(files.begin(), files.end(), (folder / "HarnelWindow").string()) !=
              files.end());
  EXPECT_TRUE(std::find(files.begin(), files.end(), autostart.string()) != files.end());

  const auto removed = orvane({"uninstall", prefix.string()});
  ASSERT_EQ(removed.exitCode, 0) << removed.out << removed.err;
  for (const std::string& file : files) EXPECT_FALSE(fs::exists(file)) << file;
  EXPECT_FALSE(fs::exists(manifest));
  std::string left;
  std::error_code ec;
  for (const auto& file : fs::directory_iterator(folder, ec)) left += file.path().string() + "\n";
  EXPECT_FALSE(fs::exists(folder)) << left;
}

}  // namespace
