// A simulated world, a running Harnel and in-test caller mailboxes, for the
// tests of the robots manager.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/process.h"
#include "platform/mailbox/mailbox.h"
#include "platform/mailbox/notify_message.h"
#include "platform/registry/registry.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "tests/support/listener.h"
#include "tests/support/robot_tree.h"
#include "tests/support/running_program.h"
#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"

namespace harneltest {

using namespace std::chrono_literals;
using testenv::robotIds;
using testenv::robotReport;

struct Answer {
  std::string device, action, result, info;
};

// A caller program: its mailbox, and its commands to Harnel handed over by a
// second start, as every caller hands them.
class Caller {
 public:
  explicit Caller(const std::string& caption) : mailbox_(caption) {
    EXPECT_TRUE(mailbox_.claimed()) << caption;
  }
  const std::string& caption() const { return mailbox_.caption(); }

  void command(const std::vector<std::string>& pairs) const {
    std::vector<std::string> args{"--caller", caption()};
    args.insert(args.end(), pairs.begin(), pairs.end());
    const auto r = testenv::run(testenv::program("Harnel"), args, 30s);
    EXPECT_EQ(r.exitCode, 0) << r.err;
  }

  // The same command handed straight to the running instance's mailbox, as
  // a second start hands it over (no process is started).
  void handIn(const std::vector<std::string>& pairs) const {
    std::vector<std::string> args{"--caller", caption()};
    args.insert(args.end(), pairs.begin(), pairs.end());
    EXPECT_EQ(
        plat::mailbox::send(suite::kRobotManagerCaption, 0, plat::joinCommandLine(args) + '\0'),
        plat::mailbox::SendResult::Delivered);
  }
  Answer askHandIn(const std::vector<std::string>& pairs) {
    handIn(pairs);
    auto a = next();
    EXPECT_TRUE(a) << "no answer to " << pairs[1];
    return a.value_or(Answer{});
  }

  // The next answer other than "Refresh", waiting at most `timeout`.
  std::optional<Answer> next(std::chrono::milliseconds timeout = 20s) {
    const auto record = mailbox_.nextRecord(
        [](const plat::NotifyMessage& m) { return plat::actionText(m) != "Refresh"; }, timeout);
    if (!record) return std::nullopt;
    return Answer{plat::deviceText(*record), plat::actionText(*record), plat::resultText(*record),
                  plat::infoText(*record)};
  }

  Answer ask(const std::vector<std::string>& pairs) {
    command(pairs);
    auto a = next();
    EXPECT_TRUE(a) << "no answer to " << pairs[1];
    return a.value_or(Answer{});
  }

 private:
  testenv::Listener mailbox_;
};

class HarnelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testenv::qtApp();
    world_ = testenv::freshWorld();
    testenv::addBlankDiscs(*world_, 30);
  }
  void TearDown() override { stopHarnel(); }

  // Handles this process's events until `done` holds (at most 30 s).
  static bool pumpUntil(const std::function<bool()>& done) {
    return testenv::waitFor([&] { return testenv::pumpEvents(), done(); }, 30s);
  }

  // Starts Harnel hidden, with `args`, and keeps it for the test.
  void runHarnel(const std::vector<std::string>& args = {}) {
    harnel_ = testenv::RunningProgram("Harnel", args);
    ASSERT_TRUE(harnel_.started()) << harnel_.error();
  }
  // Starts Harnel and waits until this start has set up its robots.
  void startHarnel() {
    testenv::clearRobotReport();
    runHarnel();
    ASSERT_TRUE(testenv::waitFor([] { return robotReport() == "Ready"; }, 30s));
  }
  void stopHarnel() {
    if (!harnel_.started()) return;
    harnel_.stop(
        [] {
          plat::mailbox::send(suite::kRobotManagerCaption, 0,
                              std::string("--action shutdown") + '\0');
        },
        30s);
  }

  static std::optional<plat::RegistryKey> robotKey(const std::string& sub = {}) {
    const auto ids = robotIds();
    if (ids.empty()) return std::nullopt;
    return plat::RegistryKey::open(
        plat::RegRoot::CurrentUser,
        std::string(suite::kRobotTreeKey) + "\\" + ids[0] + (sub.empty() ? "" : "\\" + sub));
  }

  std::optional<sim::World> world_;
  testenv::RunningProgram harnel_;
};

}  // namespace harneltest
