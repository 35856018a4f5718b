// A robot that fails the engine, against fake peers: a restart while copies
// travel to the output bin, a burn that ended while the queue manager was not
// running, a robots manager that
// ends with commands on their way (its discs found by asking the drives, no
// copy counted twice or given back), a robot another program holds, a
// release on its way when a job arrives, a robot released only once nothing
// is in it or on its way, a held job that its robot's return resumes, a
// removed writer, and a full output bin.
#include <unistd.h>

#include <functional>

#include "platform/core/process.h"
#include "queue/engine/tests/engine_fixture.h"
#include "suite/burn_result.h"

using namespace kestrin;
using namespace enginetest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

class RobotRecovery : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    robot->picture = 1;  // online
  }
  // The next case of a table: no job, no journal, a fresh engine.
  void startAfresh() {
    for (const auto& entry : UnloadJournal::read(QueueFolder::forRobot(kRobot)))
      UnloadJournal::remove(QueueFolder::forRobot(kRobot), entry.drive);
    queues.removeJob(*job());
    ports.started.clear();
    ports.discIn = {};
    restart();
  }
  // The queue manager started again: a new engine, and the robot neither
  // reserved nor holding a disc of a job.
  void restart() {
    renewEngine();
    robot->bRobotReserved = false;
    robot->nDiscsInRobot = 0;
  }
  // The retries' clock is the test's (`now`).
  void useFakeClock() {
    engine->retryFirst = 10s;
    engine->retryLongest = 40s;
    engine->clock = [this] { return now; };
  }
  // Second by second over `seconds`: the retry timer ticks and the robot is
  // woken (as any answer would); the seconds at which `tried` finds a new
  // command, each answered by `refuse`.
  std::vector<int> triesOver(int seconds, const std::function<bool(std::size_t)>& tried,
                             const std::function<void()>& refuse) {
    std::vector<int> tries;
    for (int second = 1; second <= seconds; ++second) {
      now += 1s;
      const std::size_t before = ports.robotCommands().size();
      engine->tmrRetryRobotsTimer();
      engine->wakeRobot(kRobot);
      if (!tried(before)) continue;
      tries.push_back(second);
      refuse();
    }
    return tries;
  }
  int userLines(const std::string& part) const {
    int n = 0;
    for (const auto& line : ports.user) n += line.find(part) != std::string::npos;
    return n;
  }
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();

  bool sent(const std::string& command, std::size_t from = 0) const {
    const auto list = ports.robotCommands();
    return std::find(list.begin() + static_cast<std::ptrdiff_t>(std::min(from, list.size())),
                     list.end(), command) != list.end();
  }
};

TEST_F(RobotRecovery, ARobotsManagerThatEndsMidUnloadCostsNoCopyAndTheJobGoesOn) {
  struct Case {
    const char* name;
    bool discStillInWriter;
  };
  for (const Case& c : {Case{"unload done", false}, Case{"unload not done", true}}) {
    SCOPED_TRACE(c.name);
    addJob(3, "Burn Data", "DVD", c.name);
    reserve();
    burnDisc('E');  // E's unload is on its way; F's load too
    ASSERT_EQ(job()->rec.nDoneDiscs, 1);
    ports.discIn['E' - 'A'] = c.discStillInWriter;
    ports.discIn['F' - 'A'] = true;  // F's load got there
    const std::size_t before = ports.robotCommands().size();
    loseRobotsManager();
    EXPECT_FALSE(robot->bRobotReserved);
    EXPECT_EQ(job()->rec.nDoneDiscs, 1) << "the copy was given back";
    EXPECT_TRUE(settle([&] { return engine->writer('F' - 'A').state() == kWriterLoaded; }));
    // A robots manager runs again: the robot is reserved again, and an
    // unload that did not happen goes again.
    ports.managerRuns = true;
    engine->tmrRetryRobotsTimer();
    ASSERT_TRUE(sent("Reserve " + kRobot, before));
    answer(kRobot, "Reserve", "OK");
    EXPECT_EQ(sent("unload E:", before), c.discStillInWriter);
    if (c.discStillInWriter) answer("E:", "unload", "OK");
    EXPECT_EQ(job()->rec.nDoneDiscs, 1) << "the copy was counted twice";
    EXPECT_EQ(engine->writer('E' - 'A').state(), kWriterLoadSent);  // the next disc
    queues.removeJob(*job());
    ports.discIn = {};
    restart();
  }
}

