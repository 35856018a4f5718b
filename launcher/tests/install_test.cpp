// `./orvane install` into a temporary prefix on a fresh profile, as a user
// runs it: the programs, a valid desktop entry per built windowed program
// with its picture installed, the suite registered for the user; each
// entry's Exec, run offscreen as the desktop runs it, starts its program;
// --autostart adds the robots manager to the user's autostart; all of it
// from a read-only build tree; then `./orvane uninstall` leaves nothing of
// what was installed: no file, no folder it made, no registered value.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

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

fs::path buildTree() { return testenv::binDir().parent_path(); }

testenv::RunResult orvane(const std::vector<std::string>& args) {
  ::setenv("ORVANE_BUILD_DIR", buildTree().c_str(), 1);
  return testenv::run(testenv::sourceDir() / "orvane", args, 20min);
}

// The start of `unshare` for a mount namespace of the test's own: without
// root with a user namespace of its own, in which the caller may mount. The
// propagation is left as it is: the root of a container or a chroot may be
// no mount point, which `unshare` would refuse to make private; the script
// below makes private what it can.
std::vector<std::string> unshareMountNamespace() {
  return {::geteuid() == 0 ? "-m" : "-rm", "--propagation", "unchanged"};
}

// The exit code of kReadOnlyTree when its mount would reach the namespace
// the test came from.
constexpr int kMountWouldLeak = 77;

// `sh -c` with the build tree as $0 and the command after it: the tree is
// bind-mounted read-only over itself, then the command runs. Every mount
// the namespace sees is made private first, or, where the root is no mount
// point, the mount that holds the tree; a bind mount that came out shared
// anyway (the tree lies on a chroot's root, shared with the system's) is
// undone at once, its unmount reaching wherever the mount did.
constexpr const char* kReadOnlyTree = R"sh(tree="$0"
mount --make-rprivate / 2>/dev/null ||
  mount --make-private "$(findmnt -n -o TARGET -T "$tree")" 2>/dev/null
mount --bind "$tree" "$tree" || exit 1
case "$(findmnt -n -o PROPAGATION --mountpoint "$tree" | tail -n 1)" in
  shared*) umount "$tree"; exit 77 ;;
esac
mount -o remount,bind,ro "$tree" && exec "$@")sh";

// `./orvane ARGS` with the build tree read-only (a bind mount of its own, in
// a mount namespace of its own, so the tests beside it write on as usual).
testenv::RunResult orvaneFromReadOnlyTree(const std::vector<std::string>& args) {
  ::setenv("ORVANE_BUILD_DIR", buildTree().c_str(), 1);
  std::vector<std::string> wrapped = unshareMountNamespace();
  for (const std::string& word : {std::string("sh"), std::string("-c"), std::string(kReadOnlyTree),
                                  buildTree().string(), (testenv::sourceDir() / "orvane").string()})
    wrapped.push_back(word);
  wrapped.insert(wrapped.end(), args.begin(), args.end());
  return testenv::run("/usr/bin/unshare", wrapped, 20min);
}

// Every text value of the user's registry that names a path below `folder`.
void valuesNaming(const plat::RegistryKey& key, const std::string& folder,
                  std::vector<std::string>& found) {
  for (const std::string& name : key.valueNames())
    if (const auto text = key.getString(name); text && text->find(folder) != std::string::npos)
      found.push_back(key.path() + "\\" + name + " = " + *text);
  for (const std::string& name : key.subkeyNames())
    if (const auto sub = key.openSubkey(name)) valuesNaming(*sub, folder, found);
}

