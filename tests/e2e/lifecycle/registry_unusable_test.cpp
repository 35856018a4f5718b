// Every program whose registry store cannot be opened says so on standard
// error and in its day log, and ends with a non-zero status, instead of
// running on an empty registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "suite/program_start.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

std::string todayLog(const std::string& file) {
  const std::tm local = plat::localNow();
  return plat::readFile(plat::documentsFolder() / "Velmora Systems" / "ZRLOG" /
                        plat::format("%02d", local.tm_mday) / file)
      .value_or("");
}

}  // namespace

TEST(ProgramStart, AnUnusableRegistryStoreEndsEveryProgramLoudly) {
  // A folder where the store's file belongs: the store cannot be opened.
  fs::create_directories(plat::registryPath());
  const struct {
    const char* program;
    std::vector<std::string> args;
    const char* logFile;
  } programs[] = {
      {"Harnel", {"--caller", "X", "--action", "Check"}, "Harnel.log"},
      {"Kestrin", {}, "ZRQueneManager.log"},
      {"Testrel", {"--caller", "X", "--target", "E:"}, "Testrel.log"},
      {"Trimbel", {"--caller", "X", "--source", "/x.ovj", "--target", "E:"}, "Trimbel.log"},
      {"Ulvic", {"--Source=/x.jvd"}, "Ulvic.log"},
      {"Dravin", {}, "ZRDravin.log"},
      {"frame_host", {}, "FrameHost.log"},
  };
  for (const auto& p : programs) {
    const auto result = testenv::run(testenv::program(p.program), p.args);
    EXPECT_FALSE(result.timedOut) << p.program;
    EXPECT_EQ(result.exitCode, suite::kRegistryUnusableExit) << p.program;
    EXPECT_NE(result.err.find("registry store cannot be used"), std::string::npos)
        << p.program << ": " << result.err;
    EXPECT_NE(todayLog(p.logFile).find("registry store cannot be used"), std::string::npos)
        << p.program;
  }
}