// A load that put no disc in the writer (refused, failed, or its answer lost
// with the robots manager and the drive empty) leaves no entry of it in the
// unload journal; one that did keep its entry for the next start.
TEST_F(RobotRecovery, ALoadThatPutNoDiscInTheWriterLeavesNoJournalEntry) {
  struct Case {
    const char* name;
    std::function<void()> end;  // the load to F: ends
    bool discInF;
  };
  const Case cases[] = {
      {"no disc to load", [&] { answer("F:", "load", "Error", "No disc"); }, false},
      {"robot occupied", [&] { answer("F:", "load", "Error", "Occupied"); }, false},
      {"failed", [&] { answer("F:", "load", "Error", "Unknown"); }, false},
      {"answer lost, drive empty", [&] { loseRobotsManager(); }, false},
      {"answer lost, disc there", [&] { loseRobotsManager(); }, true},
  };
  const fs::path journal = UnloadJournal::pathFor(QueueFolder::forRobot(kRobot), "F:");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    addJob(3, "Burn Data", "DVD", c.name);
    reserve();
    ASSERT_TRUE(sent("load F:"));
    ASSERT_TRUE(fs::exists(journal)) << "the load is in the journal before it goes";
    ports.discIn['F' - 'A'] = c.discInF;
    c.end();
    EXPECT_TRUE(settle([&] { return engine->writer('F' - 'A').state() != kWriterLoadSent; }));
    EXPECT_EQ(fs::exists(journal), c.discInF);
    ports.managerRuns = true;
    startAfresh();
  }
}

// A load whose answer the ended robots manager never sent is settled by the
// drive with its tray closed: a disc left on the open tray is the job's disc,
// and no other disc is loaded over it.
TEST_F(RobotRecovery, ALostLoadLeftOnAnOpenTrayIsTheJobsDisc) {
  const fs::path journal = UnloadJournal::pathFor(QueueFolder::forRobot(kRobot), "F:");
  addJob(3, "Burn Data", "DVD");
  reserve();
  ASSERT_TRUE(sent("load F:"));
  ports.discIn['E' - 'A'] = false;         // E's load did not get there
  ports.discIn['F' - 'A'] = std::nullopt;  // F's tray stayed open
  ports.discInClosed['F' - 'A'] = true;
  const std::size_t before = ports.robotCommands().size();
  loseRobotsManager();
  EXPECT_TRUE(settle([&] { return engine->writer('F' - 'A').state() == kWriterLoaded; }));
  EXPECT_TRUE(fs::exists(journal));
  ports.managerRuns = true;
  engine->tmrRetryRobotsTimer();
  ASSERT_TRUE(sent("Reserve " + kRobot, before));
  answer(kRobot, "Reserve", "OK");
  EXPECT_FALSE(sent("load F:", before)) << "a disc was loaded over the one in F:";
}

// A robot another program holds: the engine tries it again after 10, 20,
// 40 and then at most every 40 seconds, whatever else asks for the robot
// meanwhile; the user log tells when the waiting begins and when it ends.
TEST_F(RobotRecovery, ARobotAnotherProgramHoldsIsTriedAgainAtGrowingIntervalsAndLoggedOnce) {
  addJob(1);
  robot->szStyle = "Writer only";
  writers['F' - 'A'] = {};
  useFakeClock();
  reserve();
  answer("E:", "load", "Error", "Occupied");
  EXPECT_FALSE(robot->bRobotReserved);
  EXPECT_EQ(job()->rec.status(), JobStatus::Processing);
  const auto reserveSent = [&](std::size_t from) { return sent("Reserve " + kRobot, from); };
  EXPECT_EQ(triesOver(110, reserveSent, [&] { answer(kRobot, "Reserve", "Error", "Occupied"); }),
            (std::vector<int>{10, 30, 70, 110}));
  EXPECT_EQ(userLines("occupied"), 0) << "every refused try was logged";
  EXPECT_EQ(userLines("Reserving autoloader"), 1) << "every try was logged";
  EXPECT_EQ(userLines("is held by another program"), 1);
  now += 40s;
  engine->tmrRetryRobotsTimer();
  answer(kRobot, "Reserve", "OK");
  EXPECT_TRUE(ports.userLogHas("Autoloader Robot One reserved"));
  EXPECT_EQ(loads(), 2);
}

