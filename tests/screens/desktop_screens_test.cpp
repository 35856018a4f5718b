// The windows on a desktop with a window manager: Sorvik's and Kestrin's
// screens helpers run on a 1366x768 X server in memory with openbox, at the
// usual size and at twice the size, and check each window's whole frame,
// title bar included, against the screen as the X server has it once the
// window manager drew it. Sorvik's track list opens from a first step moved
// to the screen's top right corner.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "tests/support/private_desktop.h"
#include "tests/support/test_env.h"

namespace {

struct Helper {
  const char* program;
  const char* scale;  // QT_SCALE_FACTOR
};

void PrintTo(const Helper& helper, std::ostream* out) {
  *out << helper.program << " at " << helper.scale << "x";
}

class DesktopScreens : public ::testing::TestWithParam<Helper> {};

TEST_P(DesktopScreens, EveryWindowsFrameLiesInsideTheScreen) {
  const std::string missing = testenv::PrivateDesktop::missing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  testenv::PrivateDesktop desktop(1366, 768);
  ASSERT_TRUE(desktop.running()) << desktop.whyNot();
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("QT_SCALE_FACTOR", GetParam().scale, 1);

  const auto shown =
      testenv::run(testenv::program(GetParam().program), {(testenv::root() / "pictures").string()},
                   std::chrono::minutes(3));
  ASSERT_FALSE(shown.timedOut) << shown.out;
  EXPECT_EQ(shown.out.find("OUTSIDE THE SCREEN"), std::string::npos) << shown.out;
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
}

INSTANTIATE_TEST_SUITE_P(OnOpenbox, DesktopScreens,
                         ::testing::Values(Helper{"sorvik_screens", "1"},
                                           Helper{"sorvik_screens", "2"},
                                           Helper{"kestrin_screens", "2"}),
                         [](const ::testing::TestParamInfo<Helper>& info) {
                           return std::string(info.param.program) + "_at_" + info.param.scale + "x";
                         });

}  // namespace
