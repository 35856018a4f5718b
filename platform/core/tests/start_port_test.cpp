// Starts the system refuses for a moment (EAGAIN): a program or a thread
// start is tried again and succeeds when the refusals end in time; it fails
// with its reason after the limit, never with an exception, and whoever asked
// goes on.
#include "platform/core/start_port.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/files.h"
#include "platform/core/process.h"
#include "platform/core/tests/refusing_port.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using namespace plat;
using namespace std::chrono_literals;

namespace {

const fs::path kEcho = CORE_ARGV_ECHO;

std::string startEcho(const std::string& word, std::function<void(int)> onExit = {}) {
  const fs::path out = testenv::root() / (word + ".out");
  fs::remove(out);
  setenv("CORE_ECHO_OUT", out.c_str(), 1);
  const StartResult started = onExit ? startProgramWatched(kEcho, {word}, Show::Hidden, onExit)
                                     : startProgram(kEcho, {word}, Show::Hidden);
  if (!started.started) return "not started: " + started.error;
  if (!testenv::waitFor([&] { return fs::exists(out); }, 30s)) return "no report";
  return readFile(out).value_or("");
}

}  // namespace

TEST(StartPort, AStartRefusedAFewTimesSucceeds) {
  {
    testenv::RefusingPort port(testenv::RefusingPort::What::Processes, 3);
    EXPECT_EQ(startEcho("once"), "4<once>\nshow=hidden\n");
    EXPECT_EQ(port.spawnTries.load(), 4);
  }
  {
    // The thread that reaps the program is refused too, then made.
    testenv::RefusingPort port(testenv::RefusingPort::What::Threads, 3);
    std::atomic<int> exitCode{-2};
    EXPECT_EQ(startEcho("watched", [&](int code) { exitCode = code; }),
              "7<watched>\nshow=hidden\n");
    EXPECT_TRUE(testenv::waitFor([&] { return exitCode.load() == 0; }, 30s));
  }
  {
    testenv::RefusingPort port(testenv::RefusingPort::What::Threads, 3);
    std::atomic<bool> ran{false};
    ThreadStart started = startThread([&] { ran = true; }, "the test thread");
    ASSERT_TRUE(started.started()) << started.error;
    started.thread.join();
    EXPECT_TRUE(ran.load());
    EXPECT_EQ(port.threadTries.load(), 4);
  }
}

TEST(StartPort, AStartStillRefusedAfterTheLimitFailsWithItsReason) {
  testenv::ShortStartLimit shortLimit;
  {
    testenv::RefusingPort port(testenv::RefusingPort::What::Processes, 1 << 20);
    const StartResult started = startProgram(kEcho, {"never"}, Show::Hidden);
    EXPECT_FALSE(started.started);
    EXPECT_NE(started.error.find("Resource temporarily unavailable"), std::string::npos)
        << started.error;
    EXPECT_GT(port.spawnTries.load(), 1);
  }
  {
    // No one to reap it: the program is not started at all.
    testenv::RefusingPort port(testenv::RefusingPort::What::Threads, 1 << 20);
    const StartResult started = startProgram(kEcho, {"never"}, Show::Hidden);
    EXPECT_FALSE(started.started);
    EXPECT_EQ(port.spawnTries.load(), 0);
    EXPECT_NE(started.error.find("Resource temporarily unavailable"), std::string::npos)
        << started.error;
  }
  {
    testenv::RefusingPort port(testenv::RefusingPort::What::Threads, 1 << 20);
    bool ran = false;
    ThreadStart started = startThread([&] { ran = true; }, "the test thread");
    EXPECT_FALSE(started.started());
    EXPECT_EQ(started.error,
              "the test thread: no thread could be started: "
              "Resource temporarily unavailable");
    EXPECT_FALSE(ran);
  }
  // After the refusals the same calls work again.
  EXPECT_EQ(startEcho("again"), "5<again>\nshow=hidden\n");
}

// Only a refusal is tried again: any other error fails the start at once.
TEST(StartPort, OtherErrorsAreNotTriedAgain) {
  testenv::RefusingPort port(testenv::RefusingPort::What::Processes, 1 << 20, ENOEXEC);
  const StartResult started = startProgram(kEcho, {"never"}, Show::Hidden);
  EXPECT_FALSE(started.started);
  EXPECT_EQ(port.spawnTries.load(), 1);
  EXPECT_NE(started.error.find(std::strerror(ENOEXEC)), std::string::npos) << started.error;
}
