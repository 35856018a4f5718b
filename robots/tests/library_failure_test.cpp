// The robots manager's engine when its robot library cannot start: every
// caller it knows is told "Terminate" once, whether its command came before
// or after the failure, and the engine asks to close.
//
// Commands wait for the robot thread's first report, so a command handed
// over before the start is not run on robot tables that were never read:
// its caller is told "Terminate" like every later one, and so is the caller
// of a command the mailbox takes while the program closes.
#include <gtest/gtest.h>

#include "robots/engine/robot_manager.h"
#include "robots/tests/harnel_fixture.h"
#include "robots/tests/in_process.h"

namespace harneltest {
namespace {

using LibraryFailure = HarnelTest;

TEST_F(LibraryFailure, EveryCallerIsToldTerminateOnceWhateverTheOrder) {
  ASSERT_TRUE(world_->setFault("RobotLibraryStart", "400"));
  Caller early("Caller Early");
  Caller late("Caller Late");
  Caller queued("Caller Queued");

  robots::RobotManager manager;
  int closeRequests = 0;
  QObject::connect(&manager, &robots::RobotManager::closeRequested, [&] { ++closeRequests; });
  manager.ReceiveCommand("--caller Caller Early --action Check");
  ASSERT_TRUE(testenv::pumpUntilIdle());  // the command waits for the start

  // The start fails: the command that waited for it is told, and the engine
  // closes.
  manager.start("");
  auto told = early.next();
  ASSERT_TRUE(told);
  EXPECT_EQ(told->action, "Terminate");
  EXPECT_EQ(told->result, "Error");
  EXPECT_EQ(told->info, "Occupied");
  EXPECT_TRUE(pumpUntil([&] { return closeRequests > 0; }));

  // A later caller is told too; one already told is not told again.
  manager.ReceiveCommand("--caller Caller Early --action Check");
  manager.ReceiveCommand("--caller Caller Late --action load --target E:");
  auto lateTold = late.next();
  ASSERT_TRUE(lateTold);
  EXPECT_EQ(lateTold->action, "Terminate");
  EXPECT_EQ(lateTold->device, "E:");

  // A command still queued when the program closes is not left unanswered.
  manager.ReceiveCommand("--caller Caller Queued --action Check");
  manager.shutDown();
  auto queuedTold = queued.next();
  ASSERT_TRUE(queuedTold);
  EXPECT_EQ(queuedTold->action, "Terminate");

  // Answers go out in order, so nothing more for the first caller is coming.
  EXPECT_FALSE(early.next(0ms));
  // No caller was listed: every one of them was told to end instead.
  EXPECT_TRUE(manager.callers().empty());
}

using LibraryFailureInProgram = InProcessHarnel;

// A command the mailbox takes while the program is already on its way to
// close (its starter ended, believing it handed over) is not dropped: its
// caller is told "Terminate" too.
TEST_F(LibraryFailureInProgram, ACommandTakenAsTheProgramClosesIsToldTerminate) {
  ASSERT_TRUE(world_->setFault("RobotLibraryStart", "400"));
  Caller first("Caller First");
  Caller second("Caller Second");
  makeApp({"--caller", "Caller First", "--action", "Check"});
  // The second command reaches the mailbox while the first one runs, the one
  // whose "Terminate" closes the program.
  bool handedIn = false;
  QObject::connect(&app_->engine(), &robots::RobotManager::traceLine, [&](const QString& line) {
    if (handedIn || !line.startsWith("Caller: [Caller First]")) return;
    handedIn = true;
    second.handIn({"--action", "Check"});
  });
  app_->start();

  const auto firstTold = first.next();
  ASSERT_TRUE(firstTold);
  EXPECT_EQ(firstTold->action, "Terminate");
  ASSERT_TRUE(handedIn);
  const auto secondTold = second.next();
  ASSERT_TRUE(secondTold);
  EXPECT_EQ(secondTold->action, "Terminate");
  EXPECT_TRUE(finished_);
}

}  // namespace
}  // namespace harneltest
