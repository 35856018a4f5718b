// Stobbel as a process on a private session bus (dbus-run-session) with a
// stand-in session manager, on the simulated world in scaled time: it holds
// the automount inhibitor exactly while it runs (the session drops it when
// Stobbel's bus connection goes, also after kill -9), ends 10 seconds after
// its start, 3 seconds after the last disc that arrived in a writer, 10
// seconds after a second start handed over to it; without a session manager
// it says so in one line and keeps its timers; a load by the robots manager
// starts it. Every wait is for a condition; durations are only checked from
// below (a timer never ends early), never from above.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/tests/launcher_fixture.h"
#include "platform/mailbox/mailbox.h"
#include "tests/support/listener.h"
#include "tests/support/robot_tree.h"
#include "tests/support/running_program.h"
#include "tests/support/sim_world.h"
#include "tests/support/world_processes.h"

using namespace launchertest;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const fs::path kRunSession = "/usr/bin/dbus-run-session";
// 10 s are 5 s here. Only the guard's first 10 s must outlast what the test
// does meanwhile (moving discs, a second start); no step waits for the guard
// to react before the next one inside its 3 seconds.
constexpr double kScale = 0.5;
constexpr const char* kScaleText = "0.5";

std::chrono::milliseconds scaled(int ms) {
  return std::chrono::milliseconds(static_cast<long long>(ms * kScale));
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::string guardLog() { return dayLog("Stobbel.log"); }
bool guardLogHas(const std::string& part) { return guardLog().find(part) != std::string::npos; }

// A session bus of the test's own, with (or without) a session manager.
class PrivateSession {
 public:
  explicit PrivateSession(bool withManager) : events_(testenv::root() / "session-events") {
    std::vector<std::string> args = {"--", testenv::program("fake_session_manager").string(),
                                     events_.string(), std::to_string(::getpid())};
    if (!withManager) args.push_back("--no-name");
    session_ = testenv::RunningProgram(kRunSession, args);
  }
  ~PrivateSession() {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The stand-in ends on SIGTERM, and dbus-run-session with it ends the
    // bus (stopping dbus-run-session itself would leave the bus running).
    if (fakePid_ <= 0) testenv::waitFor([&] { return !value("pid").empty(); }, 10s);
    if (fakePid_ <= 0) fakePid_ = std::atoi(value("pid").c_str());
    if (fakePid_ > 0) ::kill(fakePid_, SIGTERM);
    if (!session_.wait(30s)) session_.stop();
  }

  // Waits for the bus; this process's environment (and so every program it
  // starts) then names it.
  bool ready() {
    const bool up = testenv::waitFor([&] { return !value("bus").empty(); }, 30s);
    if (!up) return false;
    fakePid_ = std::atoi(value("pid").c_str());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", value("bus").c_str(), 1);
    return true;
  }

  std::vector<std::string> events() const { return linesOf(plat::readFile(events_).value_or("")); }
  bool has(const std::string& line) const {
    for (const std::string& event : events())
      if (event == line || event.rfind(line + " ", 0) == 0) return true;
    return false;
  }
  int inhibits() const {
    int n = 0;
    for (const std::string& event : events()) n += event.rfind("inhibit ", 0) == 0;
    return n;
  }
  // Given back or dropped with its holder.
  bool dropped(int cookie) const {
    return has("uninhibit " + std::to_string(cookie)) || has("gone " + std::to_string(cookie));
  }

 private:
  std::string value(const std::string& name) const {
    for (const std::string& event : events())
      if (event.rfind(name + " ", 0) == 0) return event.substr(name.size() + 1);
    return {};
  }

  fs::path events_;
  testenv::RunningProgram session_;
  pid_t fakePid_ = -1;
};

class StobbelProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::isExecutableFile(kRunSession))
      GTEST_SKIP() << "dbus-run-session is not installed (./orvane setup installs dbus)";
    ::setenv("VELMORA_TIME_SCALE", kScaleText, 1);
    setDebug();
    world.emplace(testenv::freshWorld());
    testenv::addBlankDiscs(*world, 3);
  }

  // Starts a guard and waits until it watches the drives.
  testenv::RunningProgram startGuard() {
    testenv::RunningProgram guard("Stobbel");
    EXPECT_TRUE(guard.started()) << guard.error();
    EXPECT_TRUE(testenv::waitFor([] { return guardLogHas("Guarding the drives"); }, 30s));
    return guard;
  }

  // Moves the next disc into a writer; the moment it moved.
  Clock::time_point load(char writer) {
    const auto moved = Clock::now();
    testenv::loadWriter(*world, writer);
    return moved;
  }
  static void see(char writer) {
    const std::string seen = std::string("Medium arrived in ") + writer + ":";
    EXPECT_TRUE(testenv::waitFor([&] { return guardLogHas(seen); }, 30s)) << guardLog();
  }
  Clock::time_point loadAndSee(char writer) {
    const auto moved = load(writer);
    see(writer);
    return moved;
  }

  std::optional<sim::World> world;
};

TEST_F(StobbelProcess, WithoutADiscItEndsAfterTenSecondsHoldingTheInhibitorMeanwhile) {
  PrivateSession session(true);
  ASSERT_TRUE(session.ready());
  const auto started = Clock::now();
  testenv::RunningProgram guard = startGuard();
  ASSERT_TRUE(testenv::waitFor([&] { return session.inhibits() == 1; }, 30s));
  EXPECT_TRUE(session.has("inhibit 1 16 Stobbel"));
  // Held while it runs.
  EXPECT_FALSE(session.dropped(1));
  EXPECT_FALSE(guard.exitCode());

  ASSERT_EQ(guard.wait(60s), 0);
  EXPECT_GE(Clock::now() - started, scaled(10000));
  EXPECT_TRUE(testenv::waitFor([&] { return session.dropped(1); }, 30s));
  const std::string log = guardLog();
  EXPECT_EQ(count(log, "closing in"), 1) << log;
  EXPECT_EQ(count(log, "No medium for a while: the guard ends"), 1) << log;
}

