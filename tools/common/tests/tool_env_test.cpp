// The library log names of the tools.
#include "tools/common/tool_env.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "platform/core/files.h"
#include "platform/core/text.h"
#include "suite/suite_folders.h"
#include "tests/support/test_env.h"

namespace {
// Starts library logs one after another in today's day folder and checks their names and raw
// contents; a file left by one call is what the next one finds, so the order of the calls matters.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
std::string dayName() { return plat::format("%02d", plat::localNow().tm_mday); }
}  // namespace

TEST(LibraryLog, NumberedLogSkipsTodaysFilesAndReplacesStaleOnes) {
  const auto folder = suite::createLogFolders();
  // Switched off, the call returns before it creates anything, so number 001 is still free for the
  // next one.
  EXPECT_TRUE(tools::startNumberedLibraryLog(folder, "sbTrimbel", false).empty());
  const auto first = tools::startNumberedLibraryLog(folder, "sbTrimbel", true);
  EXPECT_EQ(first.filename(), "sbTrimbel001.log");
  {
    // Number 001 now carries today's date, so the next search passes it and meets this 1999 file.
    std::ofstream stale(folder / dayName() / "sbTrimbel002.log", std::ios::binary);
    stale << "1999-01-01 00:00:00\n";
  }
  const auto second = tools::startNumberedLibraryLog(folder, "sbTrimbel", true);
  EXPECT_EQ(second.filename(), "sbTrimbel002.log");
  EXPECT_EQ(slurp(second).find("1999"), std::string::npos);
  const auto tool = tools::startToolLibraryLog(folder, "sbTestrel", true);
  EXPECT_EQ(tool.filename().string().rfind("sbTestrel_", 0), 0u);
  // A second run in the same second gets a log of its own.
  const auto again = tools::startToolLibraryLog(folder, "sbTestrel", true);
  EXPECT_NE(again, tool);
  for (const auto& log : {tool, again}) {
    // Twenty bytes, one stamp and its line end: neither run wrote into the other's log.
    EXPECT_EQ(slurp(log).size(), std::string("2000-01-01 00:00:00\n").size()) << log;
  }
}
