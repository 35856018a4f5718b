// SIGTERM and SIGINT reach the program as a signal in its event loop.
#include "platform/signals/stop_signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "tests/support/listener.h"
#include "tests/support/test_env.h"

using namespace std::chrono_literals;

// Each signal, sent to this process, arrives once and in order; the process
// lives on.
TEST(StopSignals, TermAndIntArriveInTheEventLoop) {
  testenv::qtApp();
  plat::StopSignals stops;
  std::vector<int> seen;
  QObject::connect(&stops, &plat::StopSignals::stopRequested,
                   [&](int signalNumber) { seen.push_back(signalNumber); });
  ASSERT_EQ(::raise(SIGTERM), 0);
  ASSERT_EQ(::raise(SIGINT), 0);
  ASSERT_TRUE(testenv::waitFor([&] { return testenv::pumpEvents(), seen.size() >= 2; }, 20s));
  EXPECT_EQ(seen, (std::vector<int>{SIGTERM, SIGINT}));
  EXPECT_EQ(plat::StopSignals::name(SIGTERM), "SIGTERM");
  EXPECT_EQ(plat::StopSignals::name(SIGINT), "SIGINT");
}
