// The print run when things go wrong: printer messages that come twice,
// late or for nobody; failed and canceled prints; a printer that never
// answers; a robots manager that never answers or cannot be started; labels
// that cannot be made; a printer the library does not know.
#include "labels/print/run/tests/run_fixture.h"

using namespace runtest;

// A second end, a late end of another kind and late progress must all leave the slot as the first
// end left it; otherwise one disc could be unloaded or rejected twice.
TEST_F(RunTest, PrinterMessagesThatComeTwiceLateOrForNobodyChangeNothing) {
  start({"Disc Printer"}, 4, {bitmapCover(2)});
  answer("load", "Disc Printer");
  // The fake hands out session numbers counting up from 100, and lastSession() is the latest one
  // given, so it means something only after a print call was accepted.
  const int first = lastSession();
  run->PrintCallback(first, ZR_PRN_MSG_PROGRESS, 40);
  EXPECT_EQ(run->deviceSlots()[0].step.progress(), 40);
  printEnd(first);
  printEnd(first);                   // twice
  printEnd(first, ZR_PRN_CANCELED);  // a different end, late
  run->PrintCallback(first, ZR_PRN_MSG_PROGRESS, 90);
  // Sessions here start at 100, so 4711 belongs to no print of this run.
  run->PrintCallback(4711, ZR_PRN_MSG_END, ZR_PRN_COMPLETED);  // nobody's
  // PrintCallback is called directly here, without the settling that printEnd does; queued work
  // must run before the commands are counted.
  settle();
  EXPECT_EQ(ports.count("unload"), 1u);
  EXPECT_EQ(ports.count("reject"), 0u);
  EXPECT_EQ(run->deviceSlots()[0].step.progress(), 40);
  answer("unload", "Disc Printer");
  // By now the next load is out, so this repeated answer meets a slot that waits for "load";
  // counting it would make the done number 2 with one disc finished.
  answer("unload", "Disc Printer");  // an answer that comes twice
  EXPECT_EQ(run->m_nDoneDiscNumber, 1);
  cycle("Disc Printer");
  EXPECT_EQ(rowStatus(), kRowFinished);
  // After the run ended.
  printEnd(lastSession());
  answer("unload", "Disc Printer");
  // Two copies give two unloads; the late end and answer added none.
  EXPECT_EQ(ports.count("unload"), 2u);
  EXPECT_EQ(rowStatus(), kRowFinished);
  EXPECT_EQ(ports.commands.back(), "Release 20240101000001");
}

TEST_F(RunTest, AFailedOrCanceledPrintRejectsTheDiscAndMakesOneMore) {
  start({"Disc Printer"}, 4, {bitmapCover(3)});
  cycle("Disc Printer");
  answer("load", "Disc Printer");
  printEnd(lastSession(), ZR_PRN_PRINT_FAILED);
  EXPECT_EQ(ports.commands.back(), "reject Disc Printer");
  answer("reject", "Disc Printer");
  answer("load", "Disc Printer");
  printEnd(lastSession(), ZR_PRN_CANCELED);
  EXPECT_EQ(ports.commands.back(), "reject Disc Printer");
  answer("reject", "Disc Printer");
  cycle("Disc Printer");
  cycle("Disc Printer");
  EXPECT_EQ(rowStatus(), kRowFinished);
  EXPECT_EQ(ports.count("unload"), 3u);
  EXPECT_EQ(ports.count("reject"), 2u);
  // Three good discs plus two rejected ones make five loads. The count matches the start of a
  // command, so "unload" is not counted as "load".
  EXPECT_EQ(ports.count("load"), 5u);
}

