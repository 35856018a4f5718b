// The sender thread's queue when the system refuses its thread: a job posted
// then runs at once on the poster's thread, in order, and nothing is lost.
#include "platform/mailbox/send_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/tests/refusing_port.h"

using namespace plat::mailbox;

TEST(SendQueue, WithoutItsThreadEveryJobStillRunsInOrder) {
  std::vector<int> ran;
  {
    testenv::ShortStartLimit shortLimit;
    testenv::RefusingPort port(testenv::RefusingPort::What::Threads, 1 << 20);
    SendQueue queue;
    for (int i = 1; i <= 3; ++i) queue.post([&ran, i] { ran.push_back(i); });
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(queue.drain(std::chrono::milliseconds(1)));
    queue.finish();
    EXPECT_TRUE(queue.ended());
  }
  SendQueue queue;  // with the thread again
  queue.post([&ran] { ran.push_back(4); });
  ASSERT_TRUE(queue.drain(std::chrono::seconds(30)));
  EXPECT_EQ(ran.back(), 4);
}
