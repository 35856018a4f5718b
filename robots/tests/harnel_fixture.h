// A simulated world, a running Harnel and in-test caller mailboxes, for the
// tests that start the robots manager as a process.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/sim/world.h"
#include "platform/core/process.h"
#include "platform/mailbox/mailbox.h"
#include "platform/mailbox/notify_message.h"
#include "platform/registry/registry.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "tests/support/robot_tree.h"
#include "tests/support/test_env.h"

namespace harneltest {

using namespace std::chrono_literals;
using testenv::robotIds;
using testenv::robotReport;

inline QCoreApplication& app() {
  static int argc = 1;
  static char name[] = "harnel-test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication instance(argc, argv);
  return instance;
}

struct Answer {
  std::string device, action, result, info;
};

// A caller: owns a mailbox caption and keeps every "Autoloader" record.
class Caller {
 public:
  explicit Caller(const std::string& caption) : caption_(caption) {
    app();
    auto claim = plat::mailbox::claim(caption);
    EXPECT_TRUE(claim);
    receiver_ = std::make_unique<plat::mailbox::Receiver>(std::move(*claim));
    QObject::connect(
        receiver_.get(), &plat::mailbox::Receiver::received, [this](quint32, QByteArray bytes) {
          const auto m =
              plat::unpackNotifyBounded(std::string_view(bytes.constData(), bytes.size()));
          records_.push_back(
              {plat::deviceText(m), plat::actionText(m), plat::resultText(m), plat::infoText(m)});
        });
  }
  const std::string& caption() const { return caption_; }

  // Hands a command to Harnel through a second start, as every caller does.
  void command(const std::vector<std::string>& pairs) const {
    std::vector<std::string> args{"--caller", caption_};
    args.insert(args.end(), pairs.begin(), pairs.end());
    const auto r = testenv::run(testenv::program("Harnel"), args, 30s);
    EXPECT_EQ(r.exitCode, 0) << r.err;
  }

  // The next answer other than "Refresh", waiting at most `timeout`.
  std::optional<Answer> next(std::chrono::milliseconds timeout = 20s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      while (!records_.empty()) {
        Answer a = records_.front();
        records_.pop_front();
        if (a.action != "Refresh") return a;
      }
      if (std::chrono::steady_clock::now() >= end) return std::nullopt;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      testenv::sleepMs(2);
    }
  }

  Answer ask(const std::vector<std::string>& pairs) {
    command(pairs);
    auto a = next();
    EXPECT_TRUE(a) << "no answer to " << pairs[1];
    return a.value_or(Answer{});
  }

 private:
  std::string caption_;
  std::unique_ptr<plat::mailbox::Receiver> receiver_;
  std::deque<Answer> records_;
};

class HarnelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    ASSERT_TRUE(sim::World::create(sim::worldFolder(), sim::defaultRobots(), true));
    world_ = sim::World::open();
    ASSERT_TRUE(world_);
    ASSERT_EQ(
        world_->addDiscs(sim::Place::inputBin(1, 1), 30, [] { return sim::Medium::blankDisc(5); }),
        30);
  }
  void TearDown() override { stopHarnel(); }

  // Handles this process's events until `done` holds (at most 30 s).
  static bool pumpUntil(const std::function<bool()>& done) {
    return testenv::waitFor(
        [&] {
          QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
          return done();
        },
        30s);
  }

  void startHarnel() {
    const auto started = plat::startProgram(testenv::program("Harnel"), {}, plat::Show::Hidden,
                                            plat::ExitWatch::Watched);
    ASSERT_TRUE(started.started) << started.error;
    pid_ = started.pid;
    ASSERT_TRUE(testenv::waitFor([] { return robotReport() == "Ready"; }, 30s));
  }
  void stopHarnel() {
    if (pid_ <= 0) return;
    plat::mailbox::send(suite::kRobotManagerCaption, 0, std::string("--action shutdown") + '\0');
    if (!plat::waitForExit(pid_, 30s)) {
      kill(pid_, SIGKILL);
      plat::waitForExit(pid_, 10s);
    }
    pid_ = -1;
  }
  void killHarnel() {
    kill(pid_, SIGKILL);
    plat::waitForExit(pid_, 10s);
    pid_ = -1;
  }

  static std::optional<plat::RegistryKey> robotKey(const std::string& sub = {}) {
    const auto ids = robotIds();
    if (ids.empty()) return std::nullopt;
    return plat::RegistryKey::open(
        plat::RegRoot::CurrentUser,
        std::string(suite::kRobotTreeKey) + "\\" + ids[0] + (sub.empty() ? "" : "\\" + sub));
  }

  std::optional<sim::World> world_;
  pid_t pid_ = -1;
};

}  // namespace harneltest