TEST_F(RunTest, PrintsThatKeepFailingStopTheRunBeforeTheInputIsSpent) {
  // Refused calls (-3, -1) and a failed print, in a row.
  ports.printResults = {ZR_PRN_NOT_SUPPORTED, ZR_PRN_DEVICE_ERROR};
  start({"Disc Printer"}, 4, {bitmapCover(10)});
  answer("load", "Disc Printer");
  EXPECT_TRUE(ports.logged("[OrvanePro3:Fennic1] Printer [Disc Printer] not supported"));
  answer("reject", "Disc Printer");
  answer("load", "Disc Printer");
  EXPECT_TRUE(ports.logged("[OrvanePro3:Fennic1] Device error [Disc Printer]"));
  answer("reject", "Disc Printer");
  answer("load", "Disc Printer");
  printEnd(lastSession(), ZR_PRN_PRINT_FAILED);
  answer("reject", "Disc Printer");
  // Ten copies were asked for, yet the third failure in a row ends the run, so seven discs stay in
  // the input.
  EXPECT_EQ(ports.count("load"), 3u);
  EXPECT_EQ(rowStatus(), kRowAborted);
  EXPECT_EQ(errors, std::vector<RunError>{RunError::PrintsFailed});
  EXPECT_TRUE(run->mayClose());
}

TEST_F(RunTest, APrinterThatNeverAnswersHasItsDiscRejectedAndItsLateEndIgnored) {
  // Set before the run starts and put back when the test leaves, so the wait for the print's end
  // passes in milliseconds.
  TimeScale fast("0.001");
  start({"Disc Printer"}, 4, {bitmapCover(1)});
  answer("load", "Disc Printer");
  // Kept aside because the replacement disc's print gets a new session, and the late end must name
  // the old one.
  const int hung = lastSession();
  ASSERT_TRUE(testenv::pumpUntil([&] { return ports.count("reject") == 1; }, 5s));
  EXPECT_TRUE(ports.logged("did not report the end of print session"));
  printEnd(hung);  // the printer wakes up
  // The late end says "completed", which would normally unload the disc, but its reject has
  // already been sent.
  EXPECT_EQ(ports.count("unload"), 0u);
  answer("reject", "Disc Printer");
  cycle("Disc Printer");
  EXPECT_EQ(rowStatus(), kRowFinished);
}

TEST_F(RunTest, ARobotAnswerThatNeverComesStopsTheRunAndLetsAClosingWindowGo) {
  TimeScale fast("0.001");
  start({"Disc Printer"}, 4, {bitmapCover(2)});
  // The load is still unanswered, so the close request has to wait until the answer's time limit
  // gives the disc up.
  run->userTerminates();  // the user closes meanwhile
  ASSERT_TRUE(testenv::pumpUntil([&] { return closes == 1; }, 5s));
  EXPECT_EQ(errors, std::vector<RunError>{RunError::LoadFailed});
  EXPECT_EQ(rowStatus(), kRowAborted);
  EXPECT_TRUE(ports.logged("No answer from the robots manager to \"load\" for Disc Printer"));
  // The answer comes after all: nothing happens.
  answer("load", "Disc Printer");
  EXPECT_TRUE(ports.prints.empty());
}

TEST_F(RunTest, ARobotsManagerThatCannotBeStartedStopsTheRun) {
  // Must be set before start(), which already sends the first load.
  ports.robotsManagerStarts = false;
  start({"Disc Printer"}, 4, {bitmapCover(2)});
  EXPECT_EQ(errors, std::vector<RunError>{RunError::LoadFailed});
  EXPECT_EQ(run->m_nDiscsInAutoloader, 0);
  // The fake records a command before it reports failure, so one entry means the load was tried
  // once and not repeated.
  EXPECT_EQ(ports.count("load"), 1u);
}

