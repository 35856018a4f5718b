// The top of a worker tool: an exception that escapes its run ends with
// exactly one final record for the caller and a line in the day log.
#include "tools/common/tool_guard.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/text.h"
#include "suite/suite_folders.h"
#include "tests/support/listener.h"
#include "tools/common/reporter.h"

// Whatever the run had said when it broke (nothing, "Start", its final
// record), its caller ends with one final record, never two.
TEST(ToolGuard, AnEscapedErrorEndsWithExactlyOneFinalRecord) {
  testenv::Listener caller("GuardCaller");
  ASSERT_TRUE(caller.claimed());
  const struct {
    const char* said;
    std::function<void(tools::Reporter&)> before;
    std::vector<std::string> records;
  } cases[] = {
      {"nothing", [](tools::Reporter&) {}, {"E::Error:System"}},
      {"Start", [](tools::Reporter& r) { r.send("Start", ""); }, {"E::Start:", "E::Error:System"}},
      {"its final record", [](tools::Reporter& r) { r.finish("OK", "100"); }, {"E::OK:100"}},
  };
  for (const auto& c : cases) {
    char* argv[] = {const_cast<char*>("Tool"), const_cast<char*>("--caller"),
                    const_cast<char*>("GuardCaller"), const_cast<char*>("--target"),
                    const_cast<char*>("e:"), nullptr};
    const auto run = [&](const std::vector<std::string>& args) -> int {
      const auto line = tools::parseToolCommandLine(args);
      tools::Reporter reporter(line.caller, "Tool", plat::upperCase(line.target), line.action);
      c.before(reporter);
      throw std::runtime_error("the drive table is corrupt");
    };
    EXPECT_EQ(tools::guardedToolMain(5, argv, {"Tool", "Guard.log"}, run), 0) << c.said;
    std::vector<std::string> records;
    for (const auto& message : caller.takeAll()) {
      const auto m = message.record();
      records.push_back(plat::deviceText(m) + ":" + plat::resultText(m) + ":" +
                        plat::infoText(m));
    }
    EXPECT_EQ(records, c.records) << c.said;
  }
  const auto log = plat::readFile(suite::suiteFolders().log /
                                  plat::format("%02d", plat::localNow().tm_mday) / "Guard.log");
  ASSERT_TRUE(log);
  EXPECT_NE(log->find(" Unhandled error: the drive table is corrupt\r\n"), std::string::npos);
}
