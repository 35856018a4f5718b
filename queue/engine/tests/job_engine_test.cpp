// The job engine against fake peers: the whole disc cycle of a job, the
// copies never exceeded, answers that come late or from an earlier run, a
// job removed under its writers, the disc check's decisions, the failure
// answers of the robots manager, and the waits that end by their time-out.
#include <sys/stat.h>

#include <fstream>

#include "platform/core/files.h"
#include "queue/engine/data_job_size.h"
#include "queue/engine/tests/engine_fixture.h"
#include "suite/burn_result.h"
#include "tests/support/listener.h"

using namespace kestrin;
using namespace enginetest;
namespace fs = std::filesystem;

namespace {

TEST_F(EngineTest, RunsAJobFromReservationToTheHistory) {
  addJob(3);
  reserve();
  EXPECT_TRUE(robot->bRobotReserved);
  EXPECT_EQ(job()->rec.status(), JobStatus::Processing);
  EXPECT_EQ(ports.robotCommands(),
            (std::vector<std::string>{"Reserve " + kRobot, "load E:", "load F:"}));
  EXPECT_TRUE(ports.userLogHas("Loading disc # 2 to F:"));

  burnDisc('E');
  const auto& trimbel = ports.started[ports.started.size() - 2];
  ASSERT_EQ(trimbel.tool, Tool::Trimbel);
  EXPECT_EQ(trimbel.value("--CALLER"), "ZR_Spooler:");
  EXPECT_EQ(trimbel.value("--source"), std::string(job()->rec.szJobFile));
  EXPECT_EQ(trimbel.value("--target"), "E:");
  EXPECT_EQ(trimbel.value("--speed"), "MAX");
  // The disc counts, in the state file, once its unload is on its way.
  EXPECT_EQ(ports.robotCommands().back(), "unload E:");
  EXPECT_EQ(stateFileDone(), 1);
  answer("E:", "unload", "OK");
  EXPECT_EQ(ports.robotCommands().back(), "load E:");

  burnDisc('F');
  answer("F:", "unload", "OK");
  burnDisc('E');
  const std::string stateFile = job()->stateFile;
  answer("E:", "unload", "OK");

  EXPECT_EQ(loads(), 3);
  EXPECT_EQ(queues.findJobBySerial(serial), nullptr);  // moved on
  ASSERT_EQ(queues.history()->JobList.size(), 1u);
  const Job& done = *queues.history()->JobList.front();
  EXPECT_EQ(done.rec.status(), JobStatus::Finished);
  EXPECT_EQ(done.rec.nDoneDiscs, 3);
  EXPECT_FALSE(std::filesystem::exists(stateFile));
  const auto saved = JobStateFile::read(done.stateFile);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status(), JobStatus::Finished);
  EXPECT_EQ(ports.robotCommands().back(), "Release " + kRobot);
  answer(kRobot, "Release", "OK");
  EXPECT_FALSE(robot->bRobotReserved);
  for (int i = 0; i < frame::kDriveLetters; ++i) EXPECT_EQ(engine->writerJob(i), nullptr);
  EXPECT_TRUE(settle([&] { return !ports.sent.empty(); }));
  EXPECT_EQ(plat::actionText(ports.sent.front()), "BurnerInfo");
}

TEST_F(EngineTest, LoadsStillWaitingForTheirAnswerCountTowardsTheCopies) {
  addJob(2);
  reserve();
  ASSERT_EQ(loads(), 2);
  // F's load answer is slow; E's disc is done and unloaded meanwhile.
  burnDisc('E');
  answer("E:", "unload", "OK");
  EXPECT_EQ(loads(), 2) << "a third disc was loaded for a job of two copies";
  burnDisc('F');
  answer("F:", "unload", "OK");
  EXPECT_EQ(loads(), 2);
  EXPECT_EQ(queues.history()->JobList.size(), 1u);
}

TEST_F(EngineTest, ADiscWaitingForItsTrayCountsTowardsTheCopies) {
  addJob(2);
  reserve();
  // E's disc is burned, but its unload waits until the drive's tray is open.
  ports.unloadWaitsForTray = true;
  burnDisc('E');
  EXPECT_EQ(ports.robotCommands().back(), "load F:");
  EXPECT_EQ(stateFileDone(), 1);  // counted before the wait: a restart keeps it
  ports.unloadWaitsForTray = false;
  burnDisc('F');
  answer("F:", "unload", "OK");
  EXPECT_EQ(loads(), 2) << "a third disc was loaded for a job of two copies";
  engine->openTrayReport(frame::kUnloadWriter, "E:");
  EXPECT_EQ(ports.robotCommands().back(), "unload E:");
  answer("E:", "unload", "OK");
  EXPECT_EQ(loads(), 2);
  ASSERT_EQ(queues.history()->JobList.size(), 1u);
  EXPECT_EQ(queues.history()->JobList.front()->rec.nDoneDiscs, 2);
}

