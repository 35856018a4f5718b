// The drive cycle without a window: loads filling the writers one after
// another, a disc's road from the input bin to the output bin, the empty
// input bin (end, ask, continue), counting, row reuse, the detection
// time-out, robot errors, the close after the current disc, lost answers,
// failed tools, trays, and the rules of the other programs.
#include "frontends/drivecycle/tests/fake_cycle.h"

using namespace cycletest;
using drivecycle::CycleAlarm;
using drivecycle::CycleRules;
namespace dc = drivecycle;

TEST_F(CycleTest, WritersFillOneAfterAnotherAndADiscTravelsToTheOutputBin) {
  make(CycleRules::discToImage(), {"E: A", "F: B", "G: C"});
  cycle->startRun();
  EXPECT_TRUE(ports.watchStarted);
  EXPECT_EQ(ports.commands, (std::vector<Command>{{"load", "E:"}}));
  reply("load", "E:");
  reply("load", "F:");
  EXPECT_EQ(ports.commands.back(), (Command{"load", "G:"}));
  EXPECT_EQ(ports.awaited, (std::set<char>{'E', 'F'}));
  EXPECT_EQ(state(0), dc::kDetecting);
  ASSERT_EQ(cycle->rows().size(), 3u);
  EXPECT_EQ(cycle->rows()[0].status, "Detecting");
  EXPECT_EQ(cycle->rows()[2].status, "Loading");

  cycle->OnDiscReady('E', true);
  EXPECT_EQ(state(0), dc::kDetected);
  EXPECT_EQ(program.detected, std::vector<int>{0});
  cycle->UnloadDisc("E:");
  EXPECT_EQ(ports.commands.back(), (Command{"unload", "E:"}));
  EXPECT_EQ(state(0), dc::kUnloading);
  EXPECT_EQ(cycle->movesInFlight(), 1);
  reply("unload", "E:");
  EXPECT_EQ(cycle->movesInFlight(), 0);
  // The next disc goes into the writer just freed, in a new row.
  EXPECT_EQ(ports.commands.back(), (Command{"load", "E:"}));
  EXPECT_EQ(state(0), dc::kLoading);
  EXPECT_EQ(cycle->writers()[0].reportRow, 3);
  EXPECT_EQ(cycle->discsInProgress(), 3);
}

TEST_F(CycleTest, AnAnswerForNoWriterOrNotWaitedForChangesNothing) {
  make(CycleRules::discToImage());
  cycle->startRun();
  reply("load", "X:");
  reply("unload", "E:");
  EXPECT_EQ(state(0), dc::kLoading);
  reply("load", "E:");
  reply("load", "E:");  // the same answer twice counts once
  EXPECT_EQ(ports.commands, (std::vector<Command>{{"load", "E:"}, {"load", "F:"}}));
  EXPECT_EQ(cycle->discsLoaded(), 2);
}

TEST_F(CycleTest, AnEmptyInputBinEndsARunOfAllDiscsWhileAWorkingWriterFinishes) {
  make(CycleRules::discToImage());
  cycle->startRun();
  bringDisc("E:");
  reply("load", "F:", "Error", "No disc");
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(questions, 0);
  EXPECT_EQ(cycle->rows().back().status, "Out of Discs");
  EXPECT_EQ(ports.memos.back(), "Input bin empty.");
  cycle->UnloadDisc("E:");
  reply("unload", "E:");
  // Finished, and no further disc after the end.
  EXPECT_EQ(state(0), dc::kIdle);
  EXPECT_EQ(cycle->discsInProgress(), 0);
  EXPECT_EQ(ports.commands.back(), (Command{"unload", "E:"}));
}

// Continue after the question: the writer that found the bin empty loads
// again; a writer that still works on its disc is left alone (loading it
// would reject the disc in it).
TEST_F(CycleTest, ContinueAfterAnEmptyBinLoadsAgainAndLeavesWorkingWritersAlone) {
  make(CycleRules::discToImage());
  cycle->setDiscLimit(5);
  cycle->startRun();
  bringDisc("E:");
  reply("load", "F:", "Error", "No disc");
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(ends, 0);
  ports.commands.clear();
  cycle->continueRun();
  EXPECT_EQ(state(0), dc::kDetected);
  EXPECT_EQ(ports.commands, (std::vector<Command>{{"load", "F:"}}));
  EXPECT_EQ(cycle->discsLoaded(), 2);  // E's disc and F's new load; the empty one is not counted
  EXPECT_EQ(cycle->rows().back().status, "Loading");
}