// Two discs moved one after the other are two arrivals, each giving the
// guard 3 seconds from then (the second is not made to wait until the guard
// saw the first: on a busy machine that alone could take the first's 3 s).
TEST_F(StobbelProcess, EachDiscArrivingInAWriterGivesThreeSecondsMore) {
  PrivateSession session(true);
  ASSERT_TRUE(session.ready());
  testenv::RunningProgram guard = startGuard();
  load('E');
  const auto second = load('F');
  see('E');
  see('F');
  ASSERT_EQ(guard.wait(60s), 0);
  EXPECT_GE(Clock::now() - second, scaled(3000));
  const std::string log = guardLog();
  EXPECT_EQ(count(log, "closing in 3000 ms"), 2) << log;
  EXPECT_EQ(count(log, "closing in 10000 ms"), 1) << log;
  EXPECT_TRUE(testenv::waitFor([&] { return session.dropped(1); }, 30s));
  EXPECT_EQ(session.inhibits(), 1);
}

// The second start gives the running guard 10 seconds from then, past the
// 10 seconds of its own start. (That a hand-over also outlasts a disc's 3
// seconds is the guard's in-process test: here the second start would have
// to come within those 3 seconds.)
TEST_F(StobbelProcess, ASecondStartHandsOverAndTheGuardStaysTenSecondsFromIt) {
  PrivateSession session(true);
  ASSERT_TRUE(session.ready());
  testenv::RunningProgram guard = startGuard();
  const auto handedOver = Clock::now();
  testenv::RunningProgram second("Stobbel");
  ASSERT_EQ(second.wait(30s), 0);
  EXPECT_TRUE(
      testenv::waitFor([] { return guardLogHas("Started again, closing in 10000 ms"); }, 30s));
  ASSERT_EQ(guard.wait(60s), 0);
  EXPECT_GE(Clock::now() - handedOver, scaled(10000));
  EXPECT_EQ(session.inhibits(), 1) << "the second start held nothing of its own";
  EXPECT_TRUE(testenv::waitFor([&] { return session.dropped(1); }, 30s));
}

// Asked to end, it gives the inhibitor back; killed, the session drops it
// with its connection. Either way its caption is free at once.
TEST_F(StobbelProcess, AGuardEndedBySignalLeavesNoInhibitorBehind) {
  PrivateSession session(true);
  ASSERT_TRUE(session.ready());
  struct Case {
    int signal;
    const char* dropped;
  };
  int cookie = 0;
  for (const Case& c : {Case{SIGTERM, "uninhibit"}, Case{SIGKILL, "gone"}}) {
    ++cookie;
    testenv::RunningProgram guard("Stobbel");
    ASSERT_TRUE(guard.started()) << guard.error();
    ASSERT_TRUE(testenv::waitFor([&] { return session.inhibits() == cookie; }, 30s));
    if (c.signal == SIGTERM) {
      EXPECT_EQ(guard.stop(), 0);
    } else {
      guard.kill();
    }
    EXPECT_TRUE(testenv::waitFor(
        [&] { return session.has(c.dropped + (" " + std::to_string(cookie))); }, 30s))
        << c.dropped;
  }
}

// With no session manager on the bus, and with no session bus at all.
TEST_F(StobbelProcess, WithoutASessionManagerOneLineAndTheSameTimers) {
  for (const bool bus : {true, false}) {
    std::optional<PrivateSession> session;
    if (bus) {
      session.emplace(false);
      ASSERT_TRUE(session->ready());
    }
    fs::remove_all(plat::documentsFolder() / "Velmora Systems" / "ZRLOG");
    testenv::RunningProgram guard = startGuard();
    const auto moved = loadAndSee(bus ? 'E' : 'F');
    ASSERT_EQ(guard.wait(60s), 0);
    EXPECT_GE(Clock::now() - moved, scaled(3000));
    const std::string log = guardLog();
    EXPECT_EQ(count(log, bus ? "No session manager" : "No session bus"), 1) << log;
    EXPECT_EQ(count(log, "inhibitor"), 1) << log;
  }
}

TEST_F(StobbelProcess, ALoadIntoAWriterByTheRobotsManagerStartsTheGuard) {
  PrivateSession session(true);
  ASSERT_TRUE(session.ready());
  testenv::RunningProgram harnel("Harnel");
  ASSERT_TRUE(harnel.started()) << harnel.error();
  ASSERT_TRUE(testenv::waitFor([] { return testenv::robotReport() == "Ready"; }, 60s));
  testenv::Listener caller("Guard Test Caller");
  ASSERT_TRUE(caller.claimed());
  testenv::run(testenv::program("Harnel"),
               {"--caller", "Guard Test Caller", "--action", "load", "--target", "E:"}, 30s);
  const auto answer = caller.nextRecord(
      [](const plat::NotifyMessage& m) { return plat::actionText(m) == "load"; }, 60s);
  ASSERT_TRUE(answer);
  EXPECT_EQ(plat::resultText(*answer), "OK");
  EXPECT_TRUE(testenv::waitFor([&] { return session.has("inhibit 1 16 Stobbel"); }, 30s));

  harnel.stop([] {
    plat::mailbox::send(suite::kRobotManagerCaption, 0, std::string("--action shutdown") + '\0');
  });
  // The guard ends by itself.
  EXPECT_TRUE(
      testenv::waitFor([] { return testenv::processesOfThisWorld("Stobbel").empty(); }, 60s));
}

}  // namespace
