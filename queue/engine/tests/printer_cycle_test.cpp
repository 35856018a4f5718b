// The job engine's printer cycle against fake peers: a labelled job's discs
// go writer -> printer -> output bin, each with the label its design gives
// at that point; failed prints and renderings, messages that nobody waits
// for, a printer that never ends a print, the robot styles, and a run that
// ends with a disc in the printer.
#include <filesystem>

#include "queue/engine/tests/engine_fixture.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;

// 32 characters: the robots manager's answers carry its first 31 in the
// device field and the whole name as the info's last line.
const std::string kPrinter = "Velmora Disc Printer (simulated)";

class PrinterCycleTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ports.missingTool = Tool::Lumerra;    // the label renderer is there
    writers['F' - 'A'].bPresent = false;  // one writer: the discs go one by one
    addPrinter();
  }
  void addPrinter() {
    auto& p = printers[0];
    p.bUsed = true;
    plat::copyToField(p.szAutoloaderKey, kRobot);
    plat::copyToField(p.szPrinterName, kPrinter);
    plat::copyToField(p.szRegistryPath, "Printer1");
  }

  // A data job that prints a label design with a counter on every disc.
  Job* addLabelledJob(int copies, const std::string& title = "Labelled") {
    Job* j = addJob(copies, "Burn Data", "DVD", title);
    std::string base = j->rec.szJobFile;
    base.resize(base.size() - 3);
    design = base + "jvd";
    EXPECT_TRUE(plat::atomicReplace(design, "1"));
    j->rec.bLabeled = true;
    j->rec.nLabelFromDesign = 1;
    plat::copyToField(j->rec.szLabelFile, "/labels/counter.jvd");
    return j;
  }

  // A data job whose label is a picture file of these bytes beside the job.
  Job* addPictureJob(int copies, const std::string& name, const std::string& bytes) {
    Job* j = addJob(copies, "Burn Data", "DVD", "Picture");
    const fs::path picture = fs::path(j->rec.szJobFile).parent_path() / name;
    EXPECT_TRUE(plat::atomicReplace(picture, bytes));
    j->rec.bLabeled = true;
    plat::copyToField(j->rec.szLabelFile, picture.string());
    return j;
  }

  void printerAnswer(const std::string& action, const std::string& result,
                     const std::string& info = " ") {
    const std::string tail = info.size() > 2 ? info + "\n" + kPrinter : kPrinter;
    answer(kPrinter.substr(0, 31), action, result, tail);
  }
  std::string lastCommand() const { return ports.robotCommands().back(); }
  int commands(const std::string& command) const {
    int n = 0;
    for (const auto& c : ports.robotCommands()) n += c == command;
    return n;
  }

  // The disc of `letter` burned and on its way into the printer.
  void burnToPrinter(char letter) {
    burnDisc(letter);
    ASSERT_TRUE(settle([&] { return lastCommand() == "load " + kPrinter; }));
  }
  // The burned disc of `letter` into the printer, printed, and its end
  // reported with `end`.
  void printDisc(char letter, int end = 400) {
    ASSERT_NO_FATAL_FAILURE(burnToPrinter(letter));
    EXPECT_EQ(ports.started.back().value("--source"), std::string(1, letter) + ":");
    printerAnswer("load", "OK");
    ASSERT_TRUE(settle([&] { return !ports.prints.empty() && engine->printer(0).session() >= 0; }));
    engine->PrintCallback(ports.prints.back().session, 1000, 50);
    engine->PrintCallback(ports.prints.back().session, 1001, end);
  }
  std::vector<std::string> printedLabels() const {
    std::vector<std::string> list;
    for (const auto& p : ports.prints) list.push_back(p.label);
    return list;
  }
  void runLabelledJob(int copies, const std::string& title = "Labelled") {
    addLabelledJob(copies, title);
    reserve();
    ASSERT_TRUE(settle([&] { return loads() >= 1; }));
  }

  // The program ended and starts again: its job waits, the robot is taken
  // anew by a fresh engine.
  void restart() {
    job()->rec.setStatus(JobStatus::Waiting);
    job()->resumeWhenOnline = false;
    robot->bRobotReserved = false;
    robot->bJobProcessing = false;
    robot->nDiscsInRobot = 0;
    ports.started.clear();
    renewEngine();
    reserve();
  }

  fs::path design;
};