// Both writers find the input bin empty before the user answers: the
// question is asked once.
TEST_F(CycleTest, AnEmptyBinFoundByTwoWritersAsksOnce) {
  make(CycleRules::discToImage());
  cycle->setDiscLimit(5);
  cycle->startRun();
  reply("load", "E:", "Error", "No disc");
  reply("load", "F:", "Error", "No disc");
  EXPECT_EQ(questions, 1);
  cycle->continueRun();
  EXPECT_EQ(ports.commands.back(), (Command{"load", "E:"}));
  reply("load", "E:", "Error", "No disc");
  EXPECT_EQ(questions, 2) << "asked again once the first answer came";
}

// Three failed discs in a row stop the run: no further disc is loaded, the
// disc still in the robot finishes; a good disc between failures, a disc
// not needed and a disc found in a writer break no row and make none.
TEST_F(CycleTest, ThreeFailedDiscsInARowStopTheRun) {
  make(CycleRules::discToImage());
  cycle->startRun();
  const auto fail = [&](const std::string& drive) {
    bringDisc(drive);
    cycle->RejectDisc(drive);
    reply("reject", drive);
  };
  fail("E:");
  fail("F:");
  bringDisc("E:");
  cycle->UnloadDisc("E:");  // a good disc: the row starts again
  reply("unload", "E:");
  fail("F:");
  bringDisc("E:");
  cycle->RejectDisc("E:", false);  // not needed: no failure
  reply("reject", "E:");
  fail("F:");
  EXPECT_EQ(ends, 0);
  EXPECT_FALSE(cycle->stoppedByFailures());
  bringDisc("E:");
  const std::size_t loads =
      std::count(ports.commands.begin(), ports.commands.end(), Command{"load", "E:"}) +
      std::count(ports.commands.begin(), ports.commands.end(), Command{"load", "F:"});
  fail("F:");  // the third in a row
  EXPECT_TRUE(cycle->stoppedByFailures());
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(program.stops, 1);
  EXPECT_NE(ports.memos.end(), std::find(ports.memos.begin(), ports.memos.end(),
                                         "Stopped after 3 failed discs in a row: no further "
                                         "disc is loaded"));
  // E's disc finishes; nothing more is loaded.
  cycle->UnloadDisc("E:");
  reply("unload", "E:");
  EXPECT_EQ(std::count(ports.commands.begin(), ports.commands.end(), Command{"load", "E:"}) +
                std::count(ports.commands.begin(), ports.commands.end(), Command{"load", "F:"}),
            static_cast<long>(loads));
}

TEST_F(CycleTest, ACountOfTwoOnOneWriterEndsAtTheSecondUnload) {
  make(CycleRules::discToImage(), {"E: A"});
  cycle->setDiscLimit(2);
  cycle->startRun();
  for (int disc = 0; disc < 2; ++disc) {
    bringDisc("E:");
    cycle->UnloadDisc("E:");
    reply("unload", "E:");
  }
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(std::count(ports.commands.begin(), ports.commands.end(), Command{"load", "E:"}), 2);
}

TEST_F(CycleTest, ARejectedDiscKeepsItsRowForTheNextDisc) {
  make(CycleRules::discToImage(), {"E: A"});
  cycle->startRun();
  bringDisc("E:");
  cycle->RejectDisc("E:");
  EXPECT_EQ(state(0), dc::kRejecting);
  reply("reject", "E:");
  EXPECT_EQ(ports.memos[ports.memos.size() - 2], "Disc in E: rejected.");
  // Not lowered: the row waits for the next disc, whose load is under way.
  EXPECT_EQ(cycle->discsInProgress(), 2);
  EXPECT_EQ(cycle->rows().size(), 1u);
  EXPECT_EQ(cycle->writers()[0].reportRow, 0);
  EXPECT_EQ(ports.commands.back(), (Command{"load", "E:"}));
}

TEST_F(CycleTest, ADiscLeftInTheWriterIsRejectedAndCountedOnce) {
  make(CycleRules::discToImage(), {"E: A"});
  cycle->startRun();
  reply("load", "E:", "Error", "Has disc\n");
  EXPECT_EQ(ports.memos.back(), "Rejecting disc from E:");
  EXPECT_EQ(ports.commands.back(), (Command{"reject", "E:"}));
  EXPECT_EQ(cycle->discsInProgress(), 0);
  reply("reject", "E:");
  EXPECT_EQ(cycle->discsInProgress(), 1);  // only the next load
}

