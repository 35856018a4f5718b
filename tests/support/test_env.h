// Helpers every test shares: where the isolated test folders are, where the
// built programs are, and a bounded way to run a program and read its output.
#pragma once

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testenv {

// The private folder of the running test (see isolated_folders.h); HOME,
// the XDG folders and the simulated world all live below it. Removed when
// the test ends.
std::filesystem::path root();

// The program folder (build/bin) and the top of the source tree.
std::filesystem::path binDir();
std::filesystem::path sourceDir();

// Full path of a built program, e.g. program("velmora-reg").
std::filesystem::path program(const std::string& name);

struct RunResult {
  int exitCode = -1;      // exit status, or -1 when it did not exit normally
  bool timedOut = false;  // killed because it ran past the time-out
  std::string out;        // standard output
  std::string err;        // standard error
};

// Runs a program with an argument vector (no shell), waits at most `timeout`
// and kills it past that. Standard input is /dev/null.
RunResult run(const std::filesystem::path& program, const std::vector<std::string>& args,
              std::chrono::milliseconds timeout = std::chrono::seconds(60));

void sleepMs(int ms);

// A date and time as the programs' clock gives it, for tests of the texts
// made from one (month 1 to 12; weekday 0 is Sunday).
struct Calendar {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, weekday = 0;
};
std::tm calendarTime(const Calendar& when);

// Writes `bytes` as the whole of the file `path` (its folder must exist).
void writeBytes(const std::filesystem::path& path, std::string_view bytes);

// The files and folders below `top`, walked while the programs under test may
// create and remove their temporaries there: an entry or folder that vanishes
// mid-walk is passed over, never an error. Links are not followed.
std::vector<std::filesystem::path> entriesUnder(const std::filesystem::path& top);

// Polls `condition` every few milliseconds until it holds or `timeout` passes.
template <typename Condition>
bool waitFor(Condition condition, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    sleepMs(5);
  }
  return true;
}

}  // namespace testenv