TEST_F(RunTest, RobotErrorsStopTheRunWithTheirOwnError) {
  struct Case {
    const char* verb;
    RunError error;
  };
  for (const Case& c : {Case{"load", RunError::LoadFailed}, Case{"unload", RunError::UnloadFailed},
                        Case{"reject", RunError::RejectFailed}}) {
    SCOPED_TRACE(c.verb);
    // The fixture's errors and ports outlive each start(), which replaces only the run; without
    // clearing, the counts of the previous case would leak into this one.
    errors.clear();
    ports.commands.clear();
    start({"Printer A", "Printer B"}, 4, {bitmapCover(4)});
    // An unload or reject needs a printed disc first: a completed print leads to "unload", a
    // canceled one to "reject". A's load answer also sends B's load, which is why B still has a
    // disc out below.
    if (std::string(c.verb) != "load") {
      answer("load", "Printer A");
      printEnd(lastSession(), std::string(c.verb) == "unload" ? ZR_PRN_COMPLETED : ZR_PRN_CANCELED);
    }
    answer(c.verb, "Printer A", "Error", "Unknown");
    EXPECT_EQ(errors, std::vector<RunError>{c.error});
    EXPECT_EQ(rowStatus(), kRowAborted);
    EXPECT_TRUE(run->mayClose());
    // Discs still out go on, but nothing new is loaded.
    if (std::string(c.verb) != "load") {
      answer("load", "Printer B");
      printEnd(lastSession());
      answer("unload", "Printer B");
    }
    // Four copies were wanted, but A is not loaded again after the error.
    EXPECT_EQ(ports.count("load Printer A") + 0, 1u);
    EXPECT_EQ(rowStatus(), kRowAborted);
  }
}

TEST_F(RunTest, ALabelThatCannotBeRenderedStopsTheRunBeforeItsDiscMoves) {
  // One entry per rendering: disc 1's label succeeds, disc 2's fails.
  ports.renderFails = {false, true};
  start({"Printer A", "Printer B"}, 4, {designCover(3)});
  answer("load", "Printer A");
  // The second disc's label failed: its load was never sent.
  EXPECT_EQ(ports.count("load"), 1u);
  EXPECT_EQ(errors, std::vector<RunError>{RunError::LabelFailed});
  EXPECT_TRUE(ports.logged("The label of disc # 2 cannot be made"));
  // The disc already in A is still printed and unloaded.
  printEnd(lastSession());
  answer("unload", "Printer A");
  EXPECT_EQ(ports.count("load"), 1u);
  // Falls back to zero once A's disc is out, so the disc that never moved was not counted as
  // loaded.
  EXPECT_EQ(run->m_nDiscsInAutoloader, 0);
}

TEST_F(RunTest, ACoverWithoutALabelIsLeftOutAndTheNextCoverRuns) {
  Cover broken = bitmapCover(1);
  // Overwrites the valid picture, so this cover's file exists but has unusable content, while the
  // next cover's file does not exist at all.
  plat::atomicReplace(broken.file, "neither picture nor design");
  const Cover missing{(folder / "gone.bmp").string(), "1", "", 2};
  start({"Disc Printer"}, 4, {broken, missing, bitmapCover(1)});
  EXPECT_EQ(rowStatus(0), kRowAborted);
  EXPECT_EQ(rowStatus(1), kRowAborted);
  EXPECT_EQ(rowStatus(2), kRowProcessing);
  EXPECT_TRUE(ports.logged("cannot be made"));
  // The two bad covers were passed over during start() without moving a disc; the single load
  // belongs to the third.
  EXPECT_EQ(ports.commands, std::vector<std::string>{"load Disc Printer"});
  cycle("Disc Printer");
  EXPECT_EQ(rowStatus(2), kRowFinished);
  // A cover left out is marked in its row but raises no run error, unlike a label that fails once
  // its cover is under way.
  EXPECT_TRUE(errors.empty());
}

TEST_F(RunTest, APrinterTheLibraryDoesNotKnowMovesNoDisc) {
  // Printer type 0 is the unknown one here; the run reports it during start(), before any robot
  // command to load, and can be closed at once.
  start({"Disc Printer"}, 0, {bitmapCover(2)});
  EXPECT_EQ(errors, std::vector<RunError>{RunError::PrinterUnusable});
  EXPECT_EQ(ports.count("load"), 0u);
  EXPECT_TRUE(run->mayClose());
}