// A program killed mid-run left a disc in a writer: the next run sends it to
// the reject place before its first load, says so, starts no tool on it and
// counts it nowhere; the writer is loaded once it is empty.
TEST_F(CycleTest, ADiscAnEarlierRunLeftGoesToTheRejectPlaceBeforeTheFirstLoad) {
  make(CycleRules::discToImage(), {"E: A", "F: B"});
  ports.discs['E'] = true;
  ports.discs['F'] = false;
  cycle->setDiscLimit(1);
  cycle->startRun();
  EXPECT_EQ(ports.commands, (std::vector<Command>{{"reject", "E:"}}));
  ASSERT_FALSE(ports.memos.empty());
  EXPECT_EQ(ports.memos.front(),
            "A disc was left in E: by an earlier run: it goes to the reject place");
  cycle->OnDiscReady('E', true);  // the drive watch sees it on its way out
  EXPECT_TRUE(program.detected.empty());
  ports.discs['E'] = false;
  reply("reject", "E:");
  EXPECT_EQ(ports.commands.back(), (Command{"load", "E:"}));
  EXPECT_EQ(cycle->discsLoaded(), 1);
  EXPECT_EQ(cycle->discsInProgress(), 1);
  EXPECT_TRUE(cycle->rows().size() == 1u && cycle->rows()[0].number == 1);
  bringDisc("E:");
  cycle->UnloadDisc("E:");
  reply("unload", "E:");
  EXPECT_EQ(ends, 1);  // the one disc asked for, the leftover not among them
  EXPECT_EQ(program.done, 1);
  EXPECT_TRUE(alarms.empty());
  EXPECT_EQ(ports.commands.size(), 3u);

  // Its reject waits for the tray first: no writer is loaded meanwhile.
  ports.commands.clear();
  ports.discs['E'] = true;
  ports.traysClosed.insert("E:");
  make(CycleRules::discToImage(), {"E: A", "F: B"});
  cycle->startRun();
  EXPECT_TRUE(ports.commands.empty());
  cycle->trayOpened(5, "E:");
  ASSERT_TRUE(
      testenv::pumpUntil([&] { return !ports.commands.empty(); }, std::chrono::seconds(30)));
  EXPECT_EQ(ports.commands, (std::vector<Command>{{"reject", "E:"}}));
  ports.discs['E'] = false;
  reply("reject", "E:");
  EXPECT_EQ(ports.commands.back(), (Command{"load", "E:"}));
}

TEST_F(CycleTest, ADiscNeverReportedIsRejectedAfterTheDetectionTicks) {
  make(CycleRules::discToImage(), {"E: A"});
  cycle->startRun();
  reply("load", "E:");
  for (int tick = 0; tick < 6; ++tick) cycle->tmrDetectingDiscTimer();
  EXPECT_EQ(state(0), dc::kDetecting);
  cycle->tmrDetectingDiscTimer();
  EXPECT_EQ(ports.memos[ports.memos.size() - 2], "Disc not detected in E:");
  EXPECT_EQ(ports.commands.back(), (Command{"reject", "E:"}));
  EXPECT_EQ(cycle->rows()[0].status, "Error");
  EXPECT_EQ(cycle->writers()[0].reportRow, -1);
}

TEST_F(CycleTest, RobotErrorsRaiseTheAlarmAndStopFurtherLoads) {
  make(CycleRules::discToImage());
  cycle->startRun();
  reply("load", "E:", "Error", "Tray Locked");
  EXPECT_EQ(alarms, std::vector<CycleAlarm>{CycleAlarm::LoadFailed});
  EXPECT_TRUE(cycle->fatal());
  EXPECT_EQ(state(0), dc::kLoading);
  EXPECT_TRUE(cycle->mayClose());

  make(CycleRules::discToImage());
  cycle->startRun();
  bringDisc("E:");
  cycle->UnloadDisc("E:");
  ports.commands.clear();
  reply("unload", "E:", "Error", "Error code = 5");
  EXPECT_EQ(alarms.back(), CycleAlarm::UnloadFailed);
  reply("load", "F:");
  EXPECT_TRUE(ports.commands.empty());  // the disc in E: has not left: no further load
}

TEST_F(CycleTest, ARobotsManagerThatCannotStartRaisesTheAlarmAtOnce) {
  make(CycleRules::discToImage());
  ports.robotsManagerRuns = false;
  cycle->startRun();
  EXPECT_EQ(alarms, std::vector<CycleAlarm>{CycleAlarm::LoadFailed});
}