TEST_F(RobotRecovery, AJobThatArrivesWhileTheReleaseTravelsStarts) {
  addJob(1, "Burn Data", "DVD", "First");
  robot->szStyle = "Writer only";
  writers['F' - 'A'] = {};
  reserve();
  burnDisc('E');
  answer("E:", "unload", "OK");
  ASSERT_EQ(ports.robotCommands().back(), "Release " + kRobot);
  Job* second = addJob(1, "Burn Data", "DVD", "Second");
  engine->jobQueued(*second);
  EXPECT_EQ(loads(), 1) << "a load went to a robot being released";
  answer(kRobot, "Release", "OK");
  EXPECT_EQ(ports.robotCommands().back(), "Reserve " + kRobot);
  answer(kRobot, "Reserve", "OK");
  EXPECT_EQ(job()->rec.status(), JobStatus::Processing);
  EXPECT_EQ(loads(), 2);
}

// A failed load holds the job; the robot is released only once the other
// load has been answered, and the robot's return resumes the held job.
TEST_F(RobotRecovery, AFailedLoadReleasesTheRobotOnlyWhenNothingTravelsAndItsReturnResumes) {
  addJob(2);
  reserve();
  answer("E:", "load", "Error", "Unknown");
  EXPECT_EQ(job()->rec.status(), JobStatus::Pending);
  EXPECT_FALSE(sent("Release " + kRobot)) << "released while F's load travels";
  answer("F:", "load", "Error", "Unknown");
  EXPECT_EQ(ports.robotCommands().back(), "Release " + kRobot);
  answer(kRobot, "Release", "OK");
  EXPECT_TRUE(ports.userLogHas("goes on with Process"));
  // The robot went away and came back: the held job goes on.
  engine->robotOnline(kRobot);
  EXPECT_EQ(job()->rec.status(), JobStatus::Waiting);
  EXPECT_EQ(ports.robotCommands().back(), "Reserve " + kRobot);
  answer(kRobot, "Reserve", "OK");
  EXPECT_EQ(job()->rec.status(), JobStatus::Processing);
}

// A writer that is no longer present gets no load; one that holds another
// job's disc is not bound to the next job.
TEST_F(RobotRecovery, AJobBindsOnlyWritersThatArePresentAndFree) {
  writers['E' - 'A'].bPresent = false;  // removed since the robot was listed
  addJob(3);
  reserve();
  EXPECT_EQ(ports.robotCommands(), (std::vector<std::string>{"Reserve " + kRobot, "load F:"}));
  for (int i = 0; i < frame::kDriveLetters; ++i) {
    if (i == 'F' - 'A') continue;
    EXPECT_EQ(engine->writerJob(i), nullptr);
  }
}

// A full output bin: the burned discs wait, counted, no further disc is
// loaded, and one unload tries the bin after 10, 20, 40 and then at most
// every 40 seconds, each try out of the user log; once one goes out, the
// others follow at once.
TEST_F(RobotRecovery, AFullOutputBinHoldsTheBurnedDiscsAndIsTriedAtGrowingIntervals) {
  addJob(4);
  useFakeClock();
  reserve();
  burnDisc('E');
  answer("E:", "unload", "Error", "Output full");
  EXPECT_TRUE(robot->bOutputFull);
  EXPECT_TRUE(ports.userLogHas("The output bin of Robot One is full"));
  EXPECT_EQ(engine->writer('E' - 'A').state(), kWriterUnloadWaits);
  EXPECT_EQ(job()->rec.nDoneDiscs, 1);
  burnDisc('F');
  answer("F:", "unload", "Error", "Output full");
  EXPECT_EQ(job()->rec.status(), JobStatus::Processing);
  EXPECT_EQ(job()->rec.nDoneDiscs, 2);
  const auto unloadSent = [&](std::size_t from) {
    return sent("unload E:", from) || sent("unload F:", from);
  };
  const auto full = [&] {
    for (const char* drive : {"E:", "F:"})
      if (engine->writer(drive[0] - 'A').state() == kWriterUnloadSent)
        answer(drive, "unload", "Error", "Output full");
  };
  EXPECT_EQ(triesOver(110, unloadSent, full), (std::vector<int>{10, 30, 70, 110}));
  EXPECT_EQ(loads(), 2);
  EXPECT_EQ(userLines("Unloading disc from"), 2) << "every try was logged";
  EXPECT_EQ(userLines("is full"), 1);
  // Emptied: the next try goes out, the other disc follows, the job goes on.
  now += 40s;
  engine->tmrRetryRobotsTimer();
  answer("E:", "unload", "OK");
  EXPECT_FALSE(robot->bOutputFull);
  EXPECT_TRUE(ports.userLogHas("has room again"));
  answer("F:", "unload", "OK");
  EXPECT_EQ(job()->rec.nDoneDiscs, 2);
  EXPECT_EQ(loads(), 4);
}

