// The print run's disc flow with fake ports: loads, prints and unloads for
// one and two printers, drive printers that wait for their disc, a design
// rendered per disc, the empty input, a disc already in the printer, and
// the rules for closing during a run.
#include "labels/print/run/tests/run_fixture.h"

using namespace runtest;

TEST_F(RunTest, OnePrinterThreeCopiesLoadsPrintsAndUnloadsInTurn) {
  start({"Disc Printer"}, 4, {bitmapCover(3, 3)});
  // The counter counts discs done; the cover's percent goes on from disc to
  // disc (a disc half printed is half a disc).
  std::vector<std::string> progress;
  std::vector<int> percent;
  for (int disc = 1; disc <= 3; ++disc) {
    ASSERT_EQ(ports.commands.back(), "load Disc Printer") << disc;
    answer("load", "Disc Printer");
    progress.push_back(run->jobRows()[0].progress);
    ASSERT_EQ(ports.prints.size(), static_cast<std::size_t>(disc));
    EXPECT_EQ(ports.prints.back().quality, 3);
    EXPECT_EQ(ports.prints.back().label, "BM picture 1");
    EXPECT_EQ(rowStatus(), kRowProcessing);
    run->PrintCallback(lastSession(), ZR_PRN_MSG_PROGRESS, 60);
    percent.push_back(run->coverPercent());
    printEnd(lastSession());
    EXPECT_EQ(ports.commands.back(), "unload Disc Printer");
    answer("unload", "Disc Printer");
    progress.push_back(run->jobRows()[0].progress);
    if (disc < 3) percent.push_back(run->coverPercent());  // then the run has ended
  }
  EXPECT_EQ(progress,
            (std::vector<std::string>{"0 / 3", "1 / 3", "1 / 3", "2 / 3", "2 / 3", "3 / 3"}));
  EXPECT_EQ(percent, (std::vector<int>{20, 33, 53, 66, 86}));
  EXPECT_EQ(rowStatus(), kRowFinished);
  EXPECT_EQ(ports.commands.back(), "Release 20240101000001");
  EXPECT_EQ(ports.count("load"), 3u);
  EXPECT_FALSE(run->bRunning);
  EXPECT_TRUE(run->bFinishShown);
  EXPECT_TRUE(run->mayClose());
}

TEST_F(RunTest, TwoPrintersShareTheCopiesAndNeverStartMoreThanAsked) {
  start({"Printer A", "Printer B"}, 4, {bitmapCover(3)});
  // The second load follows the first load's answer.
  EXPECT_EQ(ports.commands, (std::vector<std::string>{"load Printer A"}));
  answer("load", "Printer A");
  EXPECT_EQ(ports.commands.back(), "load Printer B");
  answer("load", "Printer B");
  // Both devices hold a disc: no third load until one leaves.
  EXPECT_EQ(ports.count("load"), 2u);
  printEnd(ports.nextSession - 2);
  answer("unload", "Printer A");
  EXPECT_EQ(ports.commands.back(), "load Printer A");
  printEnd(lastSession());  // Printer B's print
  answer("unload", "Printer B");
  // Done plus the disc in A reach the copies: B stays empty.
  EXPECT_EQ(ports.count("load"), 3u);
  answer("load", "Printer A");
  printEnd(lastSession());
  answer("unload", "Printer A");
  EXPECT_EQ(ports.count("load"), 3u);
  EXPECT_EQ(rowStatus(), kRowFinished);
}

TEST_F(RunTest, ADrivePrinterPrintsOnceItsDiscIsReportedOrAfterTheLimit) {
  TimeScale fast("0.001");
  start({"H:"}, 1, {bitmapCover(3)});
  // Load answered: the print waits for the disc in H:.
  answer("load", "H:");
  EXPECT_TRUE(ports.prints.empty());
  EXPECT_TRUE(run->deviceSlots()[0].step.awaitingDisc());
  run->OnDiscReady('H', true);
  ASSERT_EQ(ports.prints.size(), 1u);
  EXPECT_TRUE(run->deviceSlots()[0].step.printing());
  printEnd(lastSession());
  answer("unload", "H:");

  // Reported before its load answer: printed once, at the answer, and the
  // detection limit never prints it again.
  run->OnDiscReady('H', true);
  EXPECT_EQ(ports.prints.size(), 1u);
  answer("load", "H:");
  EXPECT_EQ(ports.prints.size(), 2u);
  EXPECT_FALSE(run->deviceSlots()[0].step.awaitingDisc());  // no detection limit counts for it
  printEnd(lastSession());
  answer("unload", "H:");

  // Never reported: printed after six ticks of the disc-ready timeout.
  answer("load", "H:");
  EXPECT_TRUE(ports.prints.size() == 2u);
  ASSERT_TRUE(testenv::pumpUntil([&] { return ports.prints.size() == 3u; }, 5s));
  EXPECT_TRUE(ports.logged("Detecting disc in [H:] time out"));
  printEnd(lastSession());
  answer("unload", "H:");
  EXPECT_EQ(rowStatus(), kRowFinished);
}

