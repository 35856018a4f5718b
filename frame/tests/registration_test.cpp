// Start-up decisions and the registration the launcher reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "frame/app_registration.h"
#include "platform/registry/registry.h"
#include "suite/registry_keys.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using namespace frame;

// The tests cover the argument check, the version comparison and then startUp and
// FindNewerVersion, which build on both. With -INIT, startUp writes the program's registry key and
// a subkey for its version; FindNewerVersion reads such version subkeys and picks a program to run
// instead. The later tests add subkeys that point to small files in the test root, so what is
// chosen depends on the version number and on the state of the file.
TEST(Registration, InitOnlyAsAWholeArgument) {
  const struct {
    std::vector<std::string> args;
    bool init;
  } cases[] = {
      {{"-INIT"}, true},
      {{"INIT"}, true},
      {{"--caller", "x", "-INIT"}, true},
      {{"-init"}, false},
      {{"/jobs/INITIAL.job"}, false},
      {{"-INITX"}, false},
      {{}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(hasInitArgument(c.args), c.init) << c.args.size();
}

TEST(Registration, VersionOrder) {
  EXPECT_EQ(compareVersions("3.5.0.1", "3.5.0.1"), 0);
  // The first differing part decides: 6 against 5, so the missing third and fourth parts do not
  // matter.
  EXPECT_GT(compareVersions("3.6", "3.5.0.1"), 0);
  EXPECT_LT(compareVersions("3.4.9.9", "3.5.0.1"), 0);
  // Parts compare as numbers, 14 above 9, where text order would put 14 first; the trailing word
  // does not disturb this.
  EXPECT_GT(compareVersions("3.5.0.14 Beta", "3.5.0.9"), 0);
  EXPECT_GT(compareVersions("3.5.0.1.1", "3.5.0.1"), 0);
  // A missing part counts as 0, so an extra 0 changes nothing while the extra 1 above makes the
  // version newer.
  EXPECT_EQ(compareVersions("3.5.0.1.0", "3.5.0.1"), 0);
  EXPECT_EQ(compareVersions("", "0"), 0);
}

TEST(Registration, WritesAppInfoAndFindsOnlyUsableNewerVersions) {
  const suite::AppInfo* app = suite::findApp("tandrel");
  ASSERT_NE(app, nullptr);
  const fs::path self = testenv::root() / "Tandrel";
  EXPECT_EQ(startUp(*app, {"-INIT"}, self), StartDecision::Registered);

  // The key is named after the program's title, not after its file name.
  const std::string keyPath = std::string(suite::kApplicationsKey) + "\\Dev Evi Vada";
  const auto key = plat::RegistryKey::open(plat::RegRoot::CurrentUser, keyPath);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->getString().value_or(""), self.string());
  EXPECT_EQ(key->getString("Title").value_or(""), "Dev Evi Vada");
  EXPECT_EQ(key->getString("Type").value_or(""), "Bonus");
  EXPECT_EQ(key->getString("Default Text").value_or(""),
            "You can burn a disc set to many copies.\nOr you can burn and print the set with "
            "publishing supported models.");
  // The version subkey carries the path too, in its default value; this is the value the search
  // for newer versions reads.
  EXPECT_EQ(key->openSubkey("3.5.0.1")->getString().value_or(""), self.string());

  // Newer versions whose program is missing or not executable are ignored;
  // an older one never counts.
  key->createSubkey("3.6")->setString({}, (testenv::root() / "gone").string());
  // Created without execute permission, so 3.7 fails on that alone although the file exists.
  const fs::path plain = testenv::root() / "plain";
  std::ofstream(plain) << "x";
  key->createSubkey("3.7")->setString({}, plain.string());
  const fs::path older = testenv::root() / "older";
  std::ofstream(older) << "x";
  // Made executable so that only its lower version can rule it out.
  fs::permissions(older, fs::perms::owner_all);
  key->createSubkey("3.4.9.9")->setString({}, older.string());
  EXPECT_FALSE(FindNewerVersion(*app));

  const fs::path newer = testenv::root() / "newer";
  std::ofstream(newer) << "x";
  fs::permissions(newer, fs::perms::owner_all);
  key->createSubkey("4.0")->setString({}, newer.string());
  // 4.0 is both newer and executable, so it is found past the unusable 3.6 and 3.7.
  EXPECT_EQ(FindNewerVersion(*app).value_or(""), newer);
}

namespace {

// Writes a script into the test root and makes it executable, replacing the text of an earlier one
// of the same name. The stream is a temporary, so the file is closed before anyone could run it.
fs::path executable(const std::string& name, const std::string& text = "#!/bin/sh\nexit 0\n") {
  const fs::path path = testenv::root() / name;
  std::ofstream(path) << text;
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

}  // namespace

// The highest registered version wins, whatever order the versions are
// listed in; the program it names runs itself, so a redirect never loops back
// (here a stale 3.7 still names the running 3.5.0.1 program).
TEST(Registration, RedirectGoesToTheHighestVersionAndNeverLoops) {
  const suite::AppInfo* app = suite::findApp("tandrel");
  ASSERT_NE(app, nullptr);
  // Creates the key itself, since this test does not register the program first.
  const auto key = plat::RegistryKey::create(
      plat::RegRoot::CurrentUser, std::string(suite::kApplicationsKey) + "\\Dev Evi Vada");
  ASSERT_TRUE(key);
  key->createSubkey("3.6")->setString({}, executable("v36").string());
  key->createSubkey("4.0")->setString({}, executable("v40").string());
  // As a number 3.10 is above 3.6, though as text it would sort below it; 4.0 still beats both.
  key->createSubkey("3.10")->setString({}, executable("v310").string());
  EXPECT_EQ(FindNewerVersion(*app).value_or(""), testenv::root() / "v40");

  // With these two gone, 3.7 is the highest version left.
  key->deleteSubkey("4.0");
  key->deleteSubkey("3.10");
  const fs::path self = executable("Tandrel");
  key->createSubkey("3.7")->setString({}, self.string());
  const fs::path started = testenv::root() / "started";
  key->createSubkey("3.6")->setString(
      {}, executable("v36", "#!/bin/sh\ntouch " + started.string() + "\n").string());
  // 3.7 is chosen and names the running program itself, so the start goes on here; it does not
  // fall back to 3.6, although that is also newer than 3.5.0.1.
  EXPECT_EQ(startUp(*app, {}, self), StartDecision::Run);
}