TEST_F(CycleTest, ClosingDuringADiscAsksOnceAndClosesAtTheNextLoad) {
  make(CycleRules::discToImage(), {"E: A"});
  int asked = 0;
  QObject::connect(cycle.get(), &dc::DriveCycle::closeQuestion, [&] { ++asked; });
  EXPECT_TRUE(cycle->mayClose());  // nothing on its way yet
  cycle->startRun();
  bringDisc("E:");
  EXPECT_FALSE(cycle->mayClose());
  EXPECT_FALSE(cycle->mayClose());
  EXPECT_EQ(asked, 1);
  cycle->closeConfirmed(true);
  EXPECT_FALSE(cycle->mayClose());
  EXPECT_EQ(asked, 1);
  cycle->UnloadDisc("E:");
  reply("unload", "E:");
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(std::count(ports.commands.begin(), ports.commands.end(), Command{"load", "E:"}), 1);
}

// The erase program counts a rejected disc in progress for ever (its row
// stays): what the writers hold decides whether a close waits, and a close
// confirmed after the run's end happens when the last disc has left.
TEST_F(CycleTest, AnEndedEraseRunClosesAtOnceOrWhenItsLastDiscHasLeft) {
  make(CycleRules::eraseDiscs(), {"E: A"});
  cycle->startRun();
  bringDisc("E:");
  cycle->RejectDisc("E:");  // the eraser failed
  reply("reject", "E:");
  reply("load", "E:", "Error", "No disc");
  ASSERT_EQ(ends, 1);
  EXPECT_GT(cycle->discsInProgress(), 0);
  EXPECT_TRUE(cycle->mayClose());  // nothing in the robot: Finish closes

  make(CycleRules::eraseDiscs());
  int asked = 0;
  QObject::connect(cycle.get(), &dc::DriveCycle::closeQuestion, [&] { ++asked; });
  cycle->startRun();
  bringDisc("E:");
  reply("load", "F:", "Error", "No disc");
  ASSERT_EQ(ends, 2);
  EXPECT_FALSE(cycle->mayClose());  // E: is erasing
  cycle->closeConfirmed(true);
  EXPECT_EQ(closes, 0);
  cycle->UnloadDisc("E:");
  reply("unload", "E:");
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(asked, 1);

  // The disc left while the question was open: OK closes at once.
  make(CycleRules::eraseDiscs(), {"E: A"});
  cycle->startRun();
  bringDisc("E:");
  EXPECT_FALSE(cycle->mayClose());
  cycle->UnloadDisc("E:");
  reply("unload", "E:");
  reply("load", "E:", "Error", "No disc");
  EXPECT_EQ(closes, 1);
  cycle->closeConfirmed(true);
  EXPECT_EQ(closes, 2);
}

// The system's request to end: no question, the current disc finished.
TEST_F(CycleTest, AStopRequestClosesAfterTheCurrentDiscWithoutAsking) {
  make(CycleRules::eraseDiscs(), {"E: A"});
  int asked = 0;
  QObject::connect(cycle.get(), &dc::DriveCycle::closeQuestion, [&] { ++asked; });
  cycle->startRun();
  bringDisc("E:");
  cycle->closeAfterCurrentDisc();
  EXPECT_FALSE(cycle->mayClose());
  EXPECT_EQ(closes, 0);
  cycle->RejectDisc("E:");
  reply("reject", "E:");
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(std::count(ports.commands.begin(), ports.commands.end(), Command{"load", "E:"}), 1);
}

// Finish shows at the run's end while a writer may still work: a close then
// asks as during the run, and closes at once only when no disc is left.
TEST_F(CycleTest, AfterTheEndAFinishWithADiscInAWriterAsksAndAnEmptyRobotClosesAtOnce) {
  for (const auto& rules : {CycleRules::discToImage(), CycleRules::discToHardDisk()}) {
    make(rules);
    int asked = 0;
    QObject::connect(cycle.get(), &dc::DriveCycle::closeQuestion, [&] { ++asked; });
    cycle->startRun();
    bringDisc("E:");
    reply("load", "F:", "Error", "No disc");
    ASSERT_TRUE(cycle->runEnded());
    EXPECT_FALSE(cycle->mayClose());  // a disc is still in E:
    EXPECT_EQ(asked, 1);
    cycle->UnloadDisc("E:");
    reply("unload", "E:");
    EXPECT_TRUE(cycle->mayClose());
  }
}