TEST_F(RunTest, ADiscReportedBeforeItsLoadAnswerOrInAnotherDrivePrintsNothingYet) {
  start({"H:", "Velmora Printer"}, 1, {bitmapCover(1)});
  // A drive the run does not wait for, and a printer whose name only starts
  // with the letter of the arriving drive.
  run->OnDiscReady('H', true);
  run->OnDiscReady('V', true);
  EXPECT_TRUE(ports.prints.empty());
}

TEST_F(RunTest, ALabelDesignIsRenderedPerDiscBeforeItsDiscMovesWithTheCounterMovingOn) {
  start({"Printer A", "Printer B"}, 4, {designCover(3, 7)});
  // The first disc's label is made before its load is sent.
  EXPECT_EQ(ports.renders, 1);
  ASSERT_EQ(ports.commands, (std::vector<std::string>{"load Printer A"}));
  answer("load", "Printer A");
  answer("load", "Printer B");
  ASSERT_EQ(ports.prints.size(), 2u);
  // Each printer prints its own label, from its own file.
  EXPECT_EQ(ports.prints[0].label, "BMlabel 7");
  EXPECT_EQ(ports.prints[1].label, "BMlabel 8");
  EXPECT_NE(ports.prints[0].bitmap, ports.prints[1].bitmap);
  // The working copy now holds the next counter.
  EXPECT_EQ(counterOf(readText(folder / "Fennic1.jvd")), 9);
  printEnd(ports.nextSession - 2);
  answer("unload", "Printer A");
  answer("load", "Printer A");
  EXPECT_EQ(ports.prints.back().label, "BMlabel 9");
  printEnd(lastSession());
  printEnd(lastSession() - 1);
  answer("unload", "Printer A");
  answer("unload", "Printer B");
  EXPECT_EQ(rowStatus(), kRowFinished);
  EXPECT_EQ(ports.renders, 3);
  // The cover's design files went when the run ended.
  EXPECT_FALSE(fs::exists(folder / "Fennic1.jvd"));
  EXPECT_FALSE(fs::exists(folder / "Fennic1.jvd~"));
}

TEST_F(RunTest, ARejectedDiscKeepsItsLabelForTheNextDiscOfItsPrinter) {
  start({"Printer A"}, 4, {designCover(2, 1)});
  answer("load", "Printer A");
  printEnd(lastSession(), ZR_PRN_PRINT_FAILED);
  EXPECT_EQ(ports.commands.back(), "reject Printer A");
  answer("reject", "Printer A");
  answer("load", "Printer A");
  // The reprint carries the same counter; nothing was rendered for it.
  EXPECT_EQ(ports.prints.back().label, "BMlabel 1");
  EXPECT_EQ(ports.renders, 1);
  printEnd(lastSession());
  answer("unload", "Printer A");
  answer("load", "Printer A");
  EXPECT_EQ(ports.prints.back().label, "BMlabel 2");
}

TEST_F(RunTest, ATemplateIsRenderedPerDiscWithItsDiscNumberWhichARejectedDiscKeeps) {
  Cover cover = designCover(3, 5);
  const fs::path file = folder.parent_path() / "cover.jve";
  fs::rename(cover.file, file);
  cover.file = file.string();
  cover.templateData = "\"Disc |p of 3\",\"say \"\"hi\"\"\"";
  start({"Printer A", "Printer B"}, 4, {cover});
  answer("load", "Printer A");
  answer("load", "Printer B");
  ASSERT_EQ(ports.prints.size(), 2u);
  // Each disc: the counter moved on, its own number in the field texts.
  const std::string first = "BMlabel 5\"Disc 1 of 3\",\"say \"\"hi\"\"\"\n";
  EXPECT_EQ(ports.prints[0].label, first);
  EXPECT_EQ(ports.prints[1].label, "BMlabel 6\"Disc 2 of 3\",\"say \"\"hi\"\"\"\n");
  // Disc 1's print fails: the disc after it in that printer takes its label.
  printEnd(ports.nextSession - 2, ZR_PRN_PRINT_FAILED);
  answer("reject", "Printer A");
  answer("load", "Printer A");
  EXPECT_EQ(ports.prints.back().label, first);
  EXPECT_EQ(ports.renders, 2);
}

