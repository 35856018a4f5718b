// The single-instance start: the first start claims the caption; a second
// hands its arguments to the program that owns it, whole, and ends; a text
// too long for the hand-over is refused instead of cut.
#include "frame/single_instance.h"

#include <gtest/gtest.h>

#include "platform/core/text.h"
#include "platform/mailbox/notify_message.h"
#include "tests/support/listener.h"

TEST(SingleInstance, TheFirstStartClaimsTheSecondHandsItsArgumentsOver) {
  const std::vector<std::string> args = {"--SOURCE", "/a folder/job.ovj"};
  {
    frame::SingleStart first = frame::claimOrHandOverStart("ZR_Test:", args);
    ASSERT_TRUE(first.claim);
    EXPECT_EQ(first.claim->caption(), "ZR_Test:");
  }
  testenv::Listener running("ZR_Test:");
  ASSERT_TRUE(running.claimed());
  const frame::SingleStart second = frame::claimOrHandOverStart("ZR_Test:", args);
  EXPECT_FALSE(second.claim);
  EXPECT_EQ(second.exitCode, 0) << second.error;
  const auto message = running.next();
  ASSERT_TRUE(message);
  EXPECT_EQ(message->kind, plat::COPYDATA_ARGUMENTS);
  EXPECT_EQ(plat::utf16ToUtf8(plat::utf16FromLeBytes(message->bytes)),
            "--SOURCE \"/a folder/job.ovj\"");
}

TEST(SingleInstance, ATextTooLongForTheHandOverIsRefusedNotCut) {
  testenv::Listener running("ZR_Test:");
  ASSERT_TRUE(running.claimed());
  const frame::SingleStart start =
      frame::claimOrHandOverStart("ZR_Test:", {"--SOURCE", std::string(5000, 'x')});
  EXPECT_FALSE(start.claim);
  EXPECT_EQ(start.exitCode, 1);
  EXPECT_TRUE(running.takeAll().empty());
}