// Closed with a disc in work and another loaded meanwhile (the erase run
// that left an erased disc in F: and a blank in E:): the disc not yet worked
// goes to the reject place at once, uncounted and unworked; one whose load
// is answered after the close goes too; the window closes only once both
// writers are empty, whichever disc leaves first.
TEST_F(CycleTest, AConfirmedCloseWaitsForEveryWriterAndPutsAwayTheDiscsNotWorked) {
  for (const auto& rules : {CycleRules::discToImage(), CycleRules::interleaveCopy(),
                            CycleRules::discToHardDisk(), CycleRules::eraseDiscs()}) {
    ports = FakePorts();
    program.detected.clear();
    program.done = closes = 0;
    make(rules, {"E: A", "F: B", "G: C"});
    cycle->startRun();
    bringDisc("E:");
    cycle->LoadNextDisc();
    reply("load", "F:");  // F's disc is loaded, not reported yet
    cycle->LoadNextDisc();
    ASSERT_EQ(ports.commands.back(), (Command{"load", "G:"}));
    ASSERT_EQ(program.detected, std::vector<int>{0});
    EXPECT_FALSE(cycle->mayClose());
    cycle->closeConfirmed(true);
    EXPECT_EQ(closes, 0);
    ASSERT_TRUE(testenv::pumpUntil(
        [&] {
          return ports.commands.back() == Command{"reject", "F:"};
        },
        std::chrono::seconds(20)));
    reply("load", "G:");  // answered after the close: not looked for
    ASSERT_TRUE(testenv::pumpUntil(
        [&] {
          return ports.commands.back() == Command{"reject", "G:"};
        },
        std::chrono::seconds(20)));
    if (rules.rows != CycleRules::Rows::None) {
      EXPECT_EQ(cycle->rows()[1].status, "Skipped");
    }
    cycle->OnDiscReady('F', true);  // a late report starts nothing
    cycle->OnDiscReady('G', true);
    EXPECT_EQ(program.detected, std::vector<int>{0});
    reply("reject", "F:");
    cycle->UnloadDisc("E:");
    reply("unload", "E:");
    EXPECT_EQ(closes, 0);  // G: still holds its disc
    reply("reject", "G:");
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(cycle->failedInRow(), 0);
    EXPECT_EQ(std::count(ports.commands.begin(), ports.commands.end(), Command{"load", "E:"}), 1);
    EXPECT_EQ(program.done, 1);  // the program heard only of its own disc
  }
}

// A disc that waits for its tray keeps the window; a tray that never opens
// stops the robot's work with the box, and the window may close then.
TEST_F(CycleTest, ACloseWaitsForATrayAndATrayThatNeverOpensRaisesTheAlarm) {
  make(CycleRules::discToImage(), {"E: A"});
  cycle->startRun();
  bringDisc("E:");
  ports.traysClosed.insert("E:");
  cycle->UnloadDisc("E:");
  EXPECT_FALSE(cycle->mayClose());
  cycle->closeConfirmed(true);
  EXPECT_EQ(closes, 0);
  cycle->trayNotOpened('F');  // no writer's
  EXPECT_TRUE(alarms.empty());
  cycle->trayNotOpened('E');
  EXPECT_EQ(alarms, std::vector<CycleAlarm>{CycleAlarm::UnloadFailed});
  EXPECT_TRUE(cycle->mayClose());
}

// Lost answers are settled by what the drive holds, never guessed.
TEST_F(CycleTest, ALostAnswerIsSettledByAskingTheDrive) {
  make(CycleRules::discToImage(), {"E: A"});
  cycle->answerLimit = std::chrono::milliseconds(1000);
  cycle->startRun();
  const auto later = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  ports.discs['E'] = true;
  cycle->watchdogTick(later);
  EXPECT_EQ(state(0), dc::kDetecting);
  EXPECT_EQ(cycle->discsLoaded(), 1);
  reply("load", "E:");  // the late answer changes nothing
  EXPECT_EQ(cycle->discsLoaded(), 1);

  cycle->OnDiscReady('E', true);
  cycle->UnloadDisc("E:");
  cycle->watchdogTick(std::chrono::steady_clock::now() + std::chrono::seconds(2));
  EXPECT_EQ(alarms, std::vector<CycleAlarm>{CycleAlarm::UnloadFailed});  // still in the drive

  ports.discs.erase('E');  // the next run starts with an empty writer
  make(CycleRules::discToImage(), {"E: A"});
  cycle->answerLimit = std::chrono::milliseconds(1000);
  cycle->startRun();
  bringDisc("E:");
  cycle->UnloadDisc("E:");
  ports.discs['E'] = false;
  cycle->watchdogTick(std::chrono::steady_clock::now() + std::chrono::seconds(2));
  EXPECT_EQ(cycle->movesInFlight(), 0);
  EXPECT_EQ(ports.commands.back(), (Command{"load", "E:"}));

  make(CycleRules::discToImage(), {"E: A"});
  cycle->answerLimit = std::chrono::milliseconds(1000);
  cycle->startRun();
  cycle->watchdogTick(std::chrono::steady_clock::now() + std::chrono::seconds(2));
  EXPECT_EQ(alarms.back(), CycleAlarm::LoadFailed);  // the drive cannot say
}