// A restart while finished copies travel to the output bin: the copy whose
// unload was not answered (named by the unload journal) goes to the output
// bin with its job's count brought up to it; the disc beside it, loaded
// after the answered unload, is no copy: it is checked like a new disc (a
// recorded one is rejected).
TEST_F(RobotRecovery, ARestartUnloadsOnlyTheCopiesTheUnloadJournalNames) {
  addJob(5);
  reserve();
  burnDisc('E');
  burnDisc('F');
  ASSERT_EQ(stateFileDone(), 2);
  answer("E:", "unload", "OK");
  // The program ends before F's unload is answered and before its count
  // reached the state file; a new disc was already loaded into E.
  job()->rec.nDoneDiscs = 1;
  queues.saveJobState(*job());
  job()->rec.setStatus(JobStatus::Waiting);
  restart();
  ports.started.clear();
  ports.discIn['E' - 'A'] = true;
  ports.discIn['F' - 'A'] = true;
  reserve();
  EXPECT_TRUE(sent("unload F:"));
  ASSERT_TRUE(settle([&] { return ports.count(Tool::Testrel) == 1; }));
  engine->TestrelNotify(rec("Testrel", "E:", "VELMORA SIM-DVDRW", "DVD-R", "Complete\n4489.00 MB"));
  EXPECT_TRUE(sent("reject E:"));
  EXPECT_EQ(job()->rec.nDoneDiscs, 2);
  EXPECT_EQ(stateFileDone(), 2);
  answer("F:", "unload", "OK");
  EXPECT_EQ(job()->rec.nDoneDiscs, 2) << "the copy was counted twice";
  // What the journal names now are the next discs loaded, no copies.
  for (const auto& entry : UnloadJournal::read(QueueFolder::forRobot(kRobot)))
    EXPECT_EQ(entry.mark, UnloadEntry::kLoaded) << entry.drive;
}

// A burn result the run left beside a job when it ended between a burn's end
// and the result's removal speaks only for the disc that burn made: that disc
// leaves, and the next disc loaded into the writer is no copy of it. A later
// restart checks that next disc instead of counting it, blank, as a copy.
TEST_F(RobotRecovery, ABurnResultOfADiscThatLeftIsNoResultOfTheNextDiscLoaded) {
  addJob(5);
  reserve();
  burnDisc('E');
  const auto resultFile = suite::burnResultFile(job()->rec.szJobFile, "E:");
  ASSERT_TRUE(suite::writeBurnResult(
      resultFile, {static_cast<long>(::getpid()), "Trimbor", "Burning", "OK", ""}));
  const std::size_t beforeUnload = ports.robotCommands().size();
  answer("E:", "unload", "OK");
  ASSERT_TRUE(sent("load E:", beforeUnload));
  EXPECT_FALSE(std::filesystem::exists(resultFile));
  // The program ends before that load is answered; the disc lands in E:.
  job()->rec.setStatus(JobStatus::Waiting);
  restart();
  ports.started.clear();
  ports.discIn['E' - 'A'] = true;
  const std::size_t beforeRestart = ports.robotCommands().size();
  reserve();
  EXPECT_FALSE(sent("unload E:", beforeRestart)) << "a blank disc was taken for a copy";
  ASSERT_TRUE(settle([&] { return ports.count(Tool::Testrel) == 1; }));
  EXPECT_EQ(job()->rec.nDoneDiscs, 1);
}

