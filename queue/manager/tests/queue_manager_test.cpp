// The queue manager's owner in-process, without a window: the queues follow
// the robots a "Check" answer lists (a queue per robot, the "Refresh"
// broadcast, the held jobs of a robot that comes online go on), the
// program's own first command waits for the first scan and takes the command
// road, the windows it asks for, and its end.
#include "queue/manager/queue_manager.h"

#include <gtest/gtest.h>

#include "platform/core/files.h"
#include "queue/manager/tests/manager_fixture.h"
#include "tests/support/listener.h"

using namespace managertest;
using enginetest::settle;
using enginetest::settleIdle;

TEST_F(QueueManagerTest, ARobotTheCheckListsGetsItsQueueAndItsHeldJobsGoOn) {
  addOnlineRobot();
  // A job the last run left waiting: it comes back held until the robot is online.
  const fs::path job = writeJob("held.ovj");
  JobRecord record;
  plat::copyToField(record.szJobTitle, "held");
  plat::copyToField(record.szJobType, "Burn Data");
  plat::copyToField(record.szJobFile, job.string());
  record.nCopies = 1;
  record.setStatus(JobStatus::Waiting);
  ASSERT_TRUE(JobStateFile::write(JobStateFile::pathForJob(job), record));

  testenv::Listener listener("Queue Listener:");
  ASSERT_TRUE(listener.claimed());

  start();
  RobotQueue* robot = manager->queues().robot(kRobot);
  ASSERT_NE(robot, nullptr);
  EXPECT_FALSE(robot->online());
  EXPECT_EQ(robot->firstJob(JobStatus::Pending)->rec.szJobTitle, std::string("held"));
  manager->handleCommandText("--CALLER \"Queue Listener:\" --CHECKQUEUE x");
  ASSERT_TRUE(settle([&] { return manager->frame().router.listeners().size() == 1; }));

  receive(checkAnswer());
  ASSERT_TRUE(settle([&] { return startedWith("--action Reserve --target " + kRobot); }));
  EXPECT_TRUE(robot->online());
  EXPECT_EQ(robot->szStyle, "Writer only");
  EXPECT_EQ(robot->firstJob(JobStatus::Waiting)->rec.szJobTitle, std::string("held"));
  EXPECT_EQ(selected, std::vector<std::string>{kRobot});
  const auto isRefresh = [](const plat::NotifyMessage& m) {
    return plat::senderText(m) == "Kestrin" && plat::deviceText(m) == "ALL" &&
           plat::actionText(m) == "Refresh";
  };
  EXPECT_TRUE(listener.nextRecord(isRefresh));

  // A second "Check" answer while the robot stays online changes nothing.
  const std::size_t starts = started.size();
  receive(checkAnswer());
  ASSERT_TRUE(settleIdle());
  ASSERT_TRUE(manager->frame().router.relayed(std::chrono::seconds(20)));
  EXPECT_EQ(started.size(), starts);
  for (const auto& message : listener.takeAll()) EXPECT_FALSE(isRefresh(message.record()));
}

TEST_F(QueueManagerTest, TheOwnFirstCommandWaitsForTheFirstScanThenTakesTheCommandRoad) {
  addOnlineRobot();
  const fs::path job = writeJob("first.ovj");
  start({"--SOURCE", job.string()});
  EXPECT_EQ(manager->viewMode(), 1);
  const fs::path stateFile = JobStateFile::pathForJob(job);
  ASSERT_TRUE(settleIdle(3 * plat::scaled(1000)));  // turns of the 1,000 ms timer
  EXPECT_FALSE(fs::exists(stateFile));

  receive(checkAnswer());
  ASSERT_TRUE(settle([&] { return fs::exists(stateFile); }));
  const RobotQueue* robot = manager->queues().robot(kRobot);
  EXPECT_TRUE(std::any_of(robot->JobList.begin(), robot->JobList.end(), [](const auto& j) {
    return std::string(j->rec.szJobTitle) == "first.ovj";
  }));
  EXPECT_FALSE(views.empty());
  EXPECT_EQ(views.back(), ViewRequest::Current);
}

