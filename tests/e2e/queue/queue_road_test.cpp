// The queue manager's main road with every program running: a data job from
// its job file to good copies in the output bin, non-blank discs rejected on
// the way, an empty input bin and the automatic retry, and a queue manager
// killed mid-job that continues from its state files.
#include "tests/e2e/queue/queue_fixture.h"

using namespace queuee2e;

TEST_F(QueueRoad, FiveCopiesOnTwoWritersEndInTheOutputBinAndTheHistory) {
  addDiscs(8);
  startHarnel();
  startKestrin();
  const fs::path job = submit(5);
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("Road Job"); }))
      << "done: " << (stateOf("Road Job") ? stateOf("Road Job")->nDoneDiscs : -1);
  EXPECT_EQ(stateOf("Road Job")->nDoneDiscs, 5);
  expectGoodCopies(5);
  EXPECT_EQ(world_->discCount(kInput), 3u);
  EXPECT_TRUE(rejected_.empty());
  // The job file and its state file left the queue folder.
  EXPECT_FALSE(fs::exists(job));
  EXPECT_TRUE(kestrin::QueueFolder::stateFiles(job.parent_path()).empty());
  EXPECT_TRUE(testenv::waitFor([&] { return robotFree(); }, 30s));
}

TEST_F(QueueRoad, NonBlankDiscsAreRejectedAndTheCopiesStillComplete) {
  // Stack from the bottom: blank discs with two recorded ones among them.
  addDiscs(2);
  addDiscs(0, 1);
  addDiscs(2);
  addDiscs(0, 1);
  addDiscs(2);
  startHarnel();
  startKestrin();
  submit(5);
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("Road Job"); }));
  EXPECT_EQ(rejected_.size(), 2u);
  expectGoodCopies(5);
  EXPECT_EQ(world_->discCount(kInput), 1u);
}

TEST_F(QueueRoad, OutOfDiscsGoesOnByItselfOnceDiscsAreAddedWithAutoCheck) {
  addDiscs(2);
  startHarnel();
  startKestrin();
  submit(4);
  ASSERT_TRUE(waitWhileClearingRejects([&] {
    const auto r = stateOf("Road Job");
    return r && r->nDoneDiscs == 2 && world_->discCount(kInput) == 0;
  }));
  // A disc counts as done when its unload is decided, before it reaches the
  // output bin; with the input bin empty, no further copy can come.
  ASSERT_TRUE(waitWhileClearingRejects([&] { return world_->discCount(kOutput) == 2u; }));
  command({"--AUTOCHECKDISC", "true"});
  addDiscs(3);
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("Road Job"); }));
  expectGoodCopies(4);
  EXPECT_EQ(world_->discCount(kInput), 1u);
}

TEST_F(QueueRoad, AQueueManagerKilledMidJobContinuesWithExactlyTheCopies) {
  addDiscs(10);
  startHarnel();
  startKestrin();
  submit(5);
  ASSERT_TRUE(waitWhileClearingRejects([&] {
    const auto r = stateOf("Road Job");
    return r && r->nDoneDiscs >= 2;
  }));
  killKestrin();
  startKestrin();
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("Road Job"); }));
  EXPECT_EQ(stateOf("Road Job")->nDoneDiscs, 5);
  expectGoodCopies(5);
}

// Killed at several moments of the cycle (discs in both writers before any
// copy, a copy just counted, straight after a restart before the robot is
// reserved again, near the end): whatever the queue manager was doing, the
// job ends with exactly its copies, each one whole, and no disc is counted
// twice or left behind in a writer.
TEST_F(QueueRoad, AQueueManagerKilledAtManyMomentsStillEndsWithExactlyTheCopies) {
  // Moves slow enough that both writers hold a disc for a while (the arm
  // loads the second writer while the first one's disc waits), and discs
  // just larger than the job's image, so each burn takes most of a whole
  // disc's time: at the world's own pace a small job's discs pass through
  // the writers faster than the test looks.
  reshapeWorld([](sim::RobotConfig& robot) { robot.durations.moveMs = 60000; });
  addSnugDiscs(20, sim::discTypeByName("DVD-R").value_or(0), 200 * 1024);
  startHarnel();
  startKestrin();
  submit(6);
  const auto done = [&] {
    const auto r = stateOf("Road Job");
    return r ? r->nDoneDiscs : 0;
  };
  const auto restartWhen = [&](auto condition) {
    ASSERT_TRUE(waitWhileClearingRejects(condition));
    killKestrin();
    startKestrin();
  };
  restartWhen([&] {
    return world_->discCount(sim::Place::writer('E')) +
               world_->discCount(sim::Place::writer('F')) ==
           2;
  });
  restartWhen([&] { return done() >= 1; });
  restartWhen([] { return true; });
  restartWhen([&] { return done() >= 3; });
  restartWhen([&] { return done() >= 5; });
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("Road Job"); }))
      << "done: " << done();
  EXPECT_EQ(stateOf("Road Job")->nDoneDiscs, 6);
  expectGoodCopies(6);
  EXPECT_EQ(world_->discCount(sim::Place::writer('E')), 0u);
  EXPECT_EQ(world_->discCount(sim::Place::writer('F')), 0u);
}