TEST_F(PrinterCycleTest, EachDiscGoesWriterPrinterOutputWithTheNextLabel) {
  runLabelledJob(3);
  for (int disc = 1; disc <= 3; ++disc) {
    SCOPED_TRACE(disc);
    printDisc('E');
    EXPECT_EQ(lastCommand(), "unload " + kPrinter);
    EXPECT_EQ(stateFileDone(), disc);  // counted before the unload is asked
    printerAnswer("unload", "OK");
  }
  ASSERT_TRUE(settle([&] { return job() == nullptr; }));
  EXPECT_EQ(printedLabels(), (std::vector<std::string>{"label 1", "label 2", "label 3"}));
  EXPECT_EQ(queues.history()->JobList.front()->rec.nDoneDiscs, 3);
  EXPECT_TRUE(ports.userLogHas("[ZR_Spooler:] Printing completed [" + kPrinter + "]"));
  EXPECT_EQ(robot->nDiscsInRobot, 0);
  // The design moved on once per printed label.
  EXPECT_FALSE(fs::exists(design));  // gone with the job
  ASSERT_TRUE(settle([&] {
    for (const auto& r : ports.sent)
      if (plat::senderText(r) == "Autoprinte") return true;
    return false;
  }));
}

TEST_F(PrinterCycleTest, PrintMessagesThatNobodyWaitsForChangeNothing) {
  runLabelledJob(2);
  printDisc('E');
  const int session = ports.prints.back().session;
  const auto before = ports.robotCommands();
  // The end again, a late progress, another session, an unknown end value.
  engine->PrintCallback(session, 1001, 400);
  engine->PrintCallback(session, 1001, 401);
  engine->PrintCallback(session, 1000, 70);
  engine->PrintCallback(session + 5, 1001, 2003);
  EXPECT_EQ(ports.robotCommands(), before);
  EXPECT_EQ(stateFileDone(), 1);
  printerAnswer("unload", "OK");
  printerAnswer("unload", "OK");  // an answer that comes twice
  EXPECT_EQ(robot->nDiscsInRobot, 0);
  printDisc('E', 402);  // a value that means nothing: the print still runs
  EXPECT_EQ(engine->printer(0).state(), kPrinterPrinting);
  engine->PrintCallback(ports.prints.back().session, 1001, 400);
  printerAnswer("unload", "OK");
  ASSERT_TRUE(settle([&] { return job() == nullptr; }));
  // After the job ended, its session's end changes nothing either.
  engine->PrintCallback(ports.prints.back().session, 1001, 2003);
  EXPECT_EQ(queues.history()->JobList.front()->rec.nDoneDiscs, 2);
}