TEST_F(RunTest, AnEmptyInputAsksAndNoEndsTheCoverOutOfDiscs) {
  start({"Disc Printer"}, 4, {bitmapCover(2)});
  answer("load", "Disc Printer", "Error", "No disc");
  EXPECT_EQ(questions, 1);
  run->emptyLoaderAnswered(true);
  EXPECT_EQ(ports.count("load"), 2u);
  answer("load", "Disc Printer", "Error", "No disc");
  EXPECT_EQ(questions, 2);
  run->emptyLoaderAnswered(false);
  EXPECT_EQ(rowStatus(), kRowOutOfDiscs);
  // The user log says why (the question's box is gone by then).
  const auto userLogged = [&](const std::string& part) {
    return std::any_of(ports.userLines.begin(), ports.userLines.end(),
                       [&](const std::string& line) { return line.find(part) == 0; });
  };
  EXPECT_TRUE(userLogged("No disc to load to Disc Printer: the robot's input bin is empty"));
  EXPECT_TRUE(userLogged("The run stops: out of discs."));
  EXPECT_TRUE(run->bStopped);
  EXPECT_TRUE(run->mayClose());
  EXPECT_EQ(ports.count("load"), 2u);
  EXPECT_EQ(ports.count("Release"), 0u);  // a stopped run keeps the robot
}

TEST_F(RunTest, ADiscAlreadyInThePrinterIsRejectedAndCountedOnce) {
  start({"Disc Printer"}, 4, {bitmapCover(2)});
  answer("load", "Disc Printer", "Error", "Has disc");
  EXPECT_EQ(ports.commands.back(), "reject Disc Printer");
  answer("reject", "Disc Printer");
  EXPECT_EQ(ports.commands.back(), "load Disc Printer");
  cycle("Disc Printer");
  cycle("Disc Printer");
  EXPECT_EQ(rowStatus(), kRowFinished);
  EXPECT_EQ(ports.count("load"), 3u);
}

TEST_F(RunTest, ClosingDuringARunAsksOnceAndWaitsForTheLastDisc) {
  start({"Printer A", "Printer B"}, 4, {bitmapCover(5)});
  answer("load", "Printer A");
  answer("load", "Printer B");
  EXPECT_FALSE(run->mayClose());
  EXPECT_TRUE(run->closeAsks());
  run->userTerminates();
  EXPECT_FALSE(run->closeAsks());  // a second attempt is refused silently
  printEnd(lastSession() - 1);
  answer("unload", "Printer A");
  EXPECT_EQ(ports.count("load"), 2u);  // no further load
  EXPECT_EQ(closes, 0);
  printEnd(lastSession(), ZR_PRN_CANCELED);
  answer("reject", "Printer B");
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(ports.count("load"), 2u);
}

TEST_F(RunTest, AJobListWithoutWaitingRowsReleasesAtOnceAndCoversRunInTurn) {
  start({"Disc Printer"}, 4, {});
  EXPECT_EQ(ports.commands, (std::vector<std::string>{"Release 20240101000001"}));
  EXPECT_TRUE(run->bFinishShown);

  ports.commands.clear();
  start({"Disc Printer"}, 4, {bitmapCover(1), bitmapCover(1)});
  cycle("Disc Printer");
  EXPECT_EQ(rowStatus(0), kRowFinished);
  EXPECT_EQ(rowStatus(1), kRowProcessing);
  cycle("Disc Printer");
  EXPECT_EQ(ports.prints.back().label, "BM picture 2");
  EXPECT_EQ(rowStatus(1), kRowFinished);
  EXPECT_EQ(ports.commands.back(), "Release 20240101000001");
}

TEST_F(RunTest, AnUnloadFromADriveWaitsForItsTray) {
  start({}, 1, {bitmapCover(1)}, {"E: VELMORA SIM-DVDRW"}, true);
  answer("load", "E: VELMORA SIM-DVDRW");
  run->OnDiscReady('E', true);
  ports.trayWatchWaits = true;
  printEnd(lastSession());
  EXPECT_EQ(ports.count("unload"), 0u);
  ports.trayWatchWaits = false;
  run->trayOpened(4, "E: VELMORA SIM-DVDRW");
  EXPECT_EQ(ports.commands.back(), "unload E: VELMORA SIM-DVDRW");
  answer("unload", "E: VELMORA SIM-DVDRW");
  EXPECT_EQ(rowStatus(), kRowFinished);
}

// The disc's own move goes when its tray opens, whatever command the report
// names: a canceled print's disc is rejected, never unloaded.
TEST_F(RunTest, ARejectThatWaitedForItsTrayStaysAReject) {
  start({}, 1, {bitmapCover(1)}, {"E: VELMORA SIM-DVDRW"}, true);
  answer("load", "E: VELMORA SIM-DVDRW");
  run->OnDiscReady('E', true);
  ports.trayWatchWaits = true;
  printEnd(lastSession(), ZR_PRN_CANCELED);
  ASSERT_EQ(ports.count("reject"), 0u);
  ports.trayWatchWaits = false;
  run->trayOpened(4, "E: VELMORA SIM-DVDRW");
  EXPECT_EQ(ports.commands.back(), "reject E: VELMORA SIM-DVDRW");
  EXPECT_EQ(ports.count("unload"), 0u);
}
