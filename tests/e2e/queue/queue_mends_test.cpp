// The queue manager under load and under faults, with every program running
// on a simulated world: twenty jobs queued at once finish in order, a job of
// 200 copies gives 200 good discs, a job that cannot succeed costs at most
// three discs and the next job finishes, a killed burner costs only its disc,
// a burn that ends while the queue manager is gone counts as a copy, blank
// discs loaded while it is gone become copies, a robots manager killed
// mid-job or mid-load costs no copy, and a full output bin holds the burned discs until
// it is emptied.
#include "devices/robotlib/service_status.h"
#include "devices/sim/faults.h"
#include "tests/e2e/queue/queue_fixture.h"

#include <chrono>

using namespace queuee2e;

namespace {

// A burn the test must catch at work (to kill its burner, or the queue
// manager while it burns) lasts seconds: the robot's longest burn time on a
// DVD-R just big enough for the road job's image.
constexpr int kLongBurnMs = 3600000;
const int kDvdR = sim::discTypeByName("DVD-R").value_or(0);
constexpr std::uint64_t kRoadImageBytes = 200 * 1024;

class QueueMends : public QueueRoad {
 protected:
  // The status of the job in the history, if it is there.
  std::optional<kestrin::JobStatus> historyStatus(const std::string& title) const {
    for (const auto& file : kestrin::QueueFolder::stateFiles(kestrin::QueueFolder::history())) {
      auto r = kestrin::JobStateFile::read(file);
      if (r && title == r->szJobTitle) return r->status();
    }
    return std::nullopt;
  }
  int done(const std::string& title) const {
    const auto r = stateOf(title);
    return r ? r->nDoneDiscs : -1;
  }
  // Takes the discs out of the output bin, as an operator empties it.
  std::vector<sim::DiscRef> emptyOutput() {
    std::vector<sim::DiscRef> taken = world_->discsIn(kOutput);
    const fs::path kept = testenv::root() / "taken";
    fs::create_directories(kept);
    sim::WorldLock lock(world_->folder(), sim::WorldLock::Mode::Exclusive);
    for (auto& disc : taken) {
      const fs::path to = kept / disc.folder.filename();
      fs::rename(disc.folder, to);
      disc.folder = to;
    }
    return taken;
  }
  // The road job ended with exactly `copies` good copies, no disc rejected
  // and `inputLeft` blanks still in the input bin.
  void expectCopiesAndNoDiscLost(int copies, std::size_t inputLeft) {
    EXPECT_EQ(done("Road Job"), copies);
    EXPECT_TRUE(rejected_.empty());
    expectGoodCopies(std::size_t(copies));
    EXPECT_EQ(world_->discCount(kInput), inputLeft);
  }
  // A job of `copies` whose robot library answers the next `call` with
  // `code`: it ends with its copies, none rejected, the fault met.
  void expectCopiesDespite(const std::string& call, const std::string& code, int copies) {
    addDiscs(copies + 2);
    startHarnel();
    startKestrin();
    const std::string fault = std::string(sim::faults::kNextResult) + call;
    ASSERT_TRUE(world_->setFault(fault, code));
    submit(copies);
    ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("Road Job"); }))
        << "done: " << done("Road Job");
    EXPECT_FALSE(world_->fault(fault));
    expectCopiesAndNoDiscLost(copies, 2);
  }
  // The lines of the queue manager's day log that hold `part`.
  static int queueLogLines(const std::string& part) {
    int n = 0;
    for (const auto& path : testenv::entriesUnder(testenv::root())) {
      if (path.filename() != "ZRQueneManager.log") continue;
      std::ifstream in(path);
      for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos;
    }
    return n;
  }
  static void expectGood(const std::vector<sim::DiscRef>& discs) {
    for (const auto& disc : discs)
      EXPECT_EQ(filesOn(disc), (std::set<std::string>{"/docs", "/docs/notes.txt", "/readme.txt"}))
          << disc.serial;
  }
};

