// The watch over a program's end: an end that hangs past its grace ends the
// process with the status given, after its last word; one that comes in
// time leaves the process alone.
#include "platform/signals/end_deadline.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

using namespace std::chrono_literals;

TEST(EndDeadlineDeathTest, AnEndThatHangsPastItsGraceEndsTheProcessAfterItsLastWord) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        plat::EndDeadline deadline;
        deadline.arm(50ms, 75, [] { std::fputs("the end took too long\n", stderr); });
        for (;;) ::pause();  // a worker that never ends, waited for
      },
      testing::ExitedWithCode(75), "the end took too long");
}

TEST(EndDeadline, AnEndInTimeLeavesTheProcessAlone) {
  {
    plat::EndDeadline deadline;
    ASSERT_TRUE(deadline.arm(1h, 75));
    EXPECT_TRUE(deadline.arm(1ms, 76)) << "armed once; the first watch stays";
    EXPECT_TRUE(deadline.armed());
  }  // gone long before its hour: its watch ends with it
  SUCCEED() << "the process lives on";
}
