// Closing rules and the tray through the queue manager's owner: the first
// close goes to the tray, a close from the tray and "Exit" ask once per
// running job, a No keeps the program and shows that job's robot, and a
// second start brings the window back (the next close goes to the tray
// again).
#include <gtest/gtest.h>

#include "queue/manager/tests/manager_fixture.h"

using namespace managertest;
using enginetest::settle;
using enginetest::settleIdle;

namespace {

const std::string kSecondRobot = "20240101000002";

class ClosingTest : public QueueManagerTest {
 protected:
  void SetUp() override {
    QueueManagerTest::SetUp();
    addOnlineRobot();
    addRobot(kSecondRobot, "Robot Two", {"F:"});
  }
  void startWatching(std::vector<std::string> args = {}) {
    start(std::move(args));
    QObject::connect(manager.get(), &QueueManager::trayRequested, [this] { ++trays; });
  }
  // A job in a robot's list with that status (no files: the rules only read
  // the lists).
  std::uint64_t listJob(const std::string& robotId, const std::string& title, JobStatus status) {
    JobRecord r;
    plat::copyToField(r.szJobTitle, title);
    plat::copyToField(r.szJobType, "Burn Data");
    r.nCopies = 1;
    r.setStatus(status);
    return manager->queues()
        .addJob(*manager->queues().robot(robotId), r, testenv::root() / (title + ".jif"))
        ->serial;
  }
  // Answers the exit question with `answers` in turn, noting whom it asked.
  QueueManager::ExitQuestion answering(std::vector<bool> answers) {
    return [this, answers](const Job& job) {
      asked.push_back(job.rec.szJobTitle);
      return answers.at(asked.size() - 1);
    };
  }

  int trays = 0;
  std::vector<std::string> asked;
};

}  // namespace

TEST_F(ClosingTest, TheFirstCloseGoesToTheTrayAndACloseFromTheTrayEndsAnIdleProgram) {
  startWatching();
  EXPECT_EQ(manager->viewMode(), 2);
  EXPECT_FALSE(manager->mayClose(answering({})));
  EXPECT_EQ(trays, 1);
  EXPECT_TRUE(manager->inTray());
  EXPECT_EQ(manager->viewMode(), 1);
  EXPECT_EQ(closes, 0);

  EXPECT_TRUE(manager->mayClose(answering({})));
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(closes, 1);
}

TEST_F(ClosingTest, ASecondStartBringsTheWindowBackAndTheNextCloseGoesToTheTrayAgain) {
  startWatching();
  ASSERT_TRUE(settle([&] { return !views.empty(); }));  // the start shows its view
  views.clear();
  ASSERT_FALSE(manager->mayClose(answering({})));
  // A start without arguments brings the advanced view; one with a command
  // the view of the current mode.
  manager->handleCommandText("");
  EXPECT_EQ(views, std::vector<ViewRequest>{ViewRequest::Advanced});
  EXPECT_FALSE(manager->inTray());
  EXPECT_FALSE(manager->mayClose(answering({})));
  EXPECT_EQ(trays, 2);
  manager->handleCommandText("--CHECKQUEUE 1");
  EXPECT_EQ(views.back(), ViewRequest::Current);
  EXPECT_FALSE(manager->inTray());
  EXPECT_EQ(closes, 0);
}

TEST_F(ClosingTest, ACloseFromTheTrayNeverEndsARunningJobWithoutAsking) {
  startWatching();
  listJob(kRobot, "burning", JobStatus::Processing);
  ASSERT_FALSE(manager->mayClose(answering({})));
  EXPECT_FALSE(manager->mayClose(answering({false})));
  EXPECT_EQ(asked, std::vector<std::string>{"burning"});
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(manager->mayClose(answering({false, true})));
  EXPECT_EQ(closes, 1);
}

TEST_F(ClosingTest, ExitAsksOncePerRunningJobAndANoShowsThatJobsRobot) {
  startWatching();
  receive(checkAnswer());
  ASSERT_TRUE(settle([&] { return manager->queues().robot(kSecondRobot)->online(); }));
  listJob(kRobot, "waiting", JobStatus::Waiting);
  listJob(kRobot, "first", JobStatus::Processing);
  listJob(kSecondRobot, "second", JobStatus::OutOfDiscs);
  listJob(kSecondRobot, "held", JobStatus::Pending);
  ASSERT_FALSE(manager->mayClose(answering({})));  // to the tray
  views.clear();
  selected.clear();

  EXPECT_FALSE(manager->popExitClick(answering({true, false})));
  EXPECT_EQ(asked, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(selected, std::vector<std::string>{kSecondRobot});
  EXPECT_EQ(views, std::vector<ViewRequest>{ViewRequest::Advanced});
  EXPECT_FALSE(manager->inTray());
  EXPECT_EQ(closes, 0);

  asked.clear();
  EXPECT_TRUE(manager->popExitClick(answering({true, true})));
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(manager->viewMode(), 2);
  EXPECT_EQ(closes, 1);
}

TEST_F(ClosingTest, ExitWithNoRunningJobAndTheScriptModeEndWithoutAQuestion) {
  startWatching();
  listJob(kRobot, "held", JobStatus::Pending);
  EXPECT_TRUE(manager->popExitClick(answering({})));
  EXPECT_EQ(closes, 1);
  manager.reset();

  closes = 0;
  startWatching({"--CHECKQUEUE", "1", "ZR-Script"});
  listJob(kRobot, "burning", JobStatus::Processing);
  EXPECT_TRUE(manager->mayClose(answering({})));
  EXPECT_EQ(trays, 0);
  EXPECT_EQ(closes, 1);
}