// Every file and folder below `folder`, one a line, in name order.
std::string everythingIn(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    names.insert(it->path().string());
  std::string listed;
  for (const std::string& name : names) listed += name + "\n";
  return listed;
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
  std::vector<std::string> probe = unshareMountNamespace();
  probe.push_back("true");
  if (const auto made = testenv::run("/usr/bin/unshare", probe, 60s); made.exitCode != 0)
    GTEST_SKIP() << "the test makes the build tree read-only in a mount namespace of its own, "
                    "and none can be made here: "
                 << made.err;
  // A folder that does not exist yet: the installation makes it.
  const fs::path top = testenv::root() / "apps";
  fs::create_directories(top);
  const fs::path prefix = top / "prefix";
  const fs::path folder = prefix / "lib" / "orvane-pro3";
  const auto installed = orvaneFromReadOnlyTree({"install", "--autostart", prefix.string()});
  if (installed.exitCode == kMountWouldLeak)
    GTEST_SKIP() << "the build tree lies on a file system shared with the system outside this "
                    "root: a read-only mount of it here would reach there too";
  ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
  // An outside program the suite does not build is a note, not an error.
  EXPECT_NE(installed.out.find("note: Vantrel is not part of this suite's build"),
            std::string::npos)
      << installed.out;
  EXPECT_EQ(installed.err.find("not started"), std::string::npos) << installed.err;
  // The desktop knows the suite's file type: its database was made.
  EXPECT_TRUE(fs::is_regular_file(prefix / "share/mime/mime.cache"));
  EXPECT_NE(plat::readFile(prefix / "share/mime/globs2")
                .value_or("")
                .find("application/x-orvane-audio-project:*.o3a"),  // either case
            std::string::npos);
  // Menu searches find the programs by their work.
  EXPECT_NE(plat::readFile(prefix / "share/applications/velmora-pellara.desktop")
                .value_or("")
                .find("Keywords="),
            std::string::npos);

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
  // Nothing of the installation is left: no file, no folder it made (the
  // prefix itself, the autostart folder), no registered value naming it.
  EXPECT_FALSE(fs::exists(prefix)) << everythingIn(prefix);
  EXPECT_TRUE(fs::is_directory(top)) << "a folder that was there before stays";
  EXPECT_FALSE(fs::exists(autostart.parent_path())) << everythingIn(autostart.parent_path());
  std::vector<std::string> registered;
  valuesNaming(*plat::RegistryKey::open(plat::RegRoot::CurrentUser, {}), prefix.string(),
               registered);
  std::string shown;
  for (const std::string& value : registered) shown += value + "\n";
  EXPECT_TRUE(registered.empty()) << shown;
  EXPECT_FALSE(plat::RegistryKey::exists(plat::RegRoot::CurrentUser, suite::kApplicationsKey));
  // The build tree holds nothing of the installation.
  EXPECT_FALSE(fs::exists(buildTree() / "install_manifest.txt"));
  EXPECT_FALSE(fs::exists(buildTree() / "desktop-entries"));
}

// Where the menus and the file types were there before, the uninstallation
// leaves them as they were, with no cache the installation made, and another
// installation's registration stays.
TEST(Install, UninstallLeavesFoldersThatWereThereAndTheirCachesAsTheyWere) {
  const fs::path prefix = testenv::root() / "local";
  const fs::path applications = prefix / "share/applications";
  writeFile(applications / "someone-else.desktop",
            "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true\n");
  fs::create_directories(prefix / "share/mime/packages");
  plat::RegistryKey::create(plat::RegRoot::CurrentUser,
                            std::string(suite::kApplicationsKey) + "\\Other")
      ->setString({}, "/opt/other/Other");
  const auto installed = orvane({"install", prefix.string()});
  ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
  endRobotsManagers();
  ASSERT_TRUE(fs::exists(applications / "mimeinfo.cache"));

  const auto removed = orvane({"uninstall", prefix.string()});
  ASSERT_EQ(removed.exitCode, 0) << removed.out << removed.err;
  std::string before;
  for (const fs::path& left :
       {prefix / "share", applications, applications / "someone-else.desktop",
        prefix / "share/mime", prefix / "share/mime/packages"})
    before += left.string() + "\n";
  EXPECT_EQ(everythingIn(prefix), before);
  EXPECT_EQ(plat::RegistryKey::open(plat::RegRoot::CurrentUser,
                                    std::string(suite::kApplicationsKey) + "\\Other")
                ->getString(),
            "/opt/other/Other");
}

}  // namespace
