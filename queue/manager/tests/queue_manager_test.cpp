// The queue manager's owner in-process, without a window: the queues follow
// the robots a "Check" answer lists (a queue per robot, the "Refresh"
// broadcast, the held jobs of a robot that comes online go on), the
// program's own first command waits for the first scan and takes the command
// road, the windows it asks for, and its end.
#include "queue/manager/queue_manager.h"

#include <gtest/gtest.h>

#include "queue/manager/tests/manager_fixture.h"
#include "tests/support/listener.h"

using namespace managertest;
using enginetest::settle;
using enginetest::settleFor;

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
  settleFor(200);
  EXPECT_EQ(started.size(), starts);
  for (const auto& message : listener.takeAll()) EXPECT_FALSE(isRefresh(message.record()));
}

TEST_F(QueueManagerTest, TheOwnFirstCommandWaitsForTheFirstScanThenTakesTheCommandRoad) {
  addOnlineRobot();
  const fs::path job = writeJob("first.ovj");
  start({"--SOURCE", job.string()});
  EXPECT_EQ(manager->viewMode(), 1);
  const fs::path stateFile = JobStateFile::pathForJob(job);
  settleFor(300);  // many turns of the 1,000 ms (scaled) timer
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
    settleFor(50);
    manager->handleCommandText("x");
    settleFor(50);
    if (c.windows) {
      EXPECT_EQ(views, (std::vector<ViewRequest>{ViewRequest::Current, ViewRequest::Advanced}));
    } else {
      EXPECT_TRUE(views.empty());
    }
    manager.reset();
  }
}

TEST_F(QueueManagerTest, TheEndOfTheRobotsManagerClosesOnce) {
  start();
  receive(plat::makeNotify("Autoloader", "", "Terminate", "Error", ""));
  ASSERT_TRUE(settle([&] { return closes == 1; }));
  manager->close();
  EXPECT_EQ(closes, 1);
}
