// Handing a job to the queue manager: a job the queue manager took and
// ended at once (its state file already in History, its job file gone) is
// taken, not "not taken in time"; a job nobody takes is refused and its file
// removed.
#include "frontends/common/job_handover.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "tests/support/listener.h"
#include "tests/support/test_env.h"

namespace frontends {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Outcome {
  bool accepted = false;
  bool refused = false;
};

Outcome handOver(const fs::path& jobFile, const std::function<void()>& queueManager) {
  testenv::qtApp();  // the hand-over's timer needs the application
  JobHandOver handOver;
  handOver.limit = 2s;
  handOver.starter = [&](const plat::ProgramStart&, std::function<void(int)>) {
    queueManager();
    return plat::StartResult{true, 1, {}};
  };
  Outcome outcome;
  QObject::connect(&handOver, &JobHandOver::accepted, [&] { outcome.accepted = true; });
  QObject::connect(&handOver, &JobHandOver::refused, [&] { outcome.refused = true; });
  handOver.start("/usr/bin/kestrin", "ZR_Test:", jobFile);
  EXPECT_TRUE(testenv::pumpUntil([&] { return outcome.accepted || outcome.refused; }, 30s));
  return outcome;
}

TEST(JobHandOver, AJobEndedAtOnceIsTakenAndOneNobodyTakesIsRefusedAndRemoved) {
  const fs::path robot = testenv::root() / "queue" / "ROBOT-1";
  fs::create_directories(robot);
  fs::create_directories(robot.parent_path() / "History");
  const fs::path job = robot / "261217_195555.ovj";

  std::ofstream(job) << "job";
  const Outcome ended = handOver(job, [&] {
    std::ofstream(robot.parent_path() / "History" / "261217_195555.jif") << "state";
    fs::remove(job);
  });
  EXPECT_TRUE(ended.accepted);
  EXPECT_FALSE(ended.refused);

  const fs::path other = robot / "261217_195556.ovj";
  std::ofstream(other) << "job";
  const Outcome ignored = handOver(other, [] {});
  EXPECT_TRUE(ignored.refused);
  EXPECT_FALSE(fs::exists(other));
}

}  // namespace
}  // namespace frontends
