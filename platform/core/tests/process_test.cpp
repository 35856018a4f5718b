// Tests of program starts (argument vectors arrive whole, show state, exit
// codes, reaping) and of the command-line text form.
#include "platform/core/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

#include "platform/core/files.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using namespace plat;
using namespace std::chrono_literals;

namespace {

// Starts real child processes, in many tests a helper executable named by the build, and compares
// what they report with what was asked for. The helper finds its report file through
// CORE_ECHO_OUT, so the variable has to be set before the start, and the test then polls until the
// file appears. Environment changes belong to the whole test process and can outlast a test, so
// two tests unset the variable first. The command-line tests start nothing and work on text alone.
const fs::path kEcho = CORE_ARGV_ECHO;

// Runs the echo helper detached and returns its report, once it is written.
std::string echoReport(const std::vector<std::string>& args, Show show) {
  const fs::path out = testenv::root() / "echo.out";
  // A report left by an earlier call would end the wait below at once, before the new child has
  // written its own.
  fs::remove(out);
  setenv("CORE_ECHO_OUT", out.c_str(), 1);
  const StartResult started = startProgram(kEcho, args, show);
  // ASSERT_TRUE cannot be used here, as it returns without a value; after a failure the function
  // goes on.
  EXPECT_TRUE(started.started) << started.error;
  EXPECT_TRUE(testenv::waitFor([&] { return fs::exists(out); }, 30s));
  return readFile(out).value_or("");
}

// The byte length in front keeps empty arguments and ones with line breaks apart: "one" gives
// 3<one>, an empty string 0<>, and ünïcode 9<ünïcode>, since ü and ï take two bytes each.
std::string expectedReport(const std::vector<std::string>& args, const char* show) {
  std::string report;
  for (const auto& a : args) report += std::to_string(a.size()) + "<" + a + ">\n";
  return report + "show=" + show + "\n";
}

}  // namespace

TEST(core_process, ArgumentsArriveWholeWithTheShowState) {
  const std::vector<std::string> args = {"--caller",   "Queue Manager #2", "",
                                         "say \"hi\"", "C:\\path with\\",  "-x",
                                         "tab\there",  "line\nbreak",      "ünïcode"};
  EXPECT_EQ(echoReport(args, Show::Hidden), expectedReport(args, "hidden"));
  // A show state inherited from our own start is replaced, not duplicated.
  setenv("VELMORA_SHOW", "hidden", 1);
  EXPECT_EQ(startedShow(), Show::Hidden);
  EXPECT_EQ(echoReport({"one"}, Show::Normal), expectedReport({"one"}, "normal"));
  unsetenv("VELMORA_SHOW");
  EXPECT_EQ(startedShow(), Show::Normal);
}

TEST(core_process, AChildStartsInTheWorkingFolderGiven) {
  const fs::path folder = testenv::root() / "labels here";
  fs::create_directories(folder);
  const fs::path out = testenv::root() / "echo.out";
  setenv("CORE_ECHO_OUT", out.c_str(), 1);
  ASSERT_TRUE(startProgram(kEcho, {"--cwd"}, Show::Hidden, ExitWatch::Detached, folder).started);
  ASSERT_TRUE(testenv::waitFor([&] { return fs::exists(out); }, 30s));
  // The line break in the searched text ends the path, so a longer path that only begins with this
  // folder does not match.
  EXPECT_NE(readFile(out).value_or("").find("cwd=" + folder.string() + "\n"), std::string::npos);
  // A working folder that does not exist fails the start itself; the child does not run somewhere
  // else instead.
  EXPECT_FALSE(
      startProgram(kEcho, {}, Show::Hidden, ExitWatch::Watched, testenv::root() / "none").started);
}

TEST(core_process, StartFailuresSayWhy) {
  struct Case {
    fs::path program;
  } cases[] = {{testenv::root() / "no-such-program"}, {"core_argv_echo"}, {""}, {testenv::root()}};
  for (const auto& c : cases) {
    const StartResult result = startProgram(c.program, {});
    EXPECT_FALSE(result.started) << c.program;
    EXPECT_FALSE(result.error.empty()) << c.program;
  }
}

TEST(core_process, WatchedChildGivesItsExitCode) {
  unsetenv("CORE_ECHO_OUT");
  const StartResult result = startProgram(kEcho, {"--exit", "7"}, Show::Hidden, ExitWatch::Watched);
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(waitForExit(result.pid, 30s), 7);
  EXPECT_EQ(waitForExit(result.pid, 0ms), 7);  // asking again gives the same code

  // Starts at -2, a code the test does not wait for, so only the callback can end the wait. It is
  // atomic because the callback may run on another thread, and it is captured by reference, so the
  // callback has to be done before this scope ends.
  std::atomic<int> code{-2};
  const StartResult watched =
      startProgramWatched(kEcho, {"--exit", "3"}, Show::Hidden, [&](int c) { code = c; });
  ASSERT_TRUE(watched.started) << watched.error;
  EXPECT_TRUE(testenv::waitFor([&] { return code == 3; }, 30s));
}

