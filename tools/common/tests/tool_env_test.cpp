// Day log headers and the library log names.
#include "tools/common/tool_env.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "platform/core/files.h"
#include "tests/support/test_env.h"

namespace {
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
std::string dayName() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", tm.tm_mday);
  return buf;
}
}  // namespace

TEST(DayLog, AppendsUnderTodaysHeaderAndRestartsAStaleFile) {
  const auto folder = tools::createSuiteFolders();
  EXPECT_TRUE(std::filesystem::is_directory(folder / "31"));
  const auto file = folder / dayName() / "Testrel.log";
  {
    std::ofstream stale(file, std::ios::binary);
    stale << "Create:19990101\r\n\r\nold line\r\n";
  }
  tools::DayLog log(folder, "Testrel.log", true);
  log.write("first");
  log.write("second");
  const std::string text = slurp(file);
  EXPECT_EQ(text.find("old line"), std::string::npos);
  EXPECT_EQ(text.rfind("Create:", 0), 0u);
  EXPECT_NE(text.find("\r\n\r\n"), std::string::npos);
  EXPECT_NE(text.find(" first\r\n"), std::string::npos);
  EXPECT_NE(text.find(" second\r\n"), std::string::npos);

  tools::DayLog off(folder, "Off.log", false);
  off.write("x");
  EXPECT_FALSE(std::filesystem::exists(folder / dayName() / "Off.log"));
}

TEST(LibraryLog, NumberedLogSkipsTodaysFilesAndReplacesStaleOnes) {
  const auto folder = tools::createSuiteFolders();
  EXPECT_TRUE(tools::startNumberedLibraryLog(folder, "sbTrimbel", false).empty());
  const auto first = tools::startNumberedLibraryLog(folder, "sbTrimbel", true);
  EXPECT_EQ(first.filename(), "sbTrimbel001.log");
  {
    std::ofstream stale(folder / dayName() / "sbTrimbel002.log", std::ios::binary);
    stale << "1999-01-01 00:00:00\n";
  }
  const auto second = tools::startNumberedLibraryLog(folder, "sbTrimbel", true);
  EXPECT_EQ(second.filename(), "sbTrimbel002.log");
  EXPECT_EQ(slurp(second).find("1999"), std::string::npos);
  const auto tool = tools::startToolLibraryLog(folder, "sbTestrel", true);
  EXPECT_EQ(tool.filename().string().rfind("sbTestrel_", 0), 0u);
}