TEST_F(QueueManagerTest, TheScriptModeShowsNoWindowAndAShortCommandOnlyBringsTheWindow) {
  struct Case {
    std::vector<std::string> args;
    bool windows;
  };
  for (const Case& c : {Case{{"--CHECKQUEUE", "1", "ZR-Script"}, false}, Case{{}, true}}) {
    SCOPED_TRACE(c.windows ? "windows" : "script mode");
    views.clear();
    start(c.args);
    EXPECT_EQ(manager->showWindows(), c.windows);
    ASSERT_TRUE(settleIdle());
    manager->handleCommandText("x");
    ASSERT_TRUE(settleIdle());
    if (c.windows) {
      EXPECT_EQ(views, (std::vector<ViewRequest>{ViewRequest::Current, ViewRequest::Advanced}));
    } else {
      EXPECT_TRUE(views.empty());
    }
    manager.reset();
  }
}

// The robots manager ends because its robot library cannot start: the user
// log says why before the queue manager closes, once.
TEST_F(QueueManagerTest, TheEndOfTheRobotsManagerIsExplainedThenClosesOnce) {
  start();
  std::vector<std::string> lines;
  QObject::connect(manager.get(), &QueueManager::userLogLine,
                   [&](const QString& line) { lines.push_back(line.toStdString()); });
  QObject::connect(manager.get(), &QueueManager::closed, [&] { lines.push_back("closed"); });
  receive(plat::makeNotify("Autoloader", "", "Terminate", "Error", ""));
  ASSERT_TRUE(settle([&] { return closes == 1; }));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[lines.size() - 2].find("its robot library could not start"), std::string::npos);
  EXPECT_EQ(lines.back(), "closed");
  manager->close();
  EXPECT_EQ(closes, 1);
}

// A hand-over acknowledged ("receive new job.") lives in memory until the
// job file is read; a program that ends (is killed) meanwhile leaves only
// the job file. The next start reads it as a new job, and the hand-over of
// the same file coming again (a front end's, say) takes nothing twice.
TEST_F(QueueManagerTest, AJobAcknowledgedButNotReadBeforeTheEndIsTakenUpAtTheNextStartOnce) {
  addOnlineRobot();
  start();
  collectUserLog();
  const fs::path job = writeJob("handed.ovj");
  const fs::path stateFile = JobStateFile::pathForJob(job);
  manager->handleCommandText("--SOURCE " + plat::joinCommandLine({job.string()}));
  ASSERT_TRUE(settle([&] { return logged("receive new job."); }));
  // Read only once the robots have been listed: until then it is in memory.
  ASSERT_FALSE(fs::exists(stateFile));
  manager.reset();  // the end of the program, as a kill ends it

  userLog.clear();
  start();
  collectUserLog();
  receive(checkAnswer());
  ASSERT_TRUE(settle([&] { return fs::exists(stateFile); }));
  ASSERT_TRUE(settle([&] { return startedWith("--action Reserve --target " + kRobot); }));
  manager->handleCommandText("--SOURCE " + plat::joinCommandLine({job.string()}));
  ASSERT_TRUE(settleIdle());
  const RobotQueue* robot = manager->queues().robot(kRobot);
  ASSERT_EQ(robot->JobList.size(), 1u);
  EXPECT_EQ(robot->JobList.front()->rec.szJobTitle, std::string("handed.ovj"));
  EXPECT_EQ(robot->JobList.front()->rec.status(), JobStatus::Waiting);
  EXPECT_FALSE(logged("queued already"));
  EXPECT_FALSE(logged("refused"));
}

