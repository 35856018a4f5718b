// The single-instance step: claim a caption, or hand the start's record to
// the program that owns it.
#include "platform/mailbox/handover.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/mailbox/receiver.h"
#include "tests/support/listener.h"
#include "tests/support/test_env.h"

namespace mb = plat::mailbox;
using Outcome = mb::ClaimOrHandOver::Outcome;
using namespace std::chrono_literals;

namespace {

TEST(mailbox_handover, AFreeCaptionIsClaimedAndHeld) {
  auto first = mb::claimOrHandOver("ZR Robot Manager:", 0, "--action Check");
  ASSERT_EQ(first.outcome, Outcome::Claimed) << first.error;
  ASSERT_TRUE(first.claim);
  EXPECT_EQ(first.claim->caption(), "ZR Robot Manager:");
  mb::ClaimError error;
  EXPECT_FALSE(mb::claim("ZR Robot Manager:", &error));
  EXPECT_EQ(error.reason, mb::ClaimError::Taken);
}

TEST(mailbox_handover, ARunningInstanceGetsTheRecordOnce) {
  testenv::Listener owner("ZR_Spooler:");
  ASSERT_TRUE(owner.claimed());

  mb::ClaimOrHandOver second;
  std::thread start([&] { second = mb::claimOrHandOver("ZR_Spooler:", 1002, "--SOURCE job"); });
  start.join();

  EXPECT_EQ(second.outcome, Outcome::HandedOver);
  EXPECT_FALSE(second.claim);
  const auto got = owner.next();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->kind, 1002u);
  EXPECT_EQ(got->bytes, "--SOURCE job");
  EXPECT_FALSE(owner.next(std::chrono::milliseconds(100)));
}

// The owner holds the caption but never takes a message: the start gives up
// after its time-out, and says so.
TEST(mailbox_handover, AnOwnerThatNeverAnswersFailsTheHandOverInTime) {
  auto owner = mb::claim("Deaf Owner:");
  ASSERT_TRUE(owner);
  const auto start = std::chrono::steady_clock::now();
  const auto result = mb::claimOrHandOver("Deaf Owner:", 0, "x", 300ms);
  EXPECT_EQ(result.outcome, Outcome::HandOverFailed);
  EXPECT_FALSE(result.error.empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

// An owner passing its caption on while the start tries to hand over: the
// start claims the caption as soon as it is free instead of failing.
TEST(mailbox_handover, ACaptionFreedMidHandOverIsClaimed) {
  auto owner = mb::claim("Passing On:");
  ASSERT_TRUE(owner);
  // The owner takes nothing: the start's connection waits on its socket.
  // Once it is there, the owner goes.
  std::thread release([&] {
    pollfd waiting{owner->listenFd(), POLLIN, 0};
    ::poll(&waiting, 1, 20000);
    owner.reset();
  });
  const auto result = mb::claimOrHandOver("Passing On:", 0, "x", 20s);
  release.join();
  EXPECT_EQ(result.outcome, Outcome::Claimed) << result.error;
  EXPECT_TRUE(result.claim);
}

// An owner that is closing refuses the record: the start waits for it,
// longer than a hand-over's time-out, and claims the caption once it is free;
// without that extra wait it fails and says why.
TEST(mailbox_handover, AClosingOwnerIsWaitedForAndItsCaptionClaimed) {
  testenv::qtApp();
  for (const bool waits : {false, true}) {
    SCOPED_TRACE(waits);
    auto claimed = mb::claim("Closing Owner:");
    ASSERT_TRUE(claimed);
    auto owner = std::make_unique<mb::Receiver>(std::move(*claimed));
    owner->stopTaking();
    mb::ClaimOrHandOver result;
    std::thread start(
        [&] { result = mb::claimOrHandOver("Closing Owner:", 0, "x", 100ms, waits ? 20s : 0ms); });
    // The owner refused the record, then it closes.
    EXPECT_TRUE(testenv::waitFor([&] { return owner->refusedWhileClosing() > 0; }, 20s));
    if (!waits) start.join();
    owner.reset();
    if (waits) start.join();
    if (waits) {
      EXPECT_EQ(result.outcome, Outcome::Claimed) << result.error;
    } else {
      EXPECT_EQ(result.outcome, Outcome::HandOverFailed);
      EXPECT_NE(result.error.find("closing"), std::string::npos) << result.error;
    }
  }
}

TEST(mailbox_handover, ACaptionThatCannotBeAMailboxFailsTheClaim) {
  const auto result = mb::claimOrHandOver("", 0, "x");
  EXPECT_EQ(result.outcome, Outcome::ClaimFailed);
  EXPECT_FALSE(result.error.empty());
}

}  // namespace