TEST_F(QueueMends, TwentyJobsQueuedAtOnceAllFinishInOrder) {
  constexpr int kJobs = 20;
  addDiscs(kJobs);
  startHarnel();
  startKestrin();
  for (int i = 1; i <= kJobs; ++i) {
    const std::string name = plat::format("job%02d", i);
    const fs::path folder = testenv::root() / "jobs" / name;
    fs::create_directories(folder);
    std::ofstream(folder / (name + ".txt")) << name << "\n";
    submit(1, name, "DVD", folder);
  }
  ASSERT_TRUE(waitWhileClearingRejects(
      [&] {
        for (int i = 1; i <= kJobs; ++i)
          if (!inHistory(plat::format("job%02d", i))) return false;
        return true;
      },
      300s));
  // The output bin's stack, from the first disc down, holds the jobs in the
  // order they were queued.
  const auto discs = world_->discsIn(kOutput);
  ASSERT_EQ(discs.size(), static_cast<std::size_t>(kJobs));
  std::vector<std::string> order;
  for (const auto& disc : discs) {
    const auto files = filesOn(disc);
    order.push_back(files.empty() ? "?" : files.begin()->substr(1, 5));
  }
  std::vector<std::string> expected;
  for (int i = 1; i <= kJobs; ++i) expected.push_back(plat::format("job%02d", i));
  if (!order.empty() && order.front() != "job01") std::reverse(order.begin(), order.end());
  EXPECT_EQ(order, expected);
  EXPECT_TRUE(rejected_.empty());
}

TEST_F(QueueMends, AJobOfTwoHundredCopiesGivesTwoHundredGoodDiscs) {
  reshapeWorld([](sim::RobotConfig& robot) {
    robot.inputBins.front().capacity = 250;
    robot.outputBins.front().capacity = 250;
  });
  addDiscs(200);
  startHarnel();
  startKestrin();
  submit(200, "Big Job");
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("Big Job"); }, 900s))
      << "done: " << done("Big Job");
  EXPECT_EQ(done("Big Job"), 200);
  expectGoodCopies(200);
  EXPECT_EQ(world_->discCount(kInput), 0u);
  EXPECT_TRUE(rejected_.empty());
}

// A CD job with only DVD-R discs in the bin: three discs, then the job ends
// Aborted, and the job after it finishes.
TEST_F(QueueMends, AJobThatCannotSucceedCostsAtMostThreeDiscsAndTheNextJobFinishes) {
  addDiscs(10);
  startHarnel();
  startKestrin();
  submit(5, "Wrong Discs", "CD");
  submit(2, "After");
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("After"); }))
      << "done: " << done("After");
  EXPECT_EQ(historyStatus("Wrong Discs"), kestrin::JobStatus::Aborted);
  EXPECT_LE(rejected_.size(), 3u);
  expectGoodCopies(2);
  EXPECT_EQ(world_->discCount(kInput), 10u - 2u - rejected_.size());
}

TEST_F(QueueMends, AKilledBurnerCostsOnlyItsDiscAndTheJobFinishes) {
  reshapeWorld([](sim::RobotConfig& robot) { robot.durations.burnMs = kLongBurnMs; });
  addSnugDiscs(5, kDvdR, kRoadImageBytes);
  startHarnel();
  startKestrin();
  submit(3);
  ASSERT_GT(killBurnerMidBurn("Trimbel"), 0);
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("Road Job"); }, 120s))
      << "done: " << done("Road Job");
  EXPECT_EQ(done("Road Job"), 3);
  EXPECT_EQ(rejected_.size(), 1u);
  expectGoodCopies(3);
}

// The queue manager is killed while its burner works; the burn ends while it
// is gone. At its next start the burned disc counts as a copy: it is not
// rejected and burned again.
TEST_F(QueueMends, ABurnThatEndsWhileTheQueueManagerIsGoneCountsAsACopy) {
  reshapeWorld([](sim::RobotConfig& robot) { robot.durations.burnMs = kLongBurnMs; });
  addSnugDiscs(4, kDvdR, kRoadImageBytes);
  startHarnel();
  startKestrin();
  submit(1);
  // The burner is held while the queue manager is killed, then goes on.
  const pid_t burner = stopOne("Trimbel");
  ASSERT_GT(burner, 0);
  killKestrin();
  ::kill(burner, SIGCONT);
  ASSERT_TRUE(testenv::waitFor([] { return ourProcesses("Trimbel").empty(); }, 60s));
  startKestrin();
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("Road Job"); }, 120s))
      << "done: " << done("Road Job");
  expectCopiesAndNoDiscLost(1, 3);
}