TEST(core_process, AStoppedChildEnds) {
  std::atomic<int> code{-2};
  const StartResult watched =
      startProgramWatched("/usr/bin/sleep", {"60"}, Show::Hidden, [&](int c) { code = c; });
  ASSERT_TRUE(watched.started) << watched.error;
  EXPECT_TRUE(programRuns(watched.pid));
  stopProgram(watched.pid);
  // A child ended by a signal has no exit code of its own and is reported as -1. The sleep lasts
  // 60 s and the wait 30 s, so it cannot pass by the child simply finishing.
  EXPECT_TRUE(testenv::waitFor([&] { return code == -1; }, 30s));
  EXPECT_TRUE(testenv::waitFor([&] { return !programRuns(watched.pid); }, 30s));
  stopProgram(0);  // no program: nothing happens
  EXPECT_FALSE(programRuns(0));
}

// A child that does not end when asked (it ignores SIGTERM, or is stopped)
// is killed after the grace time.
TEST(core_process, AChildThatDoesNotEndWhenAskedIsKilled) {
  // The shell creates this file after setting its trap. A SIGTERM sent earlier would end the shell
  // by default, and the kill after the grace time would not be tested.
  const fs::path ready = testenv::root() / "trap.set";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool stopFirst;
  } cases[] = {
      {"ignores SIGTERM",
       {"-c", "trap '' TERM; : > \"$1\"; while :; do sleep 1; done", "sh", ready.string()},
       false},
      {"stopped", {"-c", "exec sleep 60"}, true},
  };
  for (const Case& c : cases) {
    std::atomic<int> code{-2};
    const StartResult child =
        startProgramWatched("/bin/sh", c.args, Show::Hidden, [&](int e) { code = e; });
    ASSERT_TRUE(child.started) << child.error;
    // A stopped process leaves SIGTERM pending until it is continued, while SIGKILL ends it even
    // when stopped.
    if (c.stopFirst)
      ::kill(child.pid, SIGSTOP);
    else
      ASSERT_TRUE(testenv::waitFor([&] { return fs::exists(ready); }, 30s));  // the trap is set
    stopProgram(child.pid, 200ms);
    EXPECT_TRUE(testenv::waitFor([&] { return code == -1; }, 30s)) << c.name;
  }
}

TEST(core_process, DetachedChildrenLeaveNoZombies) {
  unsetenv("CORE_ECHO_OUT");
  std::vector<pid_t> pids;
  for (int i = 0; i < 5; ++i) {
    const StartResult r = startProgram(kEcho, {"quiet"}, Show::Hidden);
    ASSERT_TRUE(r.started) << r.error;
    pids.push_back(r.pid);
  }
  // Once reaped in the background, the children are no longer ours to wait for.
  for (const pid_t pid : pids) {
    // Signal 0 sends nothing and only asks whether the process id exists. A zombie still counts as
    // existing, so the call fails only after the child has been reaped.
    EXPECT_TRUE(testenv::waitFor([&] { return ::kill(pid, 0) != 0; }, 30s)) << pid;
  }
}

TEST(core_process, CommandLineRoundTripsExactly) {
  // No arguments and one empty argument must stay different: the first joins to text that splits
  // to nothing, the second needs quotes to survive. Backslashes before a quote or at the end of an
  // argument are the other delicate cases.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {""},
      {"", "", "x"},
      {"plain", "two words", "  lead and trail  "},
      {"\"", "\"\"", "a\"b", "say \"hi\""},
      {"\\", "\\\\", "a\\", "a\\\\", "C:\\dir with blank\\", "\\\"", "x\\\"y"},
      {"tab\tin", "new\nline", "--source", "/home/u/My Jobs/job 1.dat"},
      {"ünïcode 日本", "=", "-INIT"},
  };
  for (const auto& args : cases) {
    const std::string text = joinCommandLine(args);
    EXPECT_EQ(splitCommandLine(text), args) << text;
  }
}

// Quotes group blanks and are themselves dropped, even inside a word: pre"fix mid"post is the
// single argument prefix midpost. A quote left open runs to the end of the text.
TEST(core_process, PlainTextSplitsOnBlanks) {
  struct Case {
    const char* text;
    std::vector<std::string> args;
  } cases[] = {
      {"", {}},
      {"  \t ", {}},
      {"a b\tc", {"a", "b", "c"}},
      {"  -load   E: ", {"-load", "E:"}},
      {"\"two words\" x", {"two words", "x"}},
      {"pre\"fix mid\"post", {"prefix midpost"}},
      {"C:\\a\\b", {"C:\\a\\b"}},
      {"\"\"", {""}},
      {"\"unclosed quote", {"unclosed quote"}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitCommandLine(c.text), c.args) << c.text;
  EXPECT_EQ(joinCommandLine({"-load", "E:"}), "-load E:");
}
