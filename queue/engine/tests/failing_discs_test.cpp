// Discs that fail, against fake peers: a job whose discs always fail stops
// after three and costs no fourth, a writer that keeps failing is left out
// while the other finishes the job, and a worker tool that ends without its
// final record costs only its disc. A failed disc is never counted as a
// copy, whatever an unload or a tray report asks for it.
#include "queue/engine/tests/engine_fixture.h"

using namespace kestrin;
using namespace enginetest;

namespace {

class FailingDiscs : public EngineTest {
 protected:
  // The disc in `letter` is loaded, seen and checked with `discType`.
  void checkDisc(char letter, const std::string& discType) {
    const std::string drive = std::string(1, letter) + ":";
    answer(drive, "load", "OK", " ");
    engine->OnDiscReady(letter, true);
    const int testrels = ports.count(Tool::Testrel);
    ASSERT_TRUE(settle([&] { return ports.count(Tool::Testrel) > testrels; }));
    engine->TestrelNotify(rec("Testrel", drive, "", discType, "Blank\n4489.00 MB"));
  }
  int rejects() const {
    int n = 0;
    for (const auto& c : ports.robotCommands()) n += c.rfind("reject ", 0) == 0;
    return n;
  }
};

TEST_F(FailingDiscs, AJobWhoseDiscsAlwaysFailCostsThreeDiscsAndTheNextJobRuns) {
  addJob(40, "Burn Data", "CD", "Always fails");  // CD job, DVD-R discs in the bin
  const std::uint64_t failing = serial;
  addJob(1, "Burn Data", "DVD", "Next");
  const std::uint64_t next = serial;
  serial = failing;
  reserve();
  for (char letter : {'E', 'F', 'E'}) {
    checkDisc(letter, "DVD-R");
    EXPECT_EQ(ports.robotCommands().back(), std::string("reject ") + letter + ":");
    answer(std::string(1, letter) + ":", "reject", "OK");
  }
  EXPECT_EQ(rejects(), 3);
  EXPECT_TRUE(ports.userLogHas("3 failed discs in a row"));
  ASSERT_FALSE(queues.history()->JobList.empty());
  EXPECT_EQ(queues.history()->JobList.front()->rec.szJobTitle, std::string("Always fails"));
  EXPECT_EQ(queues.history()->JobList.front()->rec.status(), JobStatus::Aborted);
  // Three loads for the failing job, then the next job's one.
  EXPECT_EQ(loads(), 4);
  EXPECT_EQ(queues.findJobBySerial(next)->rec.status(), JobStatus::Processing);
}

TEST_F(FailingDiscs, AWriterThatKeepsFailingIsLeftOutAndTheOtherFinishesTheJob) {
  addJob(3);
  reserve();
  // F's disc is under its check while E's discs are never reported.
  answer("F:", "load", "OK", " ");
  engine->OnDiscReady('F', true);
  ASSERT_TRUE(settle([&] { return ports.count(Tool::Testrel) == 1; }));
  const auto silentE = [&] {
    answer("E:", "load", "OK", " ");
    for (int i = 0; i < 6; ++i) engine->tmrDiscReadyTimeoutTimer();
    ASSERT_EQ(ports.robotCommands().back(), "reject E:");
    answer("E:", "reject", "OK");
  };
  silentE();
  silentE();
  // Two failures in a row with F's disc under way: no further disc yet.
  EXPECT_EQ(loads(), 3);
  engine->TestrelNotify(rec("Testrel", "F:", "", "DVD-R", "Blank\n4489.00 MB"));
  ASSERT_TRUE(settle([&] { return ports.count(Tool::Trimbel) == 1; }));
  engine->HandleBurnerReply(rec("Trimbor", "F:", "Burning", "OK", "100"));
  answer("F:", "unload", "OK");  // a good disc: E may try again
  silentE();
  EXPECT_TRUE(ports.userLogHas("Writer E: is left out of job Job"));
  burnDisc('F');
  answer("F:", "unload", "OK");
  burnDisc('F');
  answer("F:", "unload", "OK");
  ASSERT_EQ(queues.history()->JobList.size(), 1u);
  EXPECT_EQ(queues.history()->JobList.front()->rec.status(), JobStatus::Finished);
  EXPECT_EQ(queues.history()->JobList.front()->rec.nDoneDiscs, 3);
  int loadsOfE = 0;
  for (const auto& c : ports.robotCommands()) loadsOfE += c == "load E:";
  EXPECT_EQ(loadsOfE, 3);
}

// A burner killed mid-burn: the disc is rejected at once and the job goes
// on with its next disc; a tool that ends after its final record changes
// nothing.
TEST_F(FailingDiscs, AWorkerToolThatDiesCostsItsDiscAndTheJobGoesOn) {
  addJob(2);
  robot->szStyle = "Writer only";
  writers['F' - 'A'] = {};
  reserve();
  checkDisc('E', "DVD-R");
  ports.endLastWorker();  // Testrel answered, then ended: nothing more
  ASSERT_TRUE(settle([&] { return ports.count(Tool::Trimbel) == 1; }));
  engine->HandleBurnerReply(rec("Trimbor", "E:", "Burning", "Start"));
  ports.endLastWorker();  // killed before its final record
  ASSERT_TRUE(settle([&] { return ports.robotCommands().back() == "reject E:"; }));
  EXPECT_TRUE(ports.userLogHas("Trimbel on E: ended without a result"));
  EXPECT_EQ(job()->rec.status(), JobStatus::Processing);
  answer("E:", "reject", "OK");
  EXPECT_EQ(ports.robotCommands().back(), "load E:");
  burnDisc('E');
  answer("E:", "unload", "OK");
  burnDisc('E');
  answer("E:", "unload", "OK");
  ASSERT_EQ(queues.history()->JobList.size(), 1u);
  EXPECT_EQ(queues.history()->JobList.front()->rec.nDoneDiscs, 2);
}

// A burner's end seen before its final record came through the mailbox
// (a slow machine): the record, acknowledged to the burner before it ended,
// is handled first, and the burned disc is a copy, not a reject.
TEST_F(FailingDiscs, AToolsEndSeenBeforeItsFinalRecordCostsNoDisc) {
  addJob(1);
  robot->szStyle = "Writer only";
  writers['F' - 'A'] = {};
  reserve();
  checkDisc('E', "DVD-R");
  ASSERT_TRUE(settle([&] { return ports.count(Tool::Trimbel) == 1; }));
  engine->HandleBurnerReply(rec("Trimbor", "E:", "Burning", "Start"));
  ports.onTakeDelivered = [&] {
    engine->post({plat::COPYDATA_NOTIFY, rec("Trimbor", "E:", "Burning", "OK", "100"), {}});
    ports.onTakeDelivered = nullptr;
  };
  ports.endLastWorker();
  ASSERT_TRUE(settleIdle());
  EXPECT_FALSE(ports.userLogHas("ended without a result"));
  EXPECT_EQ(ports.robotCommands().back(), "unload E:");
  EXPECT_EQ(job()->rec.nDoneDiscs, 1);
}

// The watchdog that gives up on a silent tool stops it.
TEST_F(FailingDiscs, AToolTheWatchdogGivesUpOnIsStopped) {
  addJob(1);
  reserve();
  checkDisc('E', "DVD-R");
  ASSERT_TRUE(settle([&] { return ports.count(Tool::Trimbel) == 1; }));
  for (int i = 0; i < 8; ++i) engine->tmrSystemTimeoutCheckTimer();
  EXPECT_EQ(ports.stopped, std::vector<int>{static_cast<int>(ports.workerEnds.size())});
  EXPECT_EQ(ports.robotCommands().back(), "reject E:");
}

// A tool's own fault (its burning library did not start) or the job's (a
// source the burner cannot read) is no disc's: the job ends at the first
// disc, which leaves unburned, with the reason; a disc's fault still counts
// toward the three.
TEST_F(FailingDiscs, AToolsOwnFaultEndsTheJobAtTheFirstDiscWithItsReason) {
  struct Case {
    const char* name;
    const char* sender;  // the record that fails: Testrel's, or the burner's
    std::string info;
    const char* why;  // nothing: the disc's fault, the job goes on
  };
  const Case cases[] = {
      {"library, disc check", "Testrel", "System\nThe burning library did not start",
       "the disc-information tool failed: the burning library did not start"},
      {"library, burner", "Trimbor", "System\nThe burning library did not start",
       "Trimbor failed: the burning library did not start"},
      {"source, burner", "Trimbor", "Source\n/data/gone.txt",
       "Trimbor failed: its source cannot be read: /data/gone.txt"},
      {"the disc's, burner", "Trimbor", "Disc", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    addJob(5, "Burn Data", "DVD", c.name);
    reserve();
    answer("E:", "load", "OK", " ");
    engine->OnDiscReady('E', true);
    ASSERT_TRUE(settle([&] { return ports.count(Tool::Testrel) == 1; }));
    if (std::string(c.sender) == "Testrel") {
      engine->TestrelNotify(rec("Testrel", "E:", "", "Error", c.info));
    } else {
      engine->TestrelNotify(rec("Testrel", "E:", "", "DVD-R", "Blank\n4489.00 MB"));
      ASSERT_TRUE(settle([&] { return ports.count(Tool::Trimbel) == 1; }));
      engine->HandleBurnerReply(rec("Trimbor", "E:", "Burning", "Start"));
      engine->HandleBurnerReply(rec("Trimbor", "E:", "Burning", "Error", c.info));
    }
    EXPECT_EQ(ports.robotCommands().back(), "reject E:");
    answer("E:", "reject", "OK");
    answer("F:", "load", "OK", " ");
    engine->OnDiscReady('F', true);
    ASSERT_TRUE(settleIdle());
    EXPECT_EQ(rejects(), c.why ? 2 : 1) << "F's disc leaves unburned once the job has ended";
    if (c.why) {
      answer("F:", "reject", "OK");
      EXPECT_TRUE(ports.userLogHas(c.why));
      EXPECT_FALSE(ports.userLogHas("failed discs in a row"));
      ASSERT_FALSE(queues.history()->JobList.empty());
      EXPECT_EQ(queues.history()->JobList.front()->rec.status(), JobStatus::Aborted);
    } else {
      EXPECT_EQ(job()->rec.status(), JobStatus::Processing);
      EXPECT_EQ(job()->failuresInRow, 1);
    }
    if (Job* left = job()) queues.removeJob(*left);
    ports.started.clear();
    ports.user.clear();
    robot->bRobotReserved = false;
    robot->bJobProcessing = false;
    renewEngine();
  }
}

}  // namespace

// A tray report meant for an earlier command of the drive (an unload) while
// the failed disc waits for its reject, and an unload asked for a disc that
// no burn finished: each disc goes to the reject place, uncounted.
TEST_F(FailingDiscs, AFailedDiscIsRejectedWhateverAnUnloadOrATrayReportAsks) {
  addJob(2);
  reserve();
  ports.rejectWaitsForTray = true;
  checkDisc('E', "DVD-R");
  ASSERT_TRUE(settle([&] { return ports.count(Tool::Trimbel) == 1; }));
  engine->HandleBurnerReply(rec("Trimbor", "E:", "Burning", "Error", "Disc"));
  EXPECT_EQ(rejects(), 0);  // waits for its tray
  ports.rejectWaitsForTray = false;
  engine->openTrayReport(frame::kUnloadWriter, "E:");
  EXPECT_EQ(ports.robotCommands().back(), "reject E:");
  EXPECT_TRUE(
      ports.userLogHas("The tray of E: opened for command 4; its disc waits for command 5"));

  checkDisc('F', "DVD-R");  // checked, never burned
  engine->UnloadDisc("F:");
  EXPECT_EQ(ports.robotCommands().back(), "reject F:");
  EXPECT_TRUE(ports.userLogHas("The disc in F: has no good burn result"));
  for (const auto& c : ports.robotCommands()) EXPECT_EQ(c.rfind("unload ", 0), std::string::npos);
  EXPECT_EQ(job()->rec.nDoneDiscs, 0);
  EXPECT_EQ(stateFileDone(), 0);
}