// The queue manager is killed while its loads travel; the robot puts the
// blank discs into the writers while it is gone. At its next start the disc
// check finds them blank and they are burned as the job's copies: none is
// rejected.
TEST_F(QueueMends, BlankDiscsLoadedWhileTheQueueManagerIsGoneBecomeCopies) {
  reshapeWorld([](sim::RobotConfig& robot) { robot.durations.moveMs = 300000; });
  addDiscs(4);
  startHarnel();
  startKestrin();
  submit(2);
  ASSERT_TRUE(testenv::waitFor(
      [&] {
        const auto r = stateOf("Road Job");
        return r && r->status() == kestrin::JobStatus::Processing;
      },
      60s));
  // Both loads are on their way: the robot moves them.
  ASSERT_TRUE(testenv::waitFor(
      [&] { return occurrences(dayLog("Harnel.log"), "ZR_Robots_LoadDrive(") >= 2; }, 60s));
  killKestrin();
  ASSERT_TRUE(testenv::waitFor([&] { return world_->discCount(kInput) == 2; }, 60s));
  startKestrin();
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("Road Job"); }, 180s))
      << "done: " << done("Road Job");
  expectCopiesAndNoDiscLost(2, 2);
}

// The robots manager is killed while a copy travels to the output bin: the
// queue manager starts it again, asks the drives where the discs are, and
// the job ends with exactly its copies.
TEST_F(QueueMends, ARobotsManagerKilledMidJobCostsNoCopy) {
  reshapeWorld([](sim::RobotConfig& robot) { robot.durations.moveMs = 40000; });
  addDiscs(8);
  startHarnel();
  startKestrin();
  submit(4);
  ASSERT_TRUE(waitWhileClearingRejects([&] { return done("Road Job") >= 1; }));
  harnel_.kill();
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("Road Job"); }, 180s))
      << "done: " << done("Road Job");
  EXPECT_EQ(done("Road Job"), 4);
  expectGoodCopies(4);
  EXPECT_EQ(world_->discCount(sim::Place::writer('E')), 0u);
  EXPECT_EQ(world_->discCount(sim::Place::writer('F')), 0u);
}

// The robots manager ends while it carries a blank into a writer: the disc
// has not left the input bin and the writer is empty. The queue manager asks
// the drives where the discs are, finds them empty, and loads again: the job
// ends with its copies and no blank goes to the reject place.
TEST_F(QueueMends, ARobotsManagerThatEndsMidLoadCostsNoDisc) {
  reshapeWorld([](sim::RobotConfig& robot) { robot.durations.moveMs = 200000; });
  addDiscs(4);
  startHarnel();
  startKestrin();
  submit(2);
  const auto midLoad = [&] {
    const auto status = robotlib::readServiceStatus(world_->folder());
    return status.command == "LOAD-DRIVE" && status.status == "ZR_CMD_PROCESSING" &&
           world_->discCount(kInput) == 4;
  };
  ASSERT_TRUE(pauseHarnelWhen(midLoad, 120s));
  harnel_.kill();
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("Road Job"); }, 240s))
      << "done: " << done("Road Job");
  expectCopiesAndNoDiscLost(2, 2);
  EXPECT_EQ(world_->discCount(sim::Place::writer('E')), 0u);
  EXPECT_EQ(world_->discCount(sim::Place::writer('F')), 0u);
  EXPECT_EQ(occurrences(dayLog("ZRQueneManager.log"), "The robots manager has ended"), 1u);
}

TEST_F(QueueMends, AFullOutputBinHoldsTheBurnedDiscsUntilItIsEmptied) {
  reshapeWorld([](sim::RobotConfig& robot) { robot.outputBins.front().capacity = 2; });
  addDiscs(6);
  startHarnel();
  startKestrin();
  submit(4);
  // Two copies fill the bin; the next two wait, burned, in the writers.
  ASSERT_TRUE(waitWhileClearingRejects([&] {
    return world_->discCount(kOutput) == 2u && world_->discCount(sim::Place::writer('E')) == 1u &&
           world_->discCount(sim::Place::writer('F')) == 1u && done("Road Job") == 4;
  }));
  // Two more unloads refused for the full bin: still no disc is loaded.
  const auto refused = [&] {
    return occurrences(dayLog("Harnel.log"), "Additional Info: [Output full]");
  };
  const std::size_t before = refused();
  ASSERT_TRUE(waitWhileClearingRejects([&] { return refused() >= before + 2; }));
  EXPECT_EQ(world_->discCount(kInput), 2u) << "a disc was loaded while the bin was full";
  const auto taken = emptyOutput();
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("Road Job"); }));
  EXPECT_EQ(done("Road Job"), 4);
  EXPECT_TRUE(rejected_.empty());
  expectGood(taken);
  expectGood(world_->discsIn(kOutput));
  EXPECT_EQ(taken.size(), 2u);
  EXPECT_EQ(world_->discCount(kOutput), 2u);
}

