// Harnel and Kelmset where no display exists (no DISPLAY, no WAYLAND_DISPLAY,
// no QT_QPA_PLATFORM): they run without their windows, so a caller's command
// is answered and the service window's program ends as it would on a desktop.
#include <cstdlib>

#include "robots/tests/harnel_fixture.h"

namespace harneltest {
namespace {

// Takes the display settings out of the environment the programs of a test
// start with, and puts them back afterwards.
class NoDisplay {
 public:
  NoDisplay() {
    for (const char* name : kNames) {
      if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
      unsetenv(name);
    }
  }
  ~NoDisplay() {
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  std::vector<std::pair<std::string, std::string>> saved_;
};

using Windowless = HarnelTest;

TEST_F(Windowless, HarnelAnswersItsFirstCommandWithoutADisplay) {
  Caller a("Caller A");
  {
    NoDisplay none;
    runHarnel({"--caller", "Caller A", "--action", "Check"});
  }
  const auto answer = a.next();
  ASSERT_TRUE(answer) << "the command of a start without a display was lost";
  EXPECT_EQ(answer->action + "/" + answer->result, "Check/OK");
  // Commands handed over later are answered too.
  ASSERT_TRUE(testenv::waitFor([] { return robotReport() == "Ready"; }, 30s));
  EXPECT_EQ(a.ask({"--action", "load", "--target", "E:"}).result, "OK");
}

TEST_F(Windowless, KelmsetWithoutAServiceNameEndsWithoutADisplay) {
  NoDisplay none;
  const auto result = testenv::run(testenv::program("Kelmset"), {}, 30s);
  EXPECT_EQ(result.exitCode, 0) << result.err;
}

}  // namespace
}  // namespace harneltest
