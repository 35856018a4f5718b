// The day-folder diagnostic log.
#include "suite/day_log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/files.h"
#include "platform/registry/registry.h"
#include "suite/registry_keys.h"
#include "suite/shared_log.h"
#include "suite/suite_folders.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using namespace suite;

namespace {

// Builds the time from plain calendar numbers, with March as 3. Fixed times let the tests compare
// whole log files byte for byte, and the day decides which of the folders 01 to 31 is written.
std::tm at(int year, int month, int day, int h, int m, int s) {
  return testenv::calendarTime({year, month, day, h, m, s});
}

// Sets the switch that InitLog reads. A test that never calls this runs with the value missing,
// which is a case of its own.
void setDebug(std::uint32_t value) {
  plat::RegistryKey::create(plat::RegRoot::CurrentUser, kMakerKey)->setDword("Debug", value);
}

// The shared log in the test's own folders.
fs::path sharedLogFilePathForTest() {
  // The folders are made before the path is handed out, so a missing folder cannot be why a test
  // finds no log file.
  createLogFolders();
  return sharedLogFilePath();
}

}  // namespace

TEST(DayLog, WritesHeaderAndLinesWhenDebugIsSet) {
  setDebug(1);
  fs::path folder;
  ASSERT_TRUE(InitLog(&folder));
  EXPECT_EQ(folder, plat::documentsFolder() / "Velmora Systems" / "ZRLOG");
  // The first and the last day stand for the whole row of day folders.
  EXPECT_TRUE(fs::is_directory(folder / "01"));
  EXPECT_TRUE(fs::is_directory(folder / "31"));
  EXPECT_TRUE(fs::is_directory(plat::documentsFolder() / "Velmora Systems" / "Temp"));

  WriteLogLineAt("Application started Version 3.5.0.1", "Tandrel.log", at(2024, 3, 5, 7, 8, 9));
  WriteLogLineAt("", "Tandrel.log", at(2024, 3, 5, 7, 8, 10));
  // A fresh file gets its creation date and a blank line, then one stamped line per call. An empty
  // message still leaves its stamp and the space after it.
  EXPECT_EQ(plat::readFile(folder / "05" / "Tandrel.log").value_or(""),
            "Create:20240305\r\n\r\n"
            "2024-03-05 07:08:09 Application started Version 3.5.0.1\r\n"
            "2024-03-05 07:08:10 \r\n");

  // The same day folder a month later starts afresh.
  WriteLogLineAt("next month", "Tandrel.log", at(2024, 4, 5, 1, 2, 3));
  // The folder knows only the day of the month, so the date in the header tells old from new:
  // 20240305 is not 20240405, and the March lines are dropped.
  EXPECT_EQ(plat::readFile(folder / "05" / "Tandrel.log").value_or(""),
            "Create:20240405\r\n\r\n2024-04-05 01:02:03 next month\r\n");

  // An overlong message is cut, never overruns; a path as file name is refused.
  WriteLogLineAt(std::string(5000, 'x'), "Long.log", at(2024, 4, 6, 0, 0, 0));
  const auto longLog = plat::readFile(folder / "06" / "Long.log").value_or("");
  // The limit counts the message alone. Header, stamp and line end come on top, so a cut line
  // still ends properly and the next entry starts on its own line.
  EXPECT_EQ(longLog.size(),
            std::string("Create:20240406\r\n\r\n2024-04-06 00:00:00 \r\n").size() + kMaxLogLine);
  WriteLogLineAt("escape", "../../escape.log", at(2024, 4, 6, 0, 0, 0));
  EXPECT_FALSE(fs::exists(folder / "escape.log"));
}

TEST(DayLog, NothingWhenDebugIsOffOrMissing) {
  // The first pass leaves the Debug value missing, the second sets it to 0. Both have to mean off.
  for (int variant = 0; variant < 2; ++variant) {
    if (variant == 1) setDebug(0);
    fs::path folder;
    EXPECT_FALSE(InitLog(&folder));
    EXPECT_TRUE(fs::is_directory(folder / "05"));  // folders are made all the same
    WriteLogLineAt("line", "Tandrel.log", at(2024, 3, 5, 7, 8, 9));
    EXPECT_FALSE(fs::exists(folder / "05" / "Tandrel.log"));
  }
}

