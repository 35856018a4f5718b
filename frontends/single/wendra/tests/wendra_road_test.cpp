// The erase program's road with the robots manager and the eraser running
// on the simulated world: every rewritable disc of the input bin erased and
// in the output bin, a write-once disc rejected; an eraser killed mid-erase
// costs only its disc.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "devices/sim/medium.h"
#include "frontends/single/wendra/wendra_app.h"
#include "platform/mailbox/mailbox.h"
#include "platform/registry/registry.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "tests/support/listener.h"
#include "tests/support/robot_tree.h"
#include "tests/support/running_program.h"
#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testenv::pumpUntil;

namespace {

sim::World worldWithBlankTime(int blankMs) {
  auto robots = sim::defaultRobots();
  robots.front().durations.blankMs = blankMs;
  std::string error;
  EXPECT_TRUE(sim::World::create(sim::worldFolder(), robots, true, &error)) << error;
  auto world = sim::World::open(&error);
  if (!world) throw std::runtime_error("no simulated world: " + error);
  return std::move(*world);
}

void addDiscs(const sim::World& world, int count, const char* type) {
  const int code = sim::discTypeByName(type).value();
  world.addDiscs(testenv::kInputBin, count, [&] { return sim::Medium::recordedDisc(code, 2048); });
}

class WendraRoad : public ::testing::Test {
 protected:
  void start(int blankMs) {
    testenv::qtApp();
    world_ = worldWithBlankTime(blankMs);
    plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kMakerKey)->setDword("Debug", 1);
    testenv::registerToolPaths();
    harnel_ = testenv::RunningProgram("Harnel");
    ASSERT_TRUE(harnel_.started()) << harnel_.error();
    ASSERT_TRUE(testenv::waitFor([] { return testenv::robotReport() == "Ready"; }, 30s));
    app_ = std::make_unique<wendra::WendraApp>(*suite::findApp("Wendra"));
    // The eraser's process, for the test that kills it.
    app_->starter = [this, system = plat::systemStarter()](const plat::ProgramStart& start,
                                                           std::function<void(int)> onExit) {
      plat::StartResult result = system(start, std::move(onExit));
      if (start.program.filename() == "Eraser") eraserPid_ = result.pid;
      return result;
    };
    std::string error;
    ASSERT_TRUE(app_->start(&error)) << error;
    ASSERT_TRUE(pumpUntil([&] { return app_->buttons().next.enabled; }, 30s))
        << app_->autoloaderView().status.toStdString();
    app_->nextClicked();
    ASSERT_TRUE(pumpUntil([&] { return app_->step() == 1; }, 30s));
  }
  void TearDown() override {
    if (eraserPid_ > 0) ::kill(eraserPid_, SIGKILL);
    if (HasFailure() && app_) std::cerr << app_->memoLines().join(u'\n').toStdString() << "\n";
    app_.reset();
    harnel_.stop([] {
      plat::mailbox::send(suite::kRobotManagerCaption, 0, std::string("--action shutdown") + '\0');
    });
  }
  bool settled() const {
    for (const auto& writer : app_->cycle().writers())
      if (writer.state != drivecycle::kIdle && writer.state != drivecycle::kLoading) return false;
    return app_->cycle().movesInFlight() == 0;
  }

  std::optional<sim::World> world_;
  testenv::RunningProgram harnel_;
  std::unique_ptr<wendra::WendraApp> app_;
  std::atomic<pid_t> eraserPid_{-1};
};

}  // namespace

TEST_F(WendraRoad, FourRewritableDiscsAreErasedFullyAndADvdRIsRejected) {
  ASSERT_NO_FATAL_FAILURE(start(2000));
  // Loaded top first: two DVD-RW, the DVD-R, two DVD+RW.
  addDiscs(*world_, 2, "dvd+rw");
  addDiscs(*world_, 1, "dvd-r");
  addDiscs(*world_, 2, "dvd-rw");
  app_->cbxEraseType = 1;
  app_->nextClicked();
  ASSERT_TRUE(pumpUntil([&] { return app_->cycle().runEnded() && settled(); }, 240s));
  EXPECT_EQ(world_->discCount(testenv::kOutputBin), 4u);
  EXPECT_EQ(world_->discCount(testenv::kReject), 1u);
  EXPECT_EQ(world_->discCount(testenv::kInputBin), 0u);
  for (const sim::DiscRef& disc : world_->discsIn(testenv::kOutputBin)) {
    const auto medium = sim::readMedium(disc.folder);
    ASSERT_TRUE(medium);
    EXPECT_TRUE(medium->blank) << disc.serial;
  }
  const auto rejected = world_->discsIn(testenv::kReject);
  ASSERT_EQ(rejected.size(), 1u);
  EXPECT_FALSE(sim::readMedium(rejected[0].folder)->blank);
  EXPECT_TRUE(app_->memoLines().join(u'\n').contains("4 discs erased."));
  EXPECT_EQ(app_->erasedDiscs(), 4);
  int fullRows = 0;
  for (const auto& row : app_->cycle().rows())
    fullRows += row.status != "Out of Discs" && row.columns.value(1) == "Full Erase";
  EXPECT_EQ(fullRows, 5);
  EXPECT_EQ(app_->cycle().rows().back().status, "Out of Discs");
  EXPECT_FALSE(app_->cycle().fatal());
}

TEST_F(WendraRoad, AnEraserKilledMidEraseCostsOnlyItsDisc) {
  ASSERT_NO_FATAL_FAILURE(start(600000));  // an erase that outlasts the test
  addDiscs(*world_, 2, "dvd-rw");
  app_->setDiscCount(false, 1);
  app_->nextClicked();
  ASSERT_TRUE(pumpUntil([&] { return eraserPid_ > 0; }, 120s));
  ASSERT_TRUE(pumpUntil([&] { return app_->cycle().writers()[0].toolBusy; }, 30s));
  ASSERT_EQ(::kill(eraserPid_, SIGKILL), 0);
  ASSERT_TRUE(pumpUntil([&] { return world_->discCount(testenv::kReject) == 1; }, 120s));
  ASSERT_TRUE(pumpUntil([&] { return app_->cycle().runEnded() && settled(); }, 60s));
  EXPECT_TRUE(app_->memoLines().join(u'\n').contains("Eraser on E: ended without a result"));
  EXPECT_EQ(world_->discCount(testenv::kInputBin), 1u);
  EXPECT_FALSE(app_->cycle().fatal());
}