TEST_F(CycleTest, AToolThatFailsEndsItsDiscByTheRejectPlaceAtOnce) {
  make(CycleRules::discToImage(), {"E: A"});
  cycle->startRun();
  bringDisc("E:");
  cycle->toolStarted(0);
  EXPECT_TRUE(cycle->writers()[0].toolBusy);
  cycle->toolFailed(0, "Testrel on E: ended without a result");
  EXPECT_FALSE(cycle->writers()[0].toolBusy);
  EXPECT_EQ(ports.memos[ports.memos.size() - 2], "Testrel on E: ended without a result");
  EXPECT_EQ(ports.commands.back(), (Command{"reject", "E:"}));
}

TEST_F(CycleTest, AnUnloadWaitsForItsTrayAndGoesWhenItOpens) {
  make(CycleRules::discToImage(), {"E: A"});
  cycle->startRun();
  bringDisc("E:");
  ports.traysClosed.insert("E:");
  cycle->UnloadDisc("E:");
  EXPECT_EQ(ports.postponed, (std::vector<Command>{{"unload", "E:"}}));
  EXPECT_EQ(cycle->movesInFlight(), 0);
  cycle->trayOpened(4, "E:");
  EXPECT_EQ(ports.commands.back(), (Command{"unload", "E:"}));
  EXPECT_EQ(cycle->movesInFlight(), 1);
}

// The tray's report is consumed by the command it opened for: a reject that
// waited for its tray goes after its pause, never waiting for the tray again.
TEST_F(CycleTest, ARejectThatWaitedForItsTrayGoesAfterItsPauseWithoutASecondWait) {
  make(CycleRules::discToImage(), {"E: A"});
  cycle->startRun();
  bringDisc("E:");
  ports.traysClosed.insert("E:");
  cycle->RejectDisc("E:");
  cycle->trayOpened(5, "E:");
  ports.traysClosed.insert("E:");  // the open mark went with the report
  ASSERT_TRUE(testenv::waitFor(
      [&] {
        testenv::pumpEvents();
        return ports.commands.back() == Command{"reject", "E:"};
      },
      std::chrono::seconds(20)));
  EXPECT_EQ(ports.postponed, (std::vector<Command>{{"reject", "E:"}}));
  EXPECT_EQ(cycle->movesInFlight(), 1);
}

TEST_F(CycleTest, InterleaveCopyCountsByFlagGivesUpEarlierAndNeverAsks) {
  make(CycleRules::interleaveCopy());
  cycle->setDiscLimit(3);
  cycle->startRun();
  reply("load", "E:");
  EXPECT_TRUE(cycle->writers()[0].detectCounting);
  EXPECT_EQ(ports.commands.size(), 1u);  // no next load at load OK
  EXPECT_TRUE(cycle->rows().empty());
  for (int tick = 0; tick < 4; ++tick) cycle->tmrDetectingDiscTimer();
  EXPECT_EQ(ports.commands.back(), (Command{"load", "E:"}));
  cycle->tmrDetectingDiscTimer();
  EXPECT_EQ(ports.commands.back(), (Command{"reject", "E:"}));

  make(CycleRules::interleaveCopy());
  cycle->setDiscLimit(3);
  cycle->startRun();
  reply("load", "E:", "Error", "No disc");
  EXPECT_EQ(questions, 0);
  EXPECT_EQ(ends, 1);
}

TEST_F(CycleTest, EraseNumbersEveryLoadPausesAtAnEmptyBinAndContinueDropsTheLastRow) {
  make(CycleRules::eraseDiscs(), {"E: A"});
  cycle->setDiscLimit(3);
  cycle->startRun();
  EXPECT_EQ(ports.memos.front(), "Loading # 1 to E:");
  bringDisc("E:");
  EXPECT_EQ(state(0), dc::kProcessing);
  cycle->RejectDisc("E:");
  EXPECT_EQ(state(0), dc::kUnloading);
  reply("reject", "E:");
  ASSERT_EQ(cycle->rows().size(), 2u);
  EXPECT_EQ(cycle->rows()[1].number, 2);
  reply("load", "E:", "Error", "No disc");
  EXPECT_TRUE(cycle->paused());
  EXPECT_EQ(cycle->rows()[1].status, "Out of Discs");
  cycle->continueRun();
  EXPECT_FALSE(cycle->paused());
  ASSERT_EQ(cycle->rows().size(), 2u);  // the empty row went, a new one came
  EXPECT_EQ(cycle->rows()[1].number, 2);
  EXPECT_EQ(ports.memos.back(), "Loading # 2 to E:");
}