TEST_F(EngineTest, AnswersThatNoWriterWaitsForChangeNothing) {
  addJob(2);
  reserve();
  // Records meant for an earlier run of the program: an unload, a burner's
  // end and a disc check for writers that wait for a load answer.
  answer("E:", "unload", "OK");
  engine->HandleBurnerReply(rec("Trimbor", "F:", "Burning", "OK", "100"));
  engine->TestrelNotify(rec("Testrel", "E:", "", "DVD-R", "Blank\n4489.00 MB"));
  EXPECT_EQ(job()->rec.nDoneDiscs, 0);
  EXPECT_EQ(ports.robotCommands().size(), 3u);  // Reserve and the two loads
  EXPECT_EQ(ports.count(Tool::Trimbel), 0);
}

// A drive whose disc can be read as soon as it shows is checked and burned
// without the settle pauses; a real drive still takes them (an hour here).
TEST_F(EngineTest, OnlyADriveThatNeedsThemTakesTheSettlePauses) {
  engine->discCheckPause = std::chrono::hours(1);
  engine->burnerPause = std::chrono::hours(1);
  ports.readyAtOnce['E' - 'A'] = true;
  addJob(2);
  reserve();
  burnDisc('E');
  answer("F:", "load", "OK", " ");
  engine->OnDiscReady('F', true);
  ASSERT_TRUE(settleIdle());
  EXPECT_EQ(ports.count(Tool::Testrel), 1) << "F's disc was checked before its drive settled";
}

TEST_F(EngineTest, AJobRemovedUnderItsWritersLeavesThemSafely) {
  addJob(2);
  reserve();
  burnDisc('E');  // E's unload is on its way
  answer("F:", "load", "OK", " ");
  engine->OnDiscReady('F', true);
  queues.removeJob(*job());
  for (int i = 0; i < frame::kDriveLetters; ++i) EXPECT_EQ(engine->writerJob(i), nullptr);
  answer("E:", "unload", "OK");
  ASSERT_TRUE(settleIdle());
  engine->TestrelNotify(rec("Testrel", "F:", "", "DVD-R", "Blank\n4489.00 MB"));
  // The disc of the removed job leaves by the reject place; nothing is loaded.
  EXPECT_EQ(ports.robotCommands().back(), "reject F:");
  answer("F:", "reject", "OK");
  EXPECT_EQ(loads(), 2);
  EXPECT_EQ(engine->writer('E' - 'A').state(), kWriterIdle);
  EXPECT_EQ(engine->writer('F' - 'A').state(), kWriterIdle);
}