// A worker tool's own log: the same file format, its own file and switch.
TEST(DayLog, AToolsLogWritesTodaysFileUntilSwitchedOff) {
  const fs::path folder = createLogFolders();
  const std::tm day = at(2024, 3, 5, 7, 8, 9);
  // A leftover whose header names another date; the first write below has to replace it.
  std::ofstream(folder / "05" / "Testrel.log", std::ios::binary)
      << "Create:19990105\r\n\r\nold\r\n";
  DayLog log(folder, "Testrel.log", true);
  // The break inside the message becomes CR LF, and the second line gets no stamp because it
  // belongs to the same entry. The next write finds today's date in the header and appends.
  log.writeAt("first\nsecond line", day);
  log.writeAt("third", day);
  EXPECT_EQ(plat::readFile(folder / "05" / "Testrel.log").value_or(""),
            "Create:20240305\r\n\r\n"
            "2024-03-05 07:08:09 first\r\nsecond line\r\n"
            "2024-03-05 07:08:09 third\r\n");

  DayLog off(folder, "Off.log", false);
  off.writeAt("x", day);
  EXPECT_FALSE(fs::exists(folder / "05" / "Off.log"));
}

// Several programs log to one file at once, the file of a month ago still in
// place: every entry lands whole, once, under one fresh header.
TEST(DayLog, ProgramsWritingOneFileAtOnceLoseNothing) {
  const fs::path folder = createLogFolders();
  const std::tm day = at(2024, 5, 7, 8, 9, 10);
  const fs::path file = folder / "07" / "Shared.log";
  // All the programs may find this stale file at the same moment. Only one of them may start it
  // afresh: a second restart would wipe out entries already written.
  ASSERT_TRUE(plat::atomicReplace(file, "Create:20240407\r\n\r\nold entry\r\n"));
  constexpr int kPrograms = 8;
  constexpr int kEntries = 200;
  const std::string filler(1500, 'x');  // entries longer than a stream's chunk

  // The pipe is the starting gate. A read on it ends only when no process holds the write end any
  // more, so each child has to close its own copy before it waits, and the parent's close lets
  // them all go.
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < kPrograms; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit, so it never returns into the test runner or runs the
    // parent's exit handlers a second time.
    if (pid == 0) {
      ::close(gate[1]);
      char c;
      (void)::read(gate[0], &c, 1);  // all start together when the gate closes
      for (int e = 0; e < kEntries; ++e)
        appendDayLogEntry(
            folder, "Shared.log",
            "program " + std::to_string(p) + " entry " + std::to_string(e) + " " + filler, day);
      ::_exit(0);
    }
    children.push_back(pid);
  }
  ::close(gate[0]);
  ::close(gate[1]);
  // The file is read only after all the writers have ended; a child that crashed or failed shows
  // in its status.
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  std::ifstream in(file, std::ios::binary);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  // getline takes the line feed away and leaves the carriage return of the CR LF.
  EXPECT_EQ(line, "Create:20240507\r");
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "\r");
  std::set<std::string> seen;
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    const std::string stamp = "2024-05-07 08:09:10 program ";
    // rfind with position 0 asks whether the line starts with the stamp. A second header, or the
    // tail of a torn entry, would fail here.
    ASSERT_EQ(line.rfind(stamp, 0), 0u) << "line " << lines << " is cut or mixed";
    ASSERT_EQ(line.substr(line.size() - filler.size() - 1), filler + "\r") << "line " << lines;
    // Cuts off the stamp in front and the space, filler and carriage return behind, which leaves
    // the entry's identity, such as "3 entry 17".
    seen.insert(line.substr(stamp.size(), line.size() - stamp.size() - filler.size() - 2));
  }
  EXPECT_EQ(lines, kPrograms * kEntries);
  // 8 * 200 = 1600 lines and as many different identities: together they rule out a lost entry as
  // well as one written twice.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kPrograms * kEntries));
}

TEST(SharedLog, AppendsTimeStampedLinesOnlyWhileLoggingIsOn) {
  const fs::path file = sharedLogFilePathForTest();
  // While logging is off, the file is not even created.
  SetLoggingOn(false);
  AppendLogToFile("not written", file);
  EXPECT_FALSE(fs::exists(file));
  SetLoggingOn(true);
  AppendLogToFile("[OrvanePro3:Fennic1] Harnel notify 20240101000001 is Free", file);
  AppendLogToFile("second", file);
  // The switch lies outside this test's own objects, so it is put back to off.
  SetLoggingOn(false);
  std::ifstream in(file);
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  // "YYYY-MM-DD hh:mm:ss " and the text.
  ASSERT_GE(first.size(), 20u);
  // The stamp and its space take 20 characters. The length check above matters because substr
  // throws when it starts past the end.
  EXPECT_EQ(first.substr(20), "[OrvanePro3:Fennic1] Harnel notify 20240101000001 is Free");
  EXPECT_EQ(first[4], '-');
  // No carriage return is left at the end: unlike the day log, this one ends its lines with a bare
  // line feed.
  EXPECT_EQ(second.substr(20), "second");
}
