// The queue manager among peers that misbehave and under the system's
// requests to end, with every program running: a program that handed in a
// job and then stopped reading its mailbox (stopped, hung) holds up no job;
// SIGTERM closes the queue manager as its "Exit" does, mid-job, and the job
// goes on at its next start.
#include "suite/suite_folders.h"
#include "tests/e2e/queue/queue_fixture.h"

using namespace queuee2e;

// The program that hands the job in names itself with "--CALLER" and then
// stops (SIGSTOP): every record the queue manager relays or writes to it
// waits for the send time-out (5 s). The job of two copies still finishes
// while that listener is stopped, within the time a job is given, and the
// stopped listener is dropped once its third send in a row has failed.
TEST_F(QueueRoad, AStoppedListenerHoldsUpNoJob) {
  addDiscs(4);
  startHarnel();
  startKestrin();
  const std::string caption = "StoppedListener:";
  testenv::RunningProgram listener(testenv::program("velmora-mbox"), {"listen", caption});
  ASSERT_TRUE(listener.started()) << listener.error();
  ASSERT_TRUE(testenv::waitFor([&] { return plat::mailbox::exists(caption, 1s); }, 30s));
  ASSERT_TRUE(listener.pause());

  const auto w = testenv::run(testenv::program("queue-job-writer"),
                              {"2", source_.string(), "Road Job", "", "DVD"}, 30s);
  ASSERT_EQ(w.exitCode, 0) << w.err;
  const std::string job = w.out.substr(0, w.out.find('\n'));
  const auto h =
      testenv::run(testenv::program("Kestrin"), {"--CALLER", caption, "--SOURCE", job}, 30s);
  ASSERT_EQ(h.exitCode, 0) << h.err;

  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("Road Job"); }));
  EXPECT_FALSE(listener.exitCode()) << "the listener is still there, stopped";
  expectGoodCopies(2);
  // Three sends in a row have failed by their time-out: it is dropped, once.
  const std::string dropped = "Listener [" + caption + "] dropped";
  EXPECT_TRUE(testenv::waitFor(
      [&] { return occurrences(dayLog("ZRQueneManager.log"), dropped) > 0; }, 60s));
  EXPECT_EQ(occurrences(dayLog("ZRQueneManager.log"), dropped), 1u);
  listener.resume();
}

// SIGTERM while a job runs: the queue manager ends by itself with status 0,
// says why in its user log and its day log, writes "Application stopped.",
// leaves no temporary file behind, and at its next start the job ends with
// exactly its copies.
TEST_F(QueueRoad, SigtermClosesTheQueueManagerAsExitDoesAndTheJobGoesOn) {
  addDiscs(8);
  startHarnel();
  startKestrin();
  const fs::path job = submit(4);
  ASSERT_TRUE(waitWhileClearingRejects([&] {
    const auto r = stateOf("Road Job");
    return r && r->nDoneDiscs >= 1;
  }));
  EXPECT_EQ(kestrin_.stop(), 0);  // SIGTERM
  const std::string log = dayLog("ZRQueneManager.log");
  EXPECT_NE(log.find("Stop requested by SIGTERM"), std::string::npos) << log;
  EXPECT_NE(log.find("Application stopped."), std::string::npos) << log;
  const auto userLog =
      plat::readFile(suite::suiteFolders().log / plat::format("%02d", plat::localNow().tm_mday) /
                     "QueueUserLog.log");
  ASSERT_TRUE(userLog);
  EXPECT_NE(userLog->find("asked to end (SIGTERM)"), std::string::npos) << *userLog;
  // None of the queue manager's own: a burner that goes on may be writing
  // its result file at this very moment.
  for (const auto& entry : fs::directory_iterator(job.parent_path())) {
    if (entry.path().filename().string().find(".result.") != std::string::npos) continue;
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }

  startKestrin();
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("Road Job"); }));
  EXPECT_EQ(stateOf("Road Job")->nDoneDiscs, 4);
  expectGoodCopies(4);
}