TEST_F(CycleTest, EraseCountsDiscsLoadedSoAFailingDiscOfTwoLoadsNoThird) {
  make(CycleRules::eraseDiscs());
  cycle->setDiscLimit(2);
  cycle->startRun();
  reply("load", "E:");
  reply("load", "F:");
  EXPECT_EQ(ports.commands.size(), 2u);
  cycle->OnDiscReady('E', true);
  cycle->RejectDisc("E:");  // the first disc fails
  reply("reject", "E:");
  EXPECT_EQ(ports.commands.size(), 3u);  // no third load
  EXPECT_EQ(ends, 1);
  cycle->OnDiscReady('F', true);  // the second goes on after the end
  cycle->UnloadDisc("F:");
  reply("unload", "F:");
  EXPECT_EQ(program.done, 1);
  EXPECT_EQ(ports.commands.size(), 4u);
  EXPECT_EQ(ports.commands.back(), (Command{"unload", "F:"}));
}

TEST_F(CycleTest, DiscToHardDiskIgnoresASecondReportAndWaitsBeforeAReject) {
  make(CycleRules::discToHardDisk(), {"E: A"});
  cycle->startRun();
  bringDisc("E:");
  cycle->OnDiscReady('E', true);
  EXPECT_EQ(program.detected.size(), 1u);
  EXPECT_EQ(ports.diagnostics.back(), "[E:] ready message ignored");
  cycle->RejectDisc("E:");
  EXPECT_EQ(ports.commands.back(), (Command{"load", "E:"}));  // not yet
  EXPECT_EQ(cycle->movesInFlight(), 1);
  EXPECT_TRUE(testenv::pumpUntil(
      [&] {
        return ports.commands.back() == Command{"reject", "E:"};
      },
      std::chrono::seconds(20)));
  cycle->RejectDisc("E:");  // a second leave of one disc is not sent
  EXPECT_EQ(cycle->movesInFlight(), 1);
}

// The hooks of the programs still to come: a disc moved from a writer into
// a printer and out of it, the answers passed to the program; a pause
// before a loaded disc is looked for; the program's say on loading and on
// the end.
class HookedProgram : public KeepingProgram {
 public:
  bool mayLoadInto(int w) const override { return w != skipWriter; }
  int detectionDelaySeconds() const override { return delay; }
  bool workDone() const override { return done >= workDoneAfter; }
  void printerAnswered(const std::string& printer, const std::string& verb, bool ok,
                       int fromWriter) override {
    printerAnswers.push_back(printer + " " + verb + (ok ? " OK " : " Error ") +
                             std::to_string(fromWriter));
  }
  void otherDiscReady(char letter) override { otherReports += letter; }
  void detectionTick() override { ++detectionTicks; }
  void watchdogTick() override { ++watchdogTicks; }
  int skipWriter = -1, delay = 0, workDoneAfter = 1000;
  std::string otherReports;
  int detectionTicks = 0, watchdogTicks = 0;
  std::vector<std::string> printerAnswers;
};

class HookTest : public CycleTest {
 protected:
  void makeHooked(const QStringList& writers = {"E: A", "F: B"}) {
    testenv::qtApp();
    cycle = std::make_unique<dc::DriveCycle>(CycleRules::discToImage(), ports, hooked);
    cycle->setWriters(writers);
    QObject::connect(cycle.get(), &dc::DriveCycle::ended, [this] { ++ends; });
    QObject::connect(cycle.get(), &dc::DriveCycle::robotAlarm,
                     [this](CycleAlarm a) { alarms.push_back(a); });
  }
  HookedProgram hooked;
};

TEST_F(HookTest, ADiscGoesFromItsWriterIntoThePrinterAndOut) {
  makeHooked({"E: A"});
  cycle->startRun();
  bringDisc("E:");
  ASSERT_TRUE(cycle->LoadPrinter("PRINTER 1", 0));
  EXPECT_EQ(ports.commands.back(), (Command{"load", "PRINTER 1"}));
  EXPECT_EQ(ports.sources.back(), "E:");
  EXPECT_EQ(cycle->movesInFlight(), 1);
  reply("load", "PRINTER 1");
  // The writer is free for the next disc while the first one prints.
  EXPECT_EQ(ports.commands.back(), (Command{"load", "E:"}));
  ASSERT_TRUE(cycle->PrinterCommand("unload", "PRINTER 1"));
  reply("unload", "PRINTER 1");
  EXPECT_EQ(hooked.printerAnswers,
            (std::vector<std::string>{"PRINTER 1 load OK 0", "PRINTER 1 unload OK -1"}));
  EXPECT_EQ(cycle->movesInFlight(), 0);
  EXPECT_EQ(cycle->discsInProgress(), 1);  // only the disc now loading into E:

  ASSERT_TRUE(cycle->PrinterCommand("reject", "PRINTER 1"));
  reply("reject", "PRINTER 1", "Error", "Error code = 7");
  EXPECT_EQ(alarms, std::vector<CycleAlarm>{CycleAlarm::RejectFailed});
}