// The queue manager's Reserve is lost with the robots manager that took it
// (here one that takes commands and never answers), and a robots manager
// runs again by the time the answer is missed: the reservation is asked
// again and the job finishes, instead of waiting for good.
TEST_F(QueueMends, AReservationLostWithTheRobotsManagerIsAskedAgainOfTheNextOne) {
  addDiscs(3);
  startHarnel();
  startKestrin();
  submit(1, "First");
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("First"); }));
  // The first job's Release is answered before the robots manager goes:
  // the answer lost is the next job's Reserve, not that Release (which is
  // asked again of the silent one, and the Reserve would wait behind it).
  ASSERT_TRUE(testenv::waitFor(
      [&] { return occurrences(dayLog("QueueUserLog.log"), " released") >= 1; }, 30s));
  harnel_.kill();
  {
    testenv::Listener silent(suite::kRobotManagerCaption);
    ASSERT_TRUE(silent.claimed());
    submit(1);
    // The queue manager may ask the robots manager other things first (a
    // robot scan): the Reserve is what this test waits for.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    bool reserveSent = false;
    while (!reserveSent && std::chrono::steady_clock::now() < deadline) {
      const auto message = silent.next(std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now()));
      if (!message) break;
      reserveSent = message->bytes.find("Reserve") != std::string::npos;
    }
    ASSERT_TRUE(reserveSent);
  }
  startHarnel();
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("Road Job"); }, 120s))
      << "done: " << done("Road Job");
  EXPECT_EQ(done("Road Job"), 1);
  expectGoodCopies(2);
}

// The robot answers an unload "No disc" while the burned copy is still in
// the writer: the drive is asked, the unload goes again, and the copy
// reaches the output bin instead of being rejected as a foreign disc.
TEST_F(QueueMends, AnUnloadAnsweredNoDiscWhileTheDriveHoldsTheCopyCostsNoCopy) {
  expectCopiesDespite("ZR_Robots_UnloadDrive", "423", 3);
}

// A robot-library error on a load or an unload holds the job; it goes on by
// itself, the copy of the failed unload counted once.
TEST_F(QueueMends, AJobHeldByARobotLibraryErrorGoesOnByItself) {
  expectCopiesDespite("ZR_Robots_LoadDrive", "500", 2);
}
TEST_F(QueueMends, AJobHeldByARobotLibraryErrorOnAnUnloadGoesOnByItself) {
  expectCopiesDespite("ZR_Robots_UnloadDrive", "500", 2);
}

// The robot library answers a load "Has disc" although the writer is
// empty; the reject of that disc finds none. The drive is asked, the
// writer takes its next disc, and the job ends with its copies by itself.
TEST_F(QueueMends, ALoadAnsweredHasDiscOfAnEmptyWriterCostsNothingAndTheJobEnds) {
  expectCopiesDespite("ZR_Robots_LoadDrive", "426", 6);
}

// A robot whose EEPROM cannot be read is named by its model and "[E]",
// longer than an answer's device field: its reservation is seen, and its
// job runs to the end.
TEST_F(QueueMends, ARobotWithoutItsEepromRunsItsJob) {
  ASSERT_TRUE(world_->setFault("EepromReadFails.1", "1"));
  addDiscs(3);
  startHarnel();
  ASSERT_GT(robotId_.size(), 31u) << robotId_;
  startKestrin();
  submit(2);
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("Road Job"); }))
      << "done: " << done("Road Job");
  EXPECT_EQ(done("Road Job"), 2);
  expectGoodCopies(2);
  ASSERT_TRUE(testenv::waitFor([&] { return robotFree(); }, 30s));
}

// A queue manager killed after it acknowledged a hand-over ("receive new
// job.") and before it wrote the job's state file leaves the job file alone
// in its queue folder (here written while it runs, then it is killed). The
// next start takes the job up, it ends with its copies, and its hand-over
// coming after its end takes nothing twice.
TEST_F(QueueMends, AJobAcknowledgedButNotReadBeforeAKillEndsWithItsCopiesAfterARestart) {
  addDiscs(4);
  startHarnel();
  startKestrin();
  const auto w =
      testenv::run(testenv::program("queue-job-writer"), {"2", source_.string(), "Road Job"}, 30s);
  ASSERT_EQ(w.exitCode, 0) << w.err;
  const fs::path job = w.out.substr(0, w.out.find('\n'));
  killKestrin();
  ASSERT_FALSE(fs::exists(kestrin::JobStateFile::pathForJob(job)));
  startKestrin();
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("Road Job"); }))
      << "done: " << done("Road Job");
  command({"--SOURCE", job.string()});
  EXPECT_EQ(done("Road Job"), 2);
  expectGoodCopies(2);
  EXPECT_EQ(world_->discCount(kInput), 2u);
}