// A queue deletion pushes every row out, whatever its status (a job that
// cannot run, a job the user held, a waiting one), and ends with "Queue
// Free!"; copies that are no number of copies change nothing, others are
// kept in the state files.
TEST_F(QueueManagerTest, CommandsOnARobotsQueue) {
  addOnlineRobot();
  start();
  collectUserLog();
  // Written once the program runs: a start takes up the job files it finds.
  const fs::path held = writeJob("held.ovj");
  const fs::path other = writeJob("other.ovj");
  const fs::path hologram = writeUnknownTypeJob();
  receive(checkAnswer());
  RobotQueue* robot = manager->queues().robot(kRobot);
  ASSERT_TRUE(settle([&] { return robot->online(); }));
  for (const fs::path& job : {held, other})
    manager->handleCommandText("--SOURCE " + plat::joinCommandLine({job.string()}));
  ASSERT_TRUE(settle([&] { return robot->JobList.size() == 2; }));
  ASSERT_TRUE(settle([&] { return startedWith("--action Reserve --target " + kRobot); }));
  Job& heldJob = *robot->JobList.front();
  ASSERT_TRUE(manager->cancelJob(heldJob));  // the user holds it

  manager->handleCommandText("--CHANGETARGECOPIES " + kRobot + " 0");
  manager->handleCommandText("--CHANGETARGECOPIES " + kRobot + " 2x");
  ASSERT_TRUE(settle([&] { return logged("is not a number of copies"); }));
  ASSERT_TRUE(settleIdle());
  EXPECT_EQ(robot->JobList.size(), 2u);
  manager->handleCommandText("--CHANGETARGECOPIES " + kRobot + " 3");
  ASSERT_TRUE(settle([&] { return heldJob.rec.nCopies == 3; }));
  EXPECT_EQ(JobStateFile::read(heldJob.stateFile)->nCopies, 3);

  manager->handleCommandText("--SOURCE " + plat::joinCommandLine({hologram.string()}));
  ASSERT_TRUE(settle([&] { return robot->JobList.size() == 3; }));
  manager->handleCommandText("--DELETEQUEUE " + kRobot);
  // Every Reserve is answered; a load that is never answered is settled as
  // the robots manager's absence.
  std::size_t answered = 0;
  ASSERT_TRUE(settle([&] {
    const std::size_t reserves = static_cast<std::size_t>(std::count_if(
        started.begin(), started.end(),
        [](const std::string& s) { return s.find("--action Reserve") != std::string::npos; }));
    for (; answered < reserves; ++answered)
      receive(plat::makeNotify("Autoloader", kRobot, "Reserve", "OK", ""));
    return logged("] Queue Free!");
  }));
  EXPECT_TRUE(robot->JobList.empty());
  EXPECT_EQ(manager->queues().history()->JobList.size(), 3u);
}

// Why a job ended reaches a file with the diagnostic log off: every line of
// the user log, the command line first, is kept in the day file of the
// suite's log folder, and no diagnostic log is written.
TEST_F(QueueManagerTest, TheUserLogIsKeptInADayFileWithTheDiagnosticLogOff) {
  addOnlineRobot();
  const fs::path hologram = writeUnknownTypeJob();
  start();
  const std::vector<std::string>& lines = collectUserLog();
  receive(checkAnswer());
  manager->handleCommandText("--SOURCE " + plat::joinCommandLine({hologram.string()}));
  ASSERT_TRUE(settle([&] { return startedWith("--action Reserve --target " + kRobot); }));
  receive(plat::makeNotify("Autoloader", kRobot, "Reserve", "OK", ""));
  ASSERT_TRUE(settle([&] { return logged("unknown job type [Burn Hologram]"); }));

  const fs::path day = manager->userLogFolder() / plat::format("%02d", plat::localNow().tm_mday);
  const std::string file = plat::readFile(day / kUserLogFile).value_or("");
  EXPECT_EQ(file.rfind("Create:", 0), 0u) << file;
  EXPECT_NE(file.find(" " + manager->commandLine() + "\r\n"), std::string::npos) << file;
  for (const std::string& line : lines)
    EXPECT_NE(file.find(line.substr(20) + "\r\n"), std::string::npos) << line;
  EXPECT_FALSE(fs::exists(day / "ZRQueneManager.log"));
}