// A burn that ended while the queue manager was not running: the result its
// burner kept beside the job makes a good disc a copy (counted once,
// unloaded); a failed burn, or one whose burner died, leaves by the reject
// place; a burner still at work is watched to its end.
TEST_F(RobotRecovery, ABurnThatEndedWhileTheQueueManagerWasGoneIsSettledByItsResult) {
  // A process id that no process has any more.
  std::atomic<bool> ended{false};
  const auto gone = plat::startProgramWatched("/usr/bin/true", {}, plat::Show::Hidden,
                                              [&](int) { ended = true; });
  ASSERT_TRUE(testenv::waitFor([&] { return ended.load(); }, std::chrono::seconds(20)));
  struct Case {
    const char* name;
    std::string result;
    long pid;
    const char* command;  // the first command for E:, empty for none
    int done;
  };
  const Case cases[] = {
      {"finished", "OK", static_cast<long>(gone.pid), "unload E:", 1},
      {"failed", "Error", static_cast<long>(gone.pid), "reject E:", 0},
      {"died mid-burn", "Start", static_cast<long>(gone.pid), "reject E:", 0},
      {"still burning", "Start", static_cast<long>(::getpid()), "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Job* j = addJob(3, "Burn Data", "DVD", c.name);
    const auto resultFile = suite::burnResultFile(j->rec.szJobFile, "E:");
    ASSERT_FALSE(resultFile.empty());
    ASSERT_TRUE(suite::writeBurnResult(resultFile, {c.pid, "Trimbor", "Burning", c.result, ""}));
    ports.discIn['E' - 'A'] = true;
    reserve();
    const auto commands = ports.robotCommands();
    const bool commandForE =
        std::find_if(commands.begin(), commands.end(), [](const std::string& command) {
          return command.find("E:") != std::string::npos;
        }) != commands.end();
    if (*c.command) {
      EXPECT_TRUE(sent(c.command));
      EXPECT_FALSE(sent("load E:")) << "a disc was loaded onto the earlier run's";
    } else {
      EXPECT_FALSE(commandForE);
      EXPECT_EQ(engine->writer('E' - 'A').state(), kWriterWorking);
      engine->HandleBurnerReply(rec("Trimbor", "E:", "Burning", "OK", ""));
      EXPECT_TRUE(sent("unload E:"));
    }
    EXPECT_EQ(job()->rec.nDoneDiscs, c.done + (*c.command ? 0 : 1));
    EXPECT_EQ(sent("load F:"), true);
    EXPECT_FALSE(std::filesystem::exists(resultFile));
    startAfresh();
  }
}

// A disc an earlier run loaded into a writer and never burned: the disc
// check decides. Blank, for a job that still needs copies, it is burned as
// the job's next copy; a recorded disc, or one whose job is gone, leaves by
// the reject place as before and is no failure of any job.
TEST_F(RobotRecovery, ABlankDiscAnEarlierRunLoadedIsBurnedAsTheNextCopy) {
  struct Case {
    const char* name;
    const char* check;  // the disc check's answer; empty when no check is due
    bool burned;
  };
  const Case cases[] = {
      {"blank", "Blank\n4489.00 MB", true},
      {"recorded", "Complete\n4489.00 MB", false},
      {"job gone", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    addJob(2, "Burn Data", "DVD", c.name);
    reserve();
    answer("E:", "load", "OK", " ");
    // The program ends before the disc in E: was checked.
    if (!*c.check) {
      queues.removeJob(*job());
      addJob(2, "Burn Data", "DVD", "Other");
    }
    job()->rec.setStatus(JobStatus::Waiting);
    restart();
    ports.started.clear();
    ports.discIn['E' - 'A'] = true;
    reserve();
    EXPECT_FALSE(sent("load E:")) << "a disc was loaded onto the earlier run's";
    if (*c.check) {
      EXPECT_FALSE(sent("reject E:"));
      ASSERT_TRUE(settle([&] { return ports.count(Tool::Testrel) == 1; }));
      engine->TestrelNotify(rec("Testrel", "E:", "VELMORA SIM-DVDRW", "DVD-R", c.check));
    }
    if (c.burned) {
      ASSERT_TRUE(settle([&] { return ports.count(Tool::Trimbel) == 1; }));
      EXPECT_EQ(ports.started.back().value("--target"), "E:");
      engine->HandleBurnerReply(rec("Trimbor", "E:", "Burning", "OK", "100"));
      EXPECT_TRUE(sent("unload E:"));
      EXPECT_EQ(job()->rec.nDoneDiscs, 1);
    } else {
      ASSERT_TRUE(settle([&] { return sent("reject E:"); }));
      EXPECT_EQ(ports.count(Tool::Trimbel), 0);
      answer("E:", "reject", "OK");
      EXPECT_EQ(job()->failuresInRow, 0);
      EXPECT_TRUE(sent("load E:")) << "the writer takes the job's next disc";
    }
    EXPECT_EQ(robot->nDiscsInRobot, c.burned ? 1 : 0);
    startAfresh();
  }
}

}  // namespace

// An unload answered "No disc" is settled by asking the drive, never
// guessed: a disc still there is unloaded again and stays counted; a first
// unload whose disc is gone lost the copy, which is made again; an unload
// sent again after its answer was lost found its disc delivered; a drive
// that cannot tell holds the job.
TEST_F(RobotRecovery, AnUnloadAnsweredNoDiscIsSettledByAskingTheDrive) {
  struct Case {
    const char* name;
    std::optional<bool> discInDrive;
    bool resent;
    std::vector<std::string> next;  // the robot commands the answer sends
    int done;
    JobStatus status;
  };
  const Case cases[] = {
      {"still in the drive", true, false, {"unload E:"}, 1, JobStatus::Processing},
      {"gone, never unloaded", false, false, {"load E:"}, 0, JobStatus::Processing},
      {"gone after a lost answer", false, true, {"load E:"}, 1, JobStatus::Processing},
      {"the drive cannot tell", std::nullopt, false, {}, 1, JobStatus::Pending},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    addJob(3, "Burn Data", "DVD", c.name);
    reserve();
    burnDisc('E');
    ASSERT_EQ(stateFileDone(), 1);
    if (c.resent) {  // the robots manager ended; the disc seemed still there
      ports.discIn['E' - 'A'] = true;
      loseRobotsManager();
      ports.managerRuns = true;
      engine->tmrRetryRobotsTimer();
      const std::size_t before = ports.robotCommands().size();
      answer(kRobot, "Reserve", "OK");
      ASSERT_TRUE(sent("unload E:", before));
      if (engine->writer('F' - 'A').state() == kWriterLoadSent) answer("F:", "load", "OK", " ");
    }
    ports.discIn['E' - 'A'] = c.discInDrive;
    const std::size_t before = ports.robotCommands().size();
    answer("E:", "unload", "Error", "No disc");
    // The drive is asked off the main thread.
    settle([&] {
      return ports.robotCommands().size() == before + c.next.size() &&
             job()->rec.status() == c.status;
    });
    const auto commands = ports.robotCommands();
    EXPECT_EQ(std::vector<std::string>(commands.begin() + std::ptrdiff_t(before), commands.end()),
              c.next);
    EXPECT_EQ(job()->rec.nDoneDiscs, c.done);
    EXPECT_EQ(stateFileDone(), c.done);
    EXPECT_EQ(job()->rec.status(), c.status);
    startAfresh();
  }
  // A robot that keeps finding no disc the drive holds: the job is held.
  addJob(3);
  reserve();
  burnDisc('E');
  ports.discIn['E' - 'A'] = true;
  for (int i = 0; i < 3; ++i) {
    const std::size_t before = ports.robotCommands().size();
    answer("E:", "unload", "Error", "No disc");
    settle([&] {
      return ports.robotCommands().size() > before || job()->rec.status() == JobStatus::Pending;
    });
  }
  EXPECT_EQ(job()->rec.status(), JobStatus::Pending);
  EXPECT_EQ(job()->rec.nDoneDiscs, 1);
}

// A Reserve lost with the robots manager, one that runs and never answers
// or one that ended: the robots manager's lost state is told once, the
// robot is asked again after 10, 20 and 40 seconds, and its answer ends the
// waiting (told once) and the job runs.
TEST_F(RobotRecovery, AReservationWithoutAnswerIsAskedAgainAtGrowingIntervalsAndToldOnce) {
  struct Case {
    const char* name;
    bool managerRuns;
    const char* told;
  };
  for (const Case& c : {Case{"silent", true, "No answer from the robots manager"},
                        Case{"ended", false, "The robots manager has ended"}}) {
    SCOPED_TRACE(c.name);
    addJob(1);
    useFakeClock();
    ports.managerRuns = c.managerRuns;
    engine->jobQueued(*job());
    ASSERT_TRUE(sent("Reserve " + kRobot));
    const auto reserveSent = [&](std::size_t from) { return sent("Reserve " + kRobot, from); };
    EXPECT_EQ(triesOver(80, reserveSent, [] {}), (std::vector<int>{12, 32, 72}));
    EXPECT_EQ(userLines(c.told), 1);
    EXPECT_EQ(userLines("Reserving autoloader"), 1) << "every try was logged";
    EXPECT_EQ(job()->rec.status(), JobStatus::Waiting);
    ports.managerRuns = true;
    answer(kRobot, "Reserve", "OK");
    EXPECT_EQ(userLines("The robots manager answers again"), 1);
    EXPECT_EQ(job()->rec.status(), JobStatus::Processing);
    EXPECT_EQ(loads(), 1);
    startAfresh();
    ports.user.clear();
  }
}

// A job held by failed robot commands goes on by itself, at growing
// intervals; held a fourth time in a row it waits for "Process".
TEST_F(RobotRecovery, AJobHeldByFailedRobotCommandsGoesOnByItselfThreeTimes) {
  addJob(2);
  useFakeClock();
  reserve();
  const auto failLoads = [&] {
    answer("E:", "load", "Error", "Unknown");
    answer("F:", "load", "Error", "Unknown");
    answer(kRobot, "Release", "OK");
    EXPECT_EQ(job()->rec.status(), JobStatus::Pending);
  };
  // Whether the held job goes on within `seconds`, the retry timer ticking
  // each second.
  const auto goesOn = [&](int seconds) {
    for (int second = 0; second < seconds; ++second) {
      now += 1s;
      engine->tmrRetryRobotsTimer();
      if (job()->rec.status() != JobStatus::Pending) return true;
    }
    return false;
  };
  failLoads();
  for (int resume = 1; resume <= 3; ++resume) {
    SCOPED_TRACE(resume);
    ASSERT_TRUE(goesOn(60));
    EXPECT_TRUE(ports.userLogHas("goes on after its robot command failed"));
    answer(kRobot, "Reserve", "OK");
    ASSERT_EQ(job()->rec.status(), JobStatus::Processing);
    failLoads();
  }
  EXPECT_FALSE(goesOn(300));
  EXPECT_TRUE(ports.userLogHas("waits for Process"));
}

// A job queued behind one that ran out of discs does not take the robot
// back and forth: the robot stays released until "Continue".
TEST_F(RobotRecovery, AJobBehindAnOutOfDiscsJobLeavesTheRobotReleasedUntilContinue) {
  Job* empty = addJob(1, "Burn Data", "DVD", "Out of discs");
  robot->szStyle = "Writer only";
  writers['F' - 'A'] = {};
  reserve();
  answer("E:", "load", "Error", "No disc");
  ASSERT_EQ(empty->rec.status(), JobStatus::OutOfDiscs);
  ASSERT_EQ(ports.robotCommands().back(), "Release " + kRobot);
  Job* behind = addJob(1, "Burn Data", "DVD", "Behind");
  engine->jobQueued(*behind);
  answer(kRobot, "Release", "OK");
  for (int tick = 0; tick < 5; ++tick) engine->tmrRetryRobotsTimer();
  EXPECT_EQ(ports.robotCommands().back(), "Release " + kRobot);
  EXPECT_EQ(behind->rec.status(), JobStatus::Waiting);
  ASSERT_TRUE(engine->ContinueJob(*empty));
  EXPECT_EQ(ports.robotCommands().back(), "Reserve " + kRobot);
}
