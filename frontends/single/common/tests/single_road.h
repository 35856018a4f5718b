// The road of a robot-drive program on the simulated world: a world of the
// default robot with the durations a test asks for, the robots manager
// running, the built tools registered, and the program's owner in the test
// process, reserved and at its settings step. The pid of the last start of
// each tool is kept, so that a test can kill a tool mid-work.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>

#include "devices/sim/world.h"
#include "frame/wizard/wizard_owner.h"
#include "frontends/drivecycle/drive_cycle.h"
#include "platform/core/process.h"
#include "platform/mailbox/mailbox.h"
#include "platform/registry/registry.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "tests/support/listener.h"
#include "tests/support/robot_tree.h"
#include "tests/support/running_program.h"
#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"

namespace singletest {

using namespace std::chrono_literals;

template <typename App>
class SingleRoad : public ::testing::Test {
 protected:
  explicit SingleRoad(const char* program) : program_(program) {}

  // The world (its robot's durations changed by `durations`), the robots
  // manager, and the owner at its settings step.
  void startRoad(const std::function<void(sim::Durations&)>& durations = {}) {
    startRoadWith([&](sim::RobotConfig& robot) {
      if (durations) durations(robot.durations);
    });
  }
  // The same with the robot changed by `robotEdit` (its writers, printers).
  void startRoadWith(const std::function<void(sim::RobotConfig&)>& robotEdit) {
    ASSERT_NO_FATAL_FAILURE(openRoad(robotEdit));
    ASSERT_TRUE(testenv::pumpUntil([&] { return app->buttons().next.enabled; }, 30s))
        << app->autoloaderView().status.toStdString();
    app->nextClicked();
    ASSERT_TRUE(testenv::pumpUntil([&] { return app->step() == 1; }, 30s));
  }
  // The world, the robots manager and the owner started, on its first step.
  void openRoad(const std::function<void(sim::RobotConfig&)>& robotEdit = {}) {
    testenv::qtApp();
    auto robots = sim::defaultRobots();
    if (robotEdit) robotEdit(robots.front());
    std::string error;
    ASSERT_TRUE(sim::World::create(sim::worldFolder(), robots, true, &error)) << error;
    world = sim::World::open(&error);
    ASSERT_TRUE(world) << error;
    plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kMakerKey)->setDword("Debug", 1);
    testenv::registerToolPaths();
    harnel_ = testenv::RunningProgram("Harnel");
    ASSERT_TRUE(harnel_.started()) << harnel_.error();
    ASSERT_TRUE(testenv::waitFor([] { return testenv::robotReport() == "Ready"; }, 30s));
    app = std::make_unique<App>(*suite::findApp(program_));
    app->starter = [this, system = plat::systemStarter()](const plat::ProgramStart& start,
                                                          std::function<void(int)> onExit) {
      plat::StartResult result = system(start, std::move(onExit));
      std::lock_guard lock(pidsMutex_);
      pids_[start.program.filename()] = result.pid;
      return result;
    };
    ASSERT_TRUE(app->start(&error)) << error;
  }

  void TearDown() override {
    for (const auto& [program, pid] : pids_)
      if (pid > 0) ::kill(pid, SIGKILL);
    if (HasFailure() && app) std::cerr << app->memoLines().join(u'\n').toStdString() << "\n";
    app.reset();
    harnel_.stop([] {
      plat::mailbox::send(suite::kRobotManagerCaption, 0, std::string("--action shutdown") + '\0');
    });
  }

  // The pid of the last start of `program`, -1 before it started.
  pid_t pidOf(const std::string& program) {
    std::lock_guard lock(pidsMutex_);
    const auto it = pids_.find(program);
    return it == pids_.end() ? -1 : it->second;
  }
  // Waits for `program` to start, then kills it.
  void killWhenStarted(const std::string& program) {
    ASSERT_TRUE(testenv::pumpUntil([&] { return pidOf(program) > 0; }, 120s));
    ASSERT_EQ(::kill(pidOf(program), SIGKILL), 0);
  }
  // Nothing moves any more: no writer works or waits for a move.
  bool settled() const {
    for (const auto& writer : app->cycle().writers())
      if (writer.state != drivecycle::kIdle && writer.state != drivecycle::kLoading) return false;
    return app->cycle().movesInFlight() == 0;
  }
  bool runOver() const { return app->cycle().runEnded() && settled(); }
  // The close box during the run, answered OK as a user would (the exit
  // question, and any box after it): true once the program ended, within
  // `limit`.
  bool closeMidRun(std::chrono::seconds limit) {
    auto closed = std::make_shared<bool>(false);
    QObject::connect(app.get(), &wizard::WizardOwner::noticeRaised,
                     [](const wizard::Notice& notice) {
                       std::cerr << "notice: " << notice.text.toStdString() << "\n";
                       if (notice.answered) notice.answered(true);
                     });
    QObject::connect(app.get(), &wizard::WizardOwner::closed, [closed] { *closed = true; });
    app->requestClose();
    return testenv::pumpUntil([closed] { return *closed; }, limit) && robotSettled();
  }
  // The robots manager carried out every command that reached it before a
  // "Check" of this test's own: it answers that only with its robot idle,
  // after them.
  bool robotSettled() {
    testenv::Listener caller("Road Settle Caller");
    const std::string line = "--caller \"Road Settle Caller\" --action Check --target " +
                             app->selectedAutoloader() + '\0';
    return caller.claimed() &&
           plat::mailbox::send(suite::kRobotManagerCaption, 0, line) ==
               plat::mailbox::SendResult::Delivered &&
           caller.nextRecord(
               [](const plat::NotifyMessage& r) { return plat::actionText(r) == "Check"; }, 120s);
  }
  // After a close mid-run: no disc in any writer, the discs never loaded
  // still in the input bin, and each of the run's `discs` in a bin or the
  // reject place.
  void expectWritersEmptied(std::size_t discs) const {
    for (const sim::WriterConfig& writer : world->writers())
      EXPECT_FALSE(world->topDisc(sim::Place::writer(writer.letter))) << writer.letter;
    EXPECT_GE(world->discCount(testenv::kInputBin), 1u);
    EXPECT_EQ(world->discCount(testenv::kInputBin) + world->discCount(testenv::kOutputBin) +
                  world->discCount(testenv::kReject),
              discs);
  }
  QString memo() const { return app->memoLines().join(u'\n'); }

  std::optional<sim::World> world;
  std::unique_ptr<App> app;

 private:
  const char* program_;
  testenv::RunningProgram harnel_;
  std::mutex pidsMutex_;
  std::map<std::string, pid_t> pids_;
};

}  // namespace singletest
