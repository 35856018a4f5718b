// The robots manager's engine when its robot library cannot start: every
// caller it knows is told "Terminate" once, whether its command came before
// or after the failure, and the engine asks to close.
//
// A command handed over before the engine starts its robot thread is surely
// answered before the library's start fails, as one taken while the start is
// still under way may be.
#include <gtest/gtest.h>

#include "robots/engine/robot_manager.h"
#include "robots/tests/harnel_fixture.h"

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

  // Taken before the library's start has failed: answered as usual.
  auto first = early.next();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->action, "Check");
  EXPECT_EQ(first->result, "OK");

  // The start fails: the caller known by then is told, and the engine closes.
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
  manager.FormClose();
  auto queuedTold = queued.next();
  ASSERT_TRUE(queuedTold);
  EXPECT_EQ(queuedTold->action, "Terminate");

  // Answers go out in order, so nothing more for the first caller is coming.
  EXPECT_FALSE(early.next(0ms));
  EXPECT_EQ(manager.callers().size(), 1u);
}

}  // namespace
}  // namespace harneltest