// A printer seen as a drive reports its disc to the program; the program's
// own waits count with the cycle's ticks.
TEST_F(HookTest, AReportOfNoWritersDriveAndTheTicksReachTheProgram) {
  makeHooked({"E: A"});
  cycle->OnDiscReady('X', true);
  EXPECT_EQ(hooked.otherReports, "");  // no run yet
  cycle->startRun();
  cycle->OnDiscReady('X', true);
  cycle->OnDiscReady('X', false);
  EXPECT_EQ(hooked.otherReports, "X");
  cycle->tmrDetectingDiscTimer();
  cycle->watchdogTick(dc::DriveCycle::Clock::now());
  EXPECT_EQ(hooked.detectionTicks, 1);
  EXPECT_EQ(hooked.watchdogTicks, 1);
}

TEST_F(HookTest, TheProgramChoosesItsWritersAndSaysWhenItsWorkIsDone) {
  makeHooked({"E: A", "F: B"});
  hooked.skipWriter = 0;
  hooked.workDoneAfter = 1;
  cycle->startRun();
  EXPECT_EQ(ports.commands, (std::vector<Command>{{"load", "F:"}}));
  bringDisc("F:");
  cycle->UnloadDisc("F:");
  reply("unload", "F:");
  EXPECT_EQ(ends, 1);  // no count was asked for: the program ended the run
}

TEST_F(HookTest, ALoadedDiscIsLookedForAfterTheProgramsPause) {
  makeHooked({"E: A"});
  hooked.delay = 2;  // scaled by the test's time scale
  cycle->startRun();
  reply("load", "E:");
  EXPECT_EQ(ports.memos.back(), "Delay 2 sec to Detecting disc");
  EXPECT_TRUE(ports.awaited.empty());
  EXPECT_EQ(state(0), dc::kLoading);
  ASSERT_TRUE(
      testenv::pumpUntil([&] { return state(0) == dc::kDetecting; }, std::chrono::seconds(20)));
  EXPECT_EQ(ports.awaited, std::set<char>{'E'});
}

// What the box set needs of the cycle: a printer's name never matches a
// writer by its first letter, a disc found in a writer is counted out once
// whatever the rules, an empty bin asks also without a count, and a close
// confirmed during the run waits until the robot is empty.
TEST_F(CycleTest, NamesAreComparedWholeAndAFoundDiscIsCountedOutOnce) {
  CycleRules rules = CycleRules::interleaveCopy();  // every reject lowers the count
  make(rules, {"D: A", "E: B"});
  EXPECT_EQ(cycle->writerOfDevice("Disc Printer"), -1);
  EXPECT_EQ(cycle->writerOfDevice("D:"), 0);
  EXPECT_EQ(cycle->writerOfDevice("e"), 1);
  cycle->startRun();
  reply("unload", "Disc Printer");  // no writer's answer
  EXPECT_EQ(state(0), dc::kLoading);
  reply("load", "D:", "Error", "Has disc\n");
  EXPECT_EQ(cycle->discsInProgress(), 0);
  reply("reject", "D:");
  EXPECT_EQ(cycle->discsInProgress(), 1);  // only the next load, into D:
}

TEST_F(CycleTest, TheBoxSetsEmptyBinAsksAndAConfirmedCloseWaitsForTheRobotToEmpty) {
  CycleRules rules = CycleRules::interleaveCopy();
  rules.askWhenBinEmpty = true;
  rules.askWithoutCount = true;
  rules.loadNextAfterLoadOk = true;
  make(rules, {"E: A", "F: B"});
  cycle->startRun();
  bringDisc("E:");  // E holds a disc, F is loading
  reply("load", "F:", "Error", "No disc\n");
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(ends, 0);
  cycle->continueRun();
  reply("load", "F:");
  cycle->OnDiscReady('F', true);
  EXPECT_FALSE(cycle->mayClose());
  cycle->closeConfirmed(true);
  cycle->UnloadDisc("E:");
  reply("unload", "E:");
  EXPECT_EQ(closes, 0);  // F still holds its disc
  EXPECT_EQ(ports.commands.back(), (Command{"unload", "E:"}));
  cycle->RejectDisc("F:");
  reply("reject", "F:");
  EXPECT_EQ(closes, 1);
}
