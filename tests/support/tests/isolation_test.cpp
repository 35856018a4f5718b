// Every test runs in its own folders: whatever one test leaves behind (a
// registry value, a world, a claimed caption, a file) is gone for the next,
// in whichever order they run and however often.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "platform/core/files.h"
#include "platform/registry/registry.h"
#include "tests/support/listener.h"
#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// Checks that nothing of another test is there, then leaves all of it.
void findNothingLeaveEverything() {
  EXPECT_TRUE(fs::is_directory(testenv::root()));
  EXPECT_EQ(std::getenv("HOME"), (testenv::root() / "home").string());
  EXPECT_FALSE(plat::RegistryKey::exists(plat::RegRoot::CurrentUser, "Left\\Behind"));
  EXPECT_FALSE(sim::World::open());
  EXPECT_FALSE(fs::exists(plat::documentsFolder() / "left.txt"));

  ASSERT_TRUE(plat::RegistryKey::create(plat::RegRoot::CurrentUser, "Left\\Behind"));
  testenv::freshWorld();
  std::ofstream(plat::documentsFolder() / "left.txt") << "x";
  // A caption another test still holds is free in this test's folders.
  static std::unique_ptr<testenv::Listener> kept;
  auto mine = std::make_unique<testenv::Listener>("Left Behind:");
  EXPECT_TRUE(mine->claimed());
  kept = std::move(mine);
}

TEST(TestIsolation, FirstTestFindsNothingOfTheOthers) { findNothingLeaveEverything(); }
TEST(TestIsolation, SecondTestFindsNothingOfTheOthers) { findNothingLeaveEverything(); }

}  // namespace