// A job that cannot succeed ends Aborted before any disc is loaded, goes to
// the history (Aborted is final), and the robot's next job starts.
TEST_F(EngineTest, AJobThatCannotSucceedEndsAbortedWithoutADiscAndTheNextOneStarts) {
  struct Case {
    const char* name;
    std::string type, disc, style;
    Tool missing;
    bool dataLines, bluRay;
    const char* why;
    const char* imageBytes = nullptr;  // the job's image, when given
    bool labelled = false;
  };
  const Case cases[] = {
      {"unknown type", "Burn Hologram", "DVD", "Writer-Printer", Tool::Ulvic, true, true,
       "unknown job type"},
      {"no cycle", "Burn Data", "DVD", "Printer only", Tool::Ulvic, true, true, "no disc cycle"},
      {"no files", "Burn Data", "DVD", "Writer only", Tool::Ulvic, false, true, "no DATA lines"},
      {"BD, no BD writer", "Burn Data", "BD", "Writer only", Tool::Ulvic, true, false,
       "no writer of the robot takes BD discs"},
      {"burner missing", "Burn Data", "DVD", "Writer only", Tool::Trimbel, true, true,
       "Trimbel is not installed"},
      {"disc check missing", "Burn Data", "DVD", "Writer only", Tool::Testrel, true, true,
       "Testrel is not installed"},
      {"image of random bytes", "Burn Image", "DVD", "Writer only", Tool::Ulvic, true, true,
       "cannot be read", "no volume in these bytes"},
      // Its printer loads from the input bin: labels would go on blanks.
      {"labels on a printer-writer", "Burn Data", "DVD", "Printer-Writer", Tool::Ulvic, true, true,
       "[Printer-Writer] cannot print the labels", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    robot->szStyle = c.style;
    ports.missingTool = c.missing;
    for (char letter : {'E', 'F'}) writers[letter - 'A'].bBluRay = c.bluRay;
    Job* bad = addJob(3, c.type, c.disc, std::string("Bad ") + c.name);
    bad->rec.bLabeled = c.labelled;
    if (!c.dataLines) jobfile::save(bad->rec.szJobFile, {{"JOBTYPE", c.type}});
    if (c.imageBytes) {
      const auto image = testenv::root() / "bad.iso";
      ASSERT_TRUE(plat::atomicReplace(image, std::string(c.imageBytes) + std::string(40000, 'x')));
      plat::copyToField(bad->rec.szImageFile, image.string());
    }
    addJob(1, "Burn Data", "DVD", std::string("After ") + c.name);
    const std::uint64_t after = serial;
    engine->jobQueued(*bad);
    answer(kRobot, "Reserve", "OK");
    // The only load, if any, is the next job's, sent after the abort.
    Job* next = queues.findJobBySerial(after);
    EXPECT_LE(loads(), 1) << "a disc was loaded for a job that cannot succeed";
    if (loads() == 1) {
      EXPECT_EQ(next->rec.status(), JobStatus::Processing);
    }
    // An unlabelled job runs on the same robot.
    if (c.labelled) {
      EXPECT_EQ(loads(), 1);
    }
    EXPECT_TRUE(ports.userLogHas("is aborted by error."));
    EXPECT_TRUE(ports.userLogHas(c.why));
    ASSERT_FALSE(queues.history()->JobList.empty());
    const Job& ended = *queues.history()->JobList.front();
    EXPECT_EQ(ended.rec.status(), JobStatus::Aborted);
    EXPECT_EQ(JobStateFile::read(ended.stateFile)->status(), JobStatus::Aborted);
    // The next job met the same robot: aborted too, or running.
    if (next) queues.removeJob(*next);
    ports.started.clear();
    ports.user.clear();
    robot->bRobotReserved = false;
    robot->bJobProcessing = false;
    renewEngine();
  }
  // With nothing wrong, the job after an aborted one runs.
  robot->szStyle = "Writer only";
  ports.missingTool = Tool::Ulvic;
  Job* bad = addJob(3, "Burn Hologram", "DVD", "Bad again");
  addJob(1, "Burn Data", "DVD", "Good");
  engine->jobQueued(*bad);
  answer(kRobot, "Reserve", "OK");
  EXPECT_EQ(job()->rec.status(), JobStatus::Processing);
  EXPECT_EQ(loads(), 1);
}

// A data job with a large job file (a million files would take a second
// and more) has its files measured off the engine's thread, once, when it
// starts: no disc moves until they are known to fit, one that cannot fit
// ends Aborted, and one canceled meanwhile ends without a disc.
TEST_F(EngineTest, ALargeDataJobIsMeasuredOffTheEngineThreadBeforeAnyDiscMoves) {
  const fs::path small = testenv::root() / "small.bin";
  const fs::path big = testenv::root() / "big.bin";
  ASSERT_TRUE(plat::atomicReplace(small, "x"));
  std::ofstream(big).close();
  fs::resize_file(big, 5121ull << 20);  // sparse: nothing is read
  struct Case {
    const char* name;
    fs::path source;
    bool cancel;
    JobStatus status;
  };
  const Case cases[] = {{"fits", small, false, JobStatus::Processing},
                        {"too big", big, false, JobStatus::Aborted},
                        {"canceled", small, true, JobStatus::Finished}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    addJob(2, "Burn Data", "DVD", c.name);
    std::vector<jobfile::Line> lines = {{"JOBTYPE", "Burn Data"},
                                        {"DATA", "big.bin<" + c.source.string()}};
    while (lines.size() < 20000) lines.push_back({"DATA", "folder/file.txt<" + small.string()});
    ASSERT_TRUE(jobfile::save(job()->rec.szJobFile, lines));
    ASSERT_GE(fs::file_size(job()->rec.szJobFile), kDataCheckOffThreadBytes);
    reserve();
    // The engine's thread went on while the files are measured.
    EXPECT_EQ(job()->rec.status(), JobStatus::Processing);
    EXPECT_TRUE(job()->preparing);
    EXPECT_EQ(loads(), 0);
    if (c.cancel) {
      ASSERT_TRUE(engine->CancelJob(*job()));
    }
    ASSERT_TRUE(settle([&] { return !job() || !job()->preparing; }));
    ASSERT_TRUE(settleIdle());
    const Job* ended = queues.findJobBySerial(serial);
    if (!ended) ended = queues.history()->JobList.front().get();
    EXPECT_EQ(ended->rec.status(), c.status);
    EXPECT_EQ(loads(), c.status == JobStatus::Processing ? 2 : 0);
    EXPECT_EQ(ports.userLogHas("its files take 5,"), c.status == JobStatus::Aborted);
    if (Job* left = job()) queues.removeJob(*left);
    ports.started.clear();
    ports.user.clear();
    robot->bRobotReserved = false;
    robot->bJobProcessing = false;
    renewEngine();
  }
}

// A data job whose sources or disc paths the data burner cannot take ends
// Aborted with the source or the path named (a control character shown) before
// any disc moves; the DATA forms it takes run. The same check runs in the walk
// of a large job off the engine's thread.
TEST_F(EngineTest, ADataSourceTheBurnerCannotTakeEndsTheJobBeforeAnyDiscMoves) {
  const fs::path file = testenv::root() / "sources" / "file.txt";
  const fs::path folder = testenv::root() / "sources" / "folder";
  const fs::path fifo = testenv::root() / "sources" / "pipe";
  fs::create_directories(folder);
  ASSERT_TRUE(plat::atomicReplace(file, "x"));
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string gone = (testenv::root() / "sources" / "gone.txt").string();
  struct Case {
    const char* name;
    std::vector<jobfile::Line> lines;
    const char* why;    // nothing: the job runs
    std::string named = {};  // the source the reason names
    bool large = false;
  };
  const Case cases[] = {
      {"a FIFO", {{"DATA", "pipe<" + fifo.string()}}, "is a FIFO", fifo.string()},
      {"a folder", {{"DATA", "folder<" + folder.string()}}, "is a folder", folder.string()},
      {"a missing file", {{"DATA", "gone.txt<" + gone}}, "does not exist", gone},
      {"a FIFO in a large job",
       {{"DATA", "pipe<" + fifo.string()}},
       "is a FIFO",
       fifo.string(),
       true},
      {"a TAB in a disc path",
       {{"DATA", "Folder\tA/file.txt<" + file.string()}},
       "holds a control character",
       "its disc path [Folder\\x09A/file.txt]"},
      {"a TAB in a large job's disc path",
       {{"DATA", "Folder\tA/file.txt<" + file.string()}},
       "holds a control character",
       "[Folder\\x09A/file.txt]",
       true},
      {"an escape in an empty folder's name",
       {{"DATA", "a\x1b[2Jb"}},
       "holds a control character",
       "[a\\x1B[2Jb]"},
      {"a folder \"..\"",
       {{"DATA", "../up.txt<" + file.string()}},
       "holds the name",
       "[../up.txt]"},
      {"a file without a name", {{"DATA", "/<" + file.string()}}, "gives the file no name", "[/]"},
      {"a file and an empty folder",
       {{"DATA", "a/file.txt<" + file.string()}, {"DATA", "empty"}},
       nullptr},
      {"a missing file left out",
       {{"OPTION", "IGNORE MISSING FILE"},
        {"DATA", "gone.txt<" + gone},
        {"DATA", "b<" + file.string()}},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    addJob(2, "Burn Data", "DVD", c.name);
    std::vector<jobfile::Line> lines = {{"JOBTYPE", "Burn Data"}};
    if (c.large)
      while (lines.size() < 20000) lines.push_back({"DATA", "folder/file.txt<" + file.string()});
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    ASSERT_TRUE(jobfile::save(job()->rec.szJobFile, lines));
    reserve();
    ASSERT_TRUE(settle([&] { return !job() || !job()->preparing; }));
    ASSERT_TRUE(settleIdle());
    const Job* ended = queues.findJobBySerial(serial);
    if (!ended) ended = queues.history()->JobList.front().get();
    if (c.why) {
      EXPECT_EQ(ended->rec.status(), JobStatus::Aborted);
      EXPECT_EQ(loads(), 0);
      EXPECT_TRUE(ports.userLogHas(c.why));
      EXPECT_TRUE(ports.userLogHas(c.named));
    } else {
      EXPECT_EQ(ended->rec.status(), JobStatus::Processing);
      EXPECT_EQ(loads(), 2);
    }
    if (Job* left = job()) queues.removeJob(*left);
    ports.started.clear();
    ports.user.clear();
    robot->bRobotReserved = false;
    robot->bJobProcessing = false;
    renewEngine();
  }
}

TEST_F(EngineTest, TheDiscCheckDecidesBurnEraseOrReject) {
  struct Case {
    const char* name;
    std::string type, disc, option, discType, info;
    const char* expect;  // "burn", "erase" or the reject's log text
  };
  const Case cases[] = {
      {"empty drive", "Burn Data", "DVD", "", "Empty", "", "Reject Writer [E:] with Empty"},
      {"wrong kind", "Burn Data", "CD", "AUTOERASE", "DVD+RW", "x\nUsed Space=1",
       "[CD] disc required, not DVD+RW"},
      {"small BD XL", "Burn Data", "BD XL", "", "BD-R", "Blank\n46196.00 MB",
       "E: disc is not BD XL"},
      {"big BD XL", "Burn Data", "BD XL", "", "BD-R", "Blank\n92394.00 MB", "burn"},
      {"used, no erase", "Burn Data", "DVD", "", "DVD-R", "Label\nUsed Space=5",
       "Reject Writer [E:] when is not Auto-erase to DVD-R"},
      {"used, not erasable", "Burn Data", "DVD", "AUTOERASE", "DVD-R", "Label\nUsed Space=5",
       "Reject Writer [E:] when is Auto-erase to DVD-R"},
      {"used rewritable", "Burn Data", "CD", "AUTOERASE", "CD-RW", "Label\nUsed Space=5", "erase"},
      // Read by the answer's form: a disc labelled "Blank" is a used disc.
      {"used, labelled Blank", "Burn Data", "DVD", "", "DVD-R", "Blank\nUsed Space=5",
       "Reject Writer [E:] when is not Auto-erase to DVD-R"},
      {"image ignores kind", "Burn Image", "CD", "", "DVD-R", "Blank\n4489.00 MB", "burn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Job* j = addJob(1, c.type, c.disc, c.name);
    j->rec.bAutoErase = c.option == "AUTOERASE";
    const std::size_t before = ports.started.size();
    engine->jobQueued(*j);
    answer(kRobot, "Reserve", "OK");
    answer("E:", "load", "OK", " ");
    engine->OnDiscReady('E', true);
    ASSERT_TRUE(settle([&] {
      return ports.count(Tool::Testrel) > 0 && ports.started.back().tool == Tool::Testrel;
    }));
    engine->TestrelNotify(rec("Testrel", "E:", "", c.discType, c.info));
    const std::string expect = c.expect;
    if (expect == "burn") {
      ASSERT_TRUE(settle([&] { return ports.started.back().tool != Tool::Testrel; }));
      const Tool burner = c.type == "Burn Image" ? Tool::Corvath : Tool::Trimbel;
      EXPECT_EQ(ports.started.back().tool, burner);
    } else if (expect == "erase") {
      const auto& eraser = ports.started.back();
      EXPECT_EQ(eraser.tool, Tool::Eraser);
      EXPECT_EQ(eraser.value("--CALLER"), "ZR_Spooler:");
      EXPECT_EQ(eraser.value("--action"), "erase");
      EXPECT_EQ(eraser.value("--target"), "E:");
    } else {
      EXPECT_TRUE(ports.userLogHas(expect));
      EXPECT_EQ(ports.robotCommands().back(), "reject E:");
    }
    EXPECT_GT(ports.started.size(), before);
    // Clear the stage for the next case: a fresh engine has idle writers.
    queues.removeJob(*queues.findJobBySerial(serial));
    renewEngine();
    robot->bRobotReserved = false;
    robot->bJobProcessing = false;
    ports.started.clear();
    ports.user.clear();
  }
}

TEST_F(EngineTest, AnErasedDiscIsCheckedAgainAndBurned) {
  Job* j = addJob(1, "Burn Data", "CD");
  j->rec.bAutoErase = true;
  reserve();
  answer("E:", "load", "OK", " ");
  engine->OnDiscReady('E', true);
  ASSERT_TRUE(settle([&] { return ports.count(Tool::Testrel) == 1; }));
  engine->TestrelNotify(rec("Testrel", "E:", "", "CD-RW", "Label\nUsed Space=5"));
  ASSERT_EQ(ports.started.back().tool, Tool::Eraser);
  engine->HandleEraserReply(rec("Eraser", "E:", "Ereasing", "OK"));
  ASSERT_TRUE(settle([&] { return !ports.driveWatchOff('E'); }));
  engine->OnDiscReady('E', true);
  ASSERT_TRUE(settle([&] { return ports.count(Tool::Testrel) == 2; }));
  engine->TestrelNotify(rec("Testrel", "E:", "", "CD-RW", "Blank\n700.00 MB"));
  EXPECT_TRUE(settle([&] { return ports.count(Tool::Trimbel) == 1; }));
}

TEST_F(EngineTest, RobotFailuresFollowTheirPaths) {
  addJob(3);
  reserve();
  // "Has disc": the foreign disc is rejected and does not count.
  answer("E:", "load", "Error", "Has disc");
  EXPECT_EQ(ports.robotCommands().back(), "reject E:");
  answer("E:", "reject", "OK");
  EXPECT_EQ(robot->nDiscsInRobot, 0);
  EXPECT_EQ(ports.robotCommands().back(), "load E:");
  // "No disc": out of discs; nothing more happens without the retry.
  answer("F:", "load", "Error", "No disc");
  EXPECT_EQ(job()->rec.status(), JobStatus::OutOfDiscs);
  EXPECT_TRUE(ports.userLogHas("There is no disc to load to F:"));
  // A failed unload: the burned disc stays a copy and waits in the writer;
  // the job waits as Pending, and "Process" sends the unload again.
  burnDisc('E');
  EXPECT_EQ(job()->rec.nDoneDiscs, 1);
  answer("E:", "unload", "Error", "Tray Locked");
  EXPECT_EQ(job()->rec.nDoneDiscs, 1);
  EXPECT_EQ(stateFileDone(), 1);
  EXPECT_EQ(job()->rec.status(), JobStatus::Pending);
  EXPECT_EQ(engine->writer('E' - 'A').state(), kWriterUnloadWaits);
  EXPECT_TRUE(ports.userLogHas("Failed to unload disc from [E:]"));
  EXPECT_EQ(ports.robotCommands().back(), "unload E:") << "no release with a disc in the robot";
  const std::size_t before = ports.robotCommands().size();
  queues.setStatus(*job(), JobStatus::Waiting);  // "Process"
  engine->ProcessNextJob(kRobot);
  EXPECT_EQ(ports.robotCommands().at(before), "unload E:");
  EXPECT_EQ(engine->writer('E' - 'A').state(), kWriterUnloadSent);
  answer("E:", "unload", "OK");
  EXPECT_EQ(job()->rec.nDoneDiscs, 1);
}

// The robot library answers a load "Has disc" while the writer is empty;
// the reject of that disc finds none ("Error", the tray left open). The
// drive is asked with its tray closed: empty, the writer takes the next
// disc and the job ends with its copies. A drive that holds the disc still
// holds the job, as a failed reject does.
TEST_F(EngineTest, ARejectOfADiscThatIsNotThereIsSettledByAskingTheDrive) {
  addJob(2);
  reserve();
  answer("E:", "load", "Error", "Has disc");
  ASSERT_EQ(ports.robotCommands().back(), "reject E:");
  ports.discInClosed['E' - 'A'] = false;  // the open tray cannot tell
  answer("E:", "reject", "Error");
  ASSERT_TRUE(settle([&] { return ports.robotCommands().back() == "load E:"; }));
  EXPECT_TRUE(ports.userLogHas("The reject from E: failed, but the drive holds no disc"));
  EXPECT_EQ(job()->rec.status(), JobStatus::Processing);
  EXPECT_FALSE(robot->bHasDiscMark);
  EXPECT_EQ(robot->nDiscsInRobot, 0);
  burnDisc('F');
  answer("F:", "unload", "OK");
  burnDisc('E');
  answer("E:", "unload", "OK");
  ASSERT_EQ(queues.history()->JobList.size(), 1u);
  EXPECT_EQ(queues.history()->JobList.front()->rec.status(), JobStatus::Finished);
  EXPECT_EQ(queues.history()->JobList.front()->rec.nDoneDiscs, 2);

  answer(kRobot, "Release", "OK");
  addJob(1, "Burn Data", "DVD", "Second");
  reserve();
  answer("E:", "load", "Error", "Has disc");
  ports.discInClosed['E' - 'A'] = true;
  answer("E:", "reject", "Error");
  ASSERT_TRUE(settle([&] { return job()->rec.status() == JobStatus::Pending; }));
  EXPECT_TRUE(ports.userLogHas("Failed to reject disc from [E:]"));
}

// A robot named by more than the answer's device field holds (a robot whose
// EEPROM cannot be read is named by its model and "[E]"): its reservation
// and release answers name it whole on the info's last line.
TEST_F(EngineTest, ARobotNamedLongerThanTheDeviceFieldIsSeenReservedAndReleased) {
  const std::string longId = "Velmora DiscRobot 3000 (simulated) [E]";
  robot = queues.addAutoloaderQueue(longId, longId, "Velmora DiscRobot");
  ASSERT_NE(robot, nullptr);
  robot->szStyle = "Writer only";
  for (char letter : {'E', 'F'}) plat::copyToField(writers[letter - 'A'].szAutoloaderKey, longId);
  renewEngine();
  addJob(2);
  engine->jobQueued(*job());
  ASSERT_EQ(ports.robotCommands().back(), "Reserve " + longId);
  const std::string cut = longId.substr(0, 31);
  answer(cut, "Reserve", "OK", longId);
  EXPECT_TRUE(robot->bRobotReserved);
  EXPECT_EQ(job()->rec.status(), JobStatus::Processing);
  EXPECT_EQ(loads(), 2);
  burnDisc('E');
  answer("E:", "unload", "OK");
  burnDisc('F');
  answer("F:", "unload", "OK");
  ASSERT_EQ(queues.history()->JobList.size(), 1u);
  EXPECT_EQ(queues.history()->JobList.front()->rec.nDoneDiscs, 2);
  ASSERT_EQ(ports.robotCommands().back(), "Release " + longId);
  answer(cut, "Release", "OK", longId);
  EXPECT_FALSE(robot->bRobotReserved);
  EXPECT_TRUE(ports.userLogHas("Autoloader " + longId + " released"));
}

TEST_F(EngineTest, OutOfDiscsRetriesByItselfOnceAutoCheckIsOn) {
  addJob(1);
  robot->szStyle = "Writer only";
  writers['F' - 'A'] = {};  // one writer
  reserve();
  answer("E:", "load", "Error", "No disc");
  EXPECT_EQ(job()->rec.status(), JobStatus::OutOfDiscs);
  EXPECT_EQ(ports.robotCommands().back(), "Release " + kRobot);
  answer(kRobot, "Release", "OK");
  ASSERT_TRUE(settleIdle(plat::scaled(3000)));
  EXPECT_EQ(loads(), 1);  // no retry while it is off
  engine->setAutoCheckDisc(true);
  // The released robot is taken again before the load.
  const std::string reserveAgain = "Reserve " + kRobot;
  ASSERT_TRUE(settle([&] { return ports.robotCommands().back() == reserveAgain; }));
  EXPECT_EQ(job()->rec.status(), JobStatus::Processing);
  answer(kRobot, "Reserve", "OK");
  EXPECT_EQ(loads(), 2);
  // Still empty: it keeps trying, and tells the listeners. A retry while the
  // release travels waits for its answer: no load goes to a robot that is
  // being released.
  answer("E:", "load", "Error", "No disc");
  EXPECT_EQ(ports.robotCommands().back(), "Release " + kRobot);
  ASSERT_TRUE(settleIdle(plat::scaled(3000)));  // the retry's turn has come
  EXPECT_EQ(loads(), 2);
  answer(kRobot, "Release", "OK");
  ASSERT_TRUE(settle([&] { return ports.robotCommands().back() == reserveAgain; }));
  answer(kRobot, "Reserve", "OK");
  EXPECT_EQ(loads(), 3);
  ASSERT_TRUE(settle([&] { return !ports.sent.empty(); }));
  EXPECT_EQ(plat::senderText(ports.sent.front()), "Kestrin");
  EXPECT_EQ(plat::resultText(ports.sent.front()), "No disc");
}

TEST_F(EngineTest, WaitsEndByTheirTimeOuts) {
  addJob(1);
  robot->szStyle = "Writer only";
  writers['F' - 'A'] = {};
  reserve();
  // A disc that is never reported: rejected after six detection ticks.
  answer("E:", "load", "OK", " ");
  for (int i = 0; i < 6; ++i) engine->tmrDiscReadyTimeoutTimer();
  EXPECT_TRUE(ports.userLogHas("E: failed to detect disc"));
  EXPECT_EQ(ports.robotCommands().back(), "reject E:");
  answer("E:", "reject", "OK");
  // A disc-information tool that never answers: the watchdog ends the job.
  answer("E:", "load", "OK", " ");
  engine->OnDiscReady('E', true);
  ASSERT_TRUE(settle([&] { return ports.count(Tool::Testrel) == 1; }));
  for (int i = 0; i < 8; ++i) engine->tmrSystemTimeoutCheckTimer();
  EXPECT_EQ(job()->rec.status(), JobStatus::Aborted);
  EXPECT_EQ(ports.robotCommands().back(), "reject E:");
}

TEST(RecordPumpTest, HandsMessagesOverInOrderOneAtATime) {
  testenv::qtApp();
  std::vector<std::string> seen;
  PumpHandlers handlers;
  bool inside = false;
  const auto note = [&](const std::string& what) {
    EXPECT_FALSE(inside) << "handlers overlapped";
    inside = true;
    seen.push_back(what);
    QCoreApplication::processEvents();  // a handler that lets events run
    inside = false;
  };
  handlers.autoloader = [&](const plat::NotifyMessage& m) { note("A " + plat::actionText(m)); };
  handlers.burner = [&](const plat::NotifyMessage& m) { note("B " + plat::senderText(m)); };
  handlers.testrel = [&](const plat::NotifyMessage&) { note("T"); };
  handlers.command = [&](const std::string& text) { note("C " + text); };
  handlers.plainUserLine = [&](const std::string& line) { note(line); };
  RecordPump pump(handlers);
  const auto record = [](const std::string& sender, const std::string& action) {
    return frame::QueuedMessage{plat::COPYDATA_NOTIFY, rec(sender, "E:", action, "OK"), ""};
  };
  pump.post(record("Autoloader", "load"));
  pump.post(record("Autoloader", "unload"));
  pump.post(record("Grevik", "x"));
  pump.post(record("Trimbor", "Burning"));
  pump.post({plat::COPYDATA_ARGUMENTS, std::nullopt, "--SOURCE a.ovj"});
  pump.post({plat::COPYDATA_LABEL_FILE, std::nullopt, "label"});
  pump.post({77, std::nullopt, ""});
  pump.post(record("Testrel", ""));
  testenv::waitFor(
      [&] {
        testenv::pumpEvents();
        return pump.pending() == 0;
      },
      std::chrono::seconds(5));
  EXPECT_EQ(seen, (std::vector<std::string>{"A load", "A unload", "B Trimbor", "C --SOURCE a.ovj",
                                            "default ???", "T"}));
}

}  // namespace

// A robot that comes online resumes only the jobs held by its being offline
// (or by the end of the program); a job the user canceled or whose robot
// command failed keeps waiting for "Process", also after a second coming.
TEST_F(EngineTest, ARobotOnlineResumesOnlyJobsHeldByItsAbsence) {
  Job* held = addJob(1, "Burn Data", "DVD", "Held");
  held->rec.setStatus(JobStatus::Pending);
  held->resumeWhenOnline = true;
  Job* canceled = addJob(1, "Burn Data", "DVD", "Canceled");
  canceled->rec.setStatus(JobStatus::Pending);
  engine->robotOnline(kRobot);
  EXPECT_EQ(held->rec.status(), JobStatus::Waiting);
  EXPECT_EQ(canceled->rec.status(), JobStatus::Pending);
  EXPECT_EQ(ports.robotCommands(), std::vector<std::string>{"Reserve " + kRobot});
  held->rec.setStatus(JobStatus::Pending);  // held again by a failed command
  engine->robotOnline(kRobot);
  EXPECT_EQ(held->rec.status(), JobStatus::Pending);
}

// "Cancel" on a Waiting job holds it until "Process": its state file says
// so, and neither a robot coming online nor a restart starts it again.
TEST_F(EngineTest, ACanceledWaitingJobStaysHeldAcrossARestart) {
  Job* j = addJob(2);
  ASSERT_TRUE(engine->CancelJob(*j));
  EXPECT_EQ(j->rec.status(), JobStatus::Pending);
  const auto saved = JobStateFile::read(j->stateFile);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status(), JobStatus::Pending);
  EXPECT_EQ(saved->nHeldBy, JobRecord::kHeldByUser);
  engine->robotOnline(kRobot);
  EXPECT_EQ(j->rec.status(), JobStatus::Pending);
  EXPECT_TRUE(ports.robotCommands().empty());

  // The next run of the program loads it held, and "Process" ends the hold.
  QueueData next;
  RobotQueue* again = next.addAutoloaderQueue(kRobot, "Robot One", "Velmora DiscRobot");
  ASSERT_EQ(again->JobList.size(), 1u);
  Job& loaded = *again->JobList.front();
  EXPECT_EQ(loaded.rec.status(), JobStatus::Pending);
  EXPECT_FALSE(loaded.resumeWhenOnline);
  next.setStatus(loaded, JobStatus::Waiting);
  EXPECT_EQ(loaded.rec.nHeldBy, JobRecord::kHeldByEngine);
}

// "Cancel" on a running job: no further load, a disc no burner has started
// on leaves unburned by the reject place, the disc being burned finishes as
// a copy, and once the robot is empty the job is in the history and the next
// job starts.
TEST_F(EngineTest, ACanceledRunningJobEmptiesTheRobotThenTheNextJobStarts) {
  addJob(5, "Burn Data", "DVD", "Canceled");
  const std::uint64_t canceled = serial;
  addJob(1, "Burn Data", "DVD", "Next");
  const std::uint64_t next = serial;
  serial = canceled;
  reserve();
  ASSERT_EQ(loads(), 2);
  answer("E:", "load", "OK", " ");
  engine->OnDiscReady('E', true);
  ASSERT_TRUE(settle([&] { return ports.count(Tool::Testrel) == 1; }));
  engine->TestrelNotify(rec("Testrel", "E:", "", "DVD-R", "Blank\n4489.00 MB"));
  ASSERT_TRUE(settle([&] { return ports.count(Tool::Trimbel) == 1; }));
  answer("F:", "load", "OK", " ");  // F's disc waits for its detection

  ASSERT_TRUE(engine->CancelJob(*job()));
  EXPECT_EQ(job()->rec.status(), JobStatus::Canceling);
  EXPECT_EQ(JobStateFile::read(job()->stateFile)->status(), JobStatus::Canceling);
  EXPECT_FALSE(engine->CancelJob(*job()));

  engine->OnDiscReady('F', true);
  EXPECT_EQ(ports.robotCommands().back(), "reject F:");
  answer("F:", "reject", "OK");
  EXPECT_EQ(loads(), 2) << "a canceled job took a further disc";
  EXPECT_EQ(ports.count(Tool::Testrel), 1) << "the canceled job's disc was checked";

  engine->HandleBurnerReply(rec("Trimbor", "E:", "Burning", "OK", "100"));
  EXPECT_EQ(ports.robotCommands().back(), "unload E:");
  answer("E:", "unload", "OK");
  ASSERT_EQ(queues.history()->JobList.size(), 1u);
  const Job& ended = *queues.history()->JobList.front();
  EXPECT_EQ(ended.rec.status(), JobStatus::Finished);
  EXPECT_EQ(ended.rec.nDoneDiscs, 1);
  EXPECT_EQ(queues.findJobBySerial(next)->rec.status(), JobStatus::Processing);
  EXPECT_EQ(ports.robotCommands().back(), "load E:");
}

// A job canceled while nothing of it is in the robot ends at once; a job
// out of discs goes on with "Continue", the robot reserved again first.
TEST_F(EngineTest, CancelWithAnEmptyRobotEndsAtOnceAndContinueReservesAgain) {
  robot->szStyle = "Writer only";
  writers['F' - 'A'] = {};
  addJob(2, "Burn Data", "DVD", "Empty bin");
  reserve();
  answer("E:", "load", "Error", "No disc");
  ASSERT_EQ(job()->rec.status(), JobStatus::OutOfDiscs);
  answer(kRobot, "Release", "OK");
  EXPECT_FALSE(robot->bRobotReserved);

  ASSERT_TRUE(engine->ContinueJob(*job()));
  EXPECT_EQ(job()->rec.status(), JobStatus::Processing);
  EXPECT_EQ(loads(), 1) << "a load was sent before the robot was reserved again";
  EXPECT_EQ(ports.robotCommands().back(), "Reserve " + kRobot);
  answer(kRobot, "Reserve", "OK");
  EXPECT_EQ(loads(), 2);
  answer("E:", "load", "Error", "No disc");
  answer(kRobot, "Release", "OK");

  ASSERT_TRUE(engine->CancelJob(*job()));
  EXPECT_EQ(queues.findJobBySerial(serial), nullptr);
  ASSERT_EQ(queues.history()->JobList.size(), 1u);
  EXPECT_EQ(queues.history()->JobList.front()->rec.status(), JobStatus::Finished);
}

// A job that moves to the history takes the files the queue manager made
// for it: the job file, the merge-field file, the design copy, the audio
// copies and the burn results; the user's own audio file stays.
TEST_F(EngineTest, AJobsTemporariesGoWithItToTheHistory) {
  Job* j = addJob(1, "Burn Audio", "CD", "Audio");
  const fs::path jobFile = j->rec.szJobFile;
  const fs::path folder = jobFile.parent_path();
  const fs::path own = testenv::root() / "own.wav";
  const fs::path copy = folder / "tmp~1_20240101120000.wav";
  std::ofstream(own) << "RIFF";
  std::ofstream(copy) << "RIFF";
  ASSERT_TRUE(jobfile::save(jobFile, {{"JOBTYPE", "Burn Audio"},
                                      {"AUDIOPATH", copy.string() + "|Title"},
                                      {"AUDIOPATH", own.string()}}));
  std::string base = jobFile.string();
  base.resize(base.size() - 3);
  std::ofstream(base + "txt") << "\"field\"\n";
  std::ofstream(base + "jvd") << "design";
  ASSERT_TRUE(suite::writeBurnResult(suite::burnResultFile(jobFile, "E:"),
                                     {1, "Sundral", "burn", "OK", ""}));
  engine->MoveJobToHistory(*j);
  ASSERT_EQ(queues.history()->JobList.size(), 1u);
  for (const fs::path& gone : {jobFile, fs::path(base + "txt"), fs::path(base + "jvd"), copy,
                               suite::burnResultFile(jobFile, "E:")})
    EXPECT_FALSE(fs::exists(gone)) << gone;
  EXPECT_TRUE(fs::exists(own));
}