// The robot library fails to start while burners work: the queue manager
// closes, as it must. At its next start the discs burned meanwhile are
// copies of the job: counted once, none rejected, no extra disc burned.
TEST_F(QueueMends, CopiesBurnedWhenTheRobotLibraryFailedAreCountedAtTheNextStart) {
  reshapeWorld([](sim::RobotConfig& robot) { robot.durations.burnMs = kLongBurnMs; });
  addSnugDiscs(4, kDvdR, kRoadImageBytes);
  startHarnel();
  startKestrin();
  submit(2);
  ASSERT_TRUE(testenv::waitFor([] { return ourProcesses("Trimbel").size() == 2; }, 60s));
  ASSERT_TRUE(world_->setFault(std::string(sim::faults::kRobotLibraryStart), "1"));
  harnel_.kill();
  ASSERT_TRUE(kestrin_.wait(120s)) << "the queue manager did not close";
  ASSERT_TRUE(testenv::waitFor([] { return ourProcesses("Trimbel").empty(); }, 60s));
  ASSERT_TRUE(world_->clearFault(std::string(sim::faults::kRobotLibraryStart)));
  startHarnel();
  startKestrin();
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("Road Job"); }, 120s))
      << "done: " << done("Road Job");
  expectCopiesAndNoDiscLost(2, 2);
}

// A job queued behind one that ran out of discs leaves the robot released
// until the first goes on: the queue manager does not reserve and release
// it back and forth meanwhile.
TEST_F(QueueMends, AJobBehindAnOutOfDiscsJobDoesNotTakeTheRobotBackAndForth) {
  addDiscs(1);
  startHarnel();
  startKestrin();
  submit(2);
  ASSERT_TRUE(waitWhileClearingRejects([&] {
    const auto r = stateOf("Road Job");
    return r && r->status() == kestrin::JobStatus::OutOfDiscs;
  }));
  submit(1, "Behind");
  ASSERT_TRUE(waitWhileClearingRejects([&] { return robotFree(); }));
  // The discs are in the bin before the retries begin: a retry that found
  // the bin still empty would take the robot and release it once more.
  addDiscs(2);
  command({"--AUTOCHECKDISC", "true"});
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("Behind"); }));
  EXPECT_TRUE(inHistory("Road Job"));
  // Taken for the job, again after it ran out of discs, and released at the end.
  EXPECT_LE(queueLogLines("Reseration autoloader"), 3);
  expectGoodCopies(3);
}

// Another program holds the robot: the queue manager's job waits while its
// Reserve is refused again and again, the user log telling it once instead
// of at every try, and the job runs once the robot is released.
TEST_F(QueueMends, ARobotHeldByAnotherProgramIsToldOnceAndTheJobRunsOnceItIsFree) {
  addDiscs(3);
  startHarnel();
  testenv::Listener holder("Queue Holder");
  ASSERT_TRUE(holder.claimed());
  const auto harnel = [&](const std::string& action) {
    testenv::run(testenv::program("Harnel"),
                 {"--caller", "Queue Holder", "--action", action, "--target", robotId_}, 30s);
    const auto answer = holder.nextRecord(
        [&](const plat::NotifyMessage& m) { return plat::actionText(m) == action; }, 20s);
    return answer && plat::resultText(*answer) == "OK";
  };
  ASSERT_TRUE(harnel("Reserve"));
  startKestrin();
  submit(1);
  const std::string refused = "Action: [Reserve]; Device: [" + robotId_ + "]; Result: [Error]";
  ASSERT_TRUE(
      testenv::waitFor([&] { return occurrences(dayLog("Harnel.log"), refused) >= 4; }, 120s));
  ASSERT_TRUE(harnel("Release"));
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("Road Job"); }));
  EXPECT_EQ(done("Road Job"), 1);
  const std::string userLog = dayLog("QueueUserLog.log");
  // The waiting told when it begins and when it ends, not at every try.
  EXPECT_EQ(occurrences(userLog, "Reserving autoloader"), 1u) << userLog;
  EXPECT_EQ(occurrences(userLog, "simulated) occupied"), 1u) << userLog;
  EXPECT_EQ(occurrences(userLog, "simulated) reserved"), 1u) << userLog;
}

}  // namespace