TEST_F(PrinterCycleTest, AFailedPrintRejectsTheDiscAndItsLabelGoesToTheNextDisc) {
  struct Case {
    const char* name;
    int printResult, end;
    const char* line;
  };
  const Case cases[] = {
      {"canceled", 0, 401, "Printing canceled"},   {"dialog failed", 0, 2003, "Printing canceled"},
      {"not supported", -3, 0, "] not supported"}, {"file error", -2, 0, "File error"},
      {"device error", -1, 0, "Device error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runLabelledJob(2);
    ports.printResult = c.printResult;
    ASSERT_NO_FATAL_FAILURE(burnToPrinter('E'));
    printerAnswer("load", "OK");
    if (c.printResult == 0) engine->PrintCallback(ports.prints.back().session, 1001, c.end);
    EXPECT_EQ(commands("reject " + kPrinter), 1);
    EXPECT_TRUE(ports.userLogHas(c.line));
    printerAnswer("reject", "OK");
    EXPECT_EQ(stateFileDone(), 0);
    ports.printResult = 0;
    printDisc('E');
    printerAnswer("unload", "OK");
    EXPECT_EQ(ports.prints.back().label, "label 1");
    printDisc('E');
    printerAnswer("unload", "OK");
    ASSERT_TRUE(settle([&] { return job() == nullptr; }));
    EXPECT_EQ(ports.prints.back().label, "label 2");
    ports.prints.clear();
    ports.started.clear();
    ports.user.clear();
    robot->bRobotReserved = false;
    renewEngine();
  }
}

// Well burned discs whose prints fail are failed discs of the job: three in
// a row end it, and no fourth disc is loaded.
TEST_F(PrinterCycleTest, ThreeFailedPrintsInARowEndTheJobThoughEveryBurnWentWell) {
  runLabelledJob(5);
  for (int disc = 1; disc <= 3; ++disc) {
    SCOPED_TRACE(disc);
    printDisc('E', 401);
    EXPECT_EQ(lastCommand(), "reject " + kPrinter);
    printerAnswer("reject", "OK");
  }
  ASSERT_TRUE(settle([&] { return queues.history()->JobList.size() == 1; }));
  EXPECT_EQ(queues.history()->JobList.front()->rec.status(), JobStatus::Aborted);
  EXPECT_EQ(commands("load E:"), 3);
  EXPECT_TRUE(ports.userLogHas("3 failed discs in a row"));
}

// A picture the printer library cannot print ends the job before a disc
// moves.
TEST_F(PrinterCycleTest, ALabelPictureThePrinterCannotPrintCostsNoDisc) {
  addPictureJob(3, "label.bmp", "BM garbage");
  ports.labelProblemText = "it does not decode";
  reserve();
  ASSERT_TRUE(settle([&] { return queues.history()->JobList.size() == 1; }));
  EXPECT_EQ(queues.history()->JobList.front()->rec.status(), JobStatus::Aborted);
  EXPECT_EQ(loads(), 0);
  EXPECT_TRUE(ports.userLogHas("its label cannot be printed: it does not decode"));
}

// A picture still being checked when the engine closes stops being read:
// the close waits for no check, and the check ends no job (it runs again at
// the next start).
TEST_F(PrinterCycleTest, AClosingEngineStopsTheLabelCheckAtWork) {
  addPictureJob(2, "label.jpg", "\xff\xd8\xff");
  ports.labelCheckWaits = true;
  reserve();
  ASSERT_TRUE(settle([&] { return ports.labelCheckStarted.load(); }));
  engine.reset();
  EXPECT_TRUE(ports.labelCheckStopped);
  EXPECT_TRUE(queues.history()->JobList.empty());
  EXPECT_EQ(loads(), 0);
}

// A printer that cannot print as it is named (bound to a print queue that
// does not exist) ends a labelled job before a disc moves, with the reason.
TEST_F(PrinterCycleTest, APrinterThatCannotPrintEndsALabelledJobBeforeAnyDiscMoves) {
  ports.printerMissing = kPrinter;
  addLabelledJob(3);
  reserve();
  ASSERT_TRUE(settle([&] { return queues.history()->JobList.size() == 1; }));
  EXPECT_EQ(queues.history()->JobList.front()->rec.status(), JobStatus::Aborted);
  EXPECT_EQ(loads(), 0);
  EXPECT_TRUE(ports.userLogHas("its labels cannot be printed: printers.ini binds it"));
  EXPECT_EQ(ports.renders, 0) << "no label is rendered for a job that cannot print";
}

// The print given up is canceled, so the printer stops before its disc moves.
TEST_F(PrinterCycleTest, APrinterThatNeverEndsAPrintHasItsDiscRejected) {
  engine->printLimit = std::chrono::milliseconds(0);
  runLabelledJob(1);
  ASSERT_NO_FATAL_FAILURE(burnToPrinter('E'));
  printerAnswer("load", "OK");
  engine->tmrSystemTimeoutCheckTimer();
  EXPECT_EQ(lastCommand(), "reject " + kPrinter);
  EXPECT_TRUE(ports.userLogHas("did not report the end of print session"));
  EXPECT_EQ(ports.canceledPrints, std::vector<int>{ports.prints.back().session});
  // Its end, coming after all, changes nothing.
  engine->PrintCallback(ports.prints.back().session, 1001, 400);
  EXPECT_EQ(stateFileDone(), 0);
}

TEST_F(PrinterCycleTest, ALabelThatCannotBeRenderedCostsNoDisc) {
  ports.renderFails = true;
  addLabelledJob(3);
  reserve();
  ASSERT_TRUE(settle([&] { return queues.history()->JobList.size() == 1; }));
  EXPECT_EQ(loads(), 0);
  EXPECT_EQ(ports.renders, 2);  // tried once more
  EXPECT_EQ(queues.history()->JobList.front()->rec.status(), JobStatus::Aborted);
  EXPECT_TRUE(ports.userLogHas("could not be rendered: the label design does not open"));
}

TEST_F(PrinterCycleTest, EveryRobotStyleRunsOrEndsALabelledJobBeforeADiscMoves) {
  struct Case {
    const char* name;
    std::string style;
    bool writers, printer;
    std::string printingWriter;
    bool prints;
    const char* why;
  };
  const Case cases[] = {
      {"writer only, the writer prints", "Writer only", true, false, "E:", true, ""},
      {"writer only, no writer prints", "Writer only", true, false, "", false,
       "no printer online, nor a writer that prints"},
      {"writer-printer", "Writer-Printer", true, true, "", true, ""},
      // Its printer takes discs from the input bin, never a burned one.
      {"printer-writer", "Printer-Writer", true, true, "", false,
       "[Printer-Writer] cannot print the labels"},
      {"printer only", "Printer only", false, true, "", false, "no disc cycle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    robot->szStyle = c.style;
    writers['E' - 'A'].bPresent = c.writers;
    printers[0].bUsed = c.printer;
    ports.printingWriter = c.printingWriter;
    renewEngine();
    addLabelledJob(1, std::string("Style ") + c.name);
    reserve();
    if (c.prints && !c.printer) {
      // The writer prints its own disc, then unloads it.
      ASSERT_TRUE(settle([&] { return loads() == 1; }));
      burnDisc('E');
      ASSERT_TRUE(settle([&] { return !ports.prints.empty(); }));
      EXPECT_EQ(ports.prints.back().device, "E:");
      engine->PrintCallback(ports.prints.back().session, 1001, 400);
      EXPECT_EQ(lastCommand(), "unload E:");
      answer("E:", "unload", "OK");
      ASSERT_TRUE(settle([&] { return queues.history()->JobList.size() == 1; }));
      EXPECT_EQ(queues.history()->JobList.front()->rec.nDoneDiscs, 1);
    } else if (c.prints) {
      ASSERT_TRUE(settle([&] { return loads() == 1; }));
      printDisc('E');
      printerAnswer("unload", "OK");
      ASSERT_TRUE(settle([&] { return queues.history()->JobList.size() == 1; }));
      EXPECT_EQ(queues.history()->JobList.front()->rec.status(), JobStatus::Finished);
    } else {
      ASSERT_TRUE(settle([&] { return queues.history()->JobList.size() == 1; }));
      EXPECT_EQ(loads(), 0);
      EXPECT_EQ(queues.history()->JobList.front()->rec.status(), JobStatus::Aborted);
      EXPECT_TRUE(ports.userLogHas(c.why));
    }
    queues.removeJob(*queues.history()->JobList.front());
    ports.started.clear();
    ports.user.clear();
    robot->bRobotReserved = false;
    robot->bJobProcessing = false;
  }
}

TEST_F(PrinterCycleTest, APrinterSeenAsADrivePrintsOnceItsDiscIsReportedOrAfterTheTimeOut) {
  plat::copyToField(printers[0].szPrinterName, "P:");
  runLabelledJob(2);
  for (const bool reported : {true, false}) {
    SCOPED_TRACE(reported ? "reported" : "never reported");
    burnDisc('E');
    ASSERT_TRUE(settle([&] { return lastCommand() == "load P:"; }));
    const std::size_t printed = ports.prints.size();
    answer("P:", "load", "OK", " ");
    EXPECT_EQ(ports.prints.size(), printed);  // waits for the disc
    EXPECT_FALSE(ports.driveWatchOff('P'));
    if (reported) {
      engine->OnDiscReady('P', true);
    } else {
      for (int tick = 0; tick < 6; ++tick) engine->tmrDiscReadyTimeoutTimer();
    }
    ASSERT_EQ(ports.prints.size(), printed + 1);
    EXPECT_EQ(ports.prints.back().device, "P:");
    engine->PrintCallback(ports.prints.back().session, 1001, 400);
    EXPECT_EQ(lastCommand(), "unload P:");
    answer("P:", "unload", "OK");
  }
  ASSERT_TRUE(settle([&] { return job() == nullptr; }));
  EXPECT_EQ(queues.history()->JobList.front()->rec.nDoneDiscs, 2);
}

TEST_F(PrinterCycleTest, ACanceledJobEndsOnceItsDiscInThePrinterIsOut) {
  runLabelledJob(3);
  ASSERT_NO_FATAL_FAILURE(burnToPrinter('E'));
  printerAnswer("load", "OK");
  ASSERT_TRUE(engine->CancelJob(*job()));
  EXPECT_EQ(job()->rec.status(), JobStatus::Canceling);
  // The burned disc is a copy: it is printed and leaves for the output bin.
  engine->PrintCallback(ports.prints.back().session, 1001, 400);
  EXPECT_EQ(lastCommand(), "unload " + kPrinter);
  // The disc loaded when the first went on to the printer leaves unburned.
  ASSERT_EQ(commands("load E:"), 2);
  answer("E:", "load", "OK", " ");
  engine->OnDiscReady('E', true);
  ASSERT_TRUE(settle([&] { return lastCommand() == "reject E:"; }));
  answer("E:", "reject", "OK");
  EXPECT_NE(job(), nullptr);  // its disc is still in the printer
  printerAnswer("unload", "OK");
  ASSERT_TRUE(settle([&] { return job() == nullptr; }));
  EXPECT_EQ(queues.history()->JobList.front()->rec.nDoneDiscs, 1);
  EXPECT_EQ(robot->nDiscsInRobot, 0);
}

TEST_F(PrinterCycleTest, ADiscLeftInThePrinterByAnEndedRunIsPrintedAndCountedOnce) {
  runLabelledJob(2);
  printDisc('E');
  printerAnswer("unload", "OK");
  // The second disc is in the printer, its print under way, when the
  // program ends; the print ends with it.
  ASSERT_NO_FATAL_FAILURE(burnToPrinter('E'));
  printerAnswer("load", "OK");
  ASSERT_EQ(ports.prints.size(), 2u);
  restart();
  // The disc is printed with the label its run would have given it, and no
  // further disc is loaded for it.
  ASSERT_TRUE(settle([&] { return ports.prints.size() == 3; }));
  EXPECT_EQ(ports.prints.back().label, "label 2");
  EXPECT_EQ(loads(), 0);
  engine->PrintCallback(ports.prints.back().session, 1001, 400);
  EXPECT_EQ(lastCommand(), "unload " + kPrinter);
  printerAnswer("unload", "OK");
  ASSERT_TRUE(settle([&] { return job() == nullptr; }));
  EXPECT_EQ(queues.history()->JobList.front()->rec.nDoneDiscs, 2);
  EXPECT_EQ(loads(), 0);
}

// A run that ends while the move of a burned disc into the printer travels:
// the writer's drive tells where the disc is, whether or not the writer's
// own journal entry is still there. In the writer, it goes on to the
// printer (the empty printer prints nothing); in the printer, it is printed
// there and the writer is left alone. Either way it is one copy.
TEST_F(PrinterCycleTest, ADiscWhoseMoveIntoThePrinterWasNotAnsweredIsFoundAndPrintedOnce) {
  struct Case {
    const char* name;
    bool writerEntryKept;
    bool inWriter;
  };
  const Case cases[] = {
      {"in the writer", true, true},
      {"in the writer, its entry gone", false, true},
      {"in the printer", true, false},
      {"in the printer, the writer's entry gone", false, false},
  };
  const fs::path folder = QueueFolder::forRobot(kRobot);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(runLabelledJob(1, c.name));
    ASSERT_NO_FATAL_FAILURE(burnToPrinter('E'));
    // The program ends before the move is answered.
    if (!c.writerEntryKept) UnloadJournal::remove(folder, "E:");
    ports.prints.clear();
    ports.discIn['E' - 'A'] = c.inWriter;
    restart();
    EXPECT_EQ(commands("reject E:"), 0) << "the burned disc was rejected";
    if (c.inWriter) {
      ASSERT_TRUE(settle([&] { return lastCommand() == "load " + kPrinter; }));
      EXPECT_EQ(ports.started.back().value("--source"), "E:");
      EXPECT_TRUE(ports.prints.empty()) << "the empty printer printed";
      ports.discIn['E' - 'A'] = false;
      printerAnswer("load", "OK");
    }
    ASSERT_TRUE(settle([&] { return ports.prints.size() == 1; }));
    engine->PrintCallback(ports.prints.back().session, 1001, 400);
    EXPECT_EQ(lastCommand(), "unload " + kPrinter);
    printerAnswer("unload", "OK");
    ASSERT_TRUE(settle([&] { return job() == nullptr; }));
    EXPECT_EQ(queues.history()->JobList.back()->rec.nDoneDiscs, 1);
    EXPECT_EQ(commands("load " + kPrinter), c.inWriter ? 1 : 0);
    EXPECT_EQ(commands("load E:"), 0);
    EXPECT_TRUE(UnloadJournal::read(folder).empty());
    ports.started.clear();
    ports.discIn = {};
    renewEngine();
    robot->bRobotReserved = false;
    robot->bJobProcessing = false;
    robot->nDiscsInRobot = 0;
  }
}

// The robots manager ends while a burned disc moves into the printer, the
// writer's tray open for the move: the tray is closed to ask the writer
// where the disc is, and the job goes on without being held.
TEST_F(PrinterCycleTest, AMoveLostWithTheRobotsManagerIsSettledByItsWritersClosedTray) {
  struct Case {
    const char* name;
    bool inWriter;
    bool managerEnds;  // else it runs and never answers
  };
  for (const Case& c : {Case{"in the printer", false, true}, Case{"in the writer", true, true},
                        Case{"unanswered, in the writer", true, false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(runLabelledJob(1, c.name));
    ASSERT_NO_FATAL_FAILURE(burnToPrinter('E'));
    ports.discInClosed['E' - 'A'] = c.inWriter;  // the open tray cannot tell
    if (c.managerEnds) {
      loseRobotsManager();
      ports.managerRuns = true;
    } else {
      // The answer limit passes; the robot stays reserved.
      ASSERT_TRUE(settle([&] {
        engine->tmrSystemTimeoutCheckTimer();
        return ports.userLogHas("No answer from the robots manager for");
      }));
    }
    if (c.inWriter) {
      // The disc goes into the printer again, once the robot is taken again
      // when the robots manager ended.
      ASSERT_TRUE(settle([&] {
        return engine->writer('E' - 'A').state() == kWriterToPrinter ||
               commands("load " + kPrinter) == 2;
      }));
      if (c.managerEnds) {
        engine->tmrRetryRobotsTimer();
        answer(kRobot, "Reserve", "OK");
      }
      ASSERT_TRUE(settle([&] { return commands("load " + kPrinter) == 2; }));
      printerAnswer("load", "OK");
    }
    ASSERT_TRUE(settle([&] { return ports.prints.size() == 1; }));
    EXPECT_EQ(job()->rec.status(), JobStatus::Processing);
    engine->PrintCallback(ports.prints.back().session, 1001, 400);
    printerAnswer("unload", "OK");
    ASSERT_TRUE(settle([&] { return job() == nullptr; }));
    EXPECT_EQ(queues.history()->JobList.back()->rec.nDoneDiscs, 1);
    ports.started.clear();
    ports.prints.clear();
    ports.discIn = {};
    ports.discInClosed = {};
    ports.user.clear();
    renewEngine();
    robot->bRobotReserved = false;
    robot->bJobProcessing = false;
    robot->nDiscsInRobot = 0;
  }
}

}  // namespace
}  // namespace enginetest
