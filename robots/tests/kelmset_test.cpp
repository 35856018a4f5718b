// Kelmset's engine: the service name from the command line, the first
// caption, and the window hiding once the library reports the command ready.
#include <gtest/gtest.h>

#include "devices/robotlib/service_status.h"
#include "robots/kelmset/service_poll.h"
#include "tests/support/listener.h"
#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"

TEST(Kelmset, ServiceNameAndFirstCaption) {
  EXPECT_EQ(kelmset::serviceName("no slash here"), "");
  EXPECT_EQ(kelmset::serviceName("x /Calibrate"), "Calibrate");
  // Of the 200 characters after the slash only the first 127 are kept; a longer name is cut, not
  // refused.
  EXPECT_EQ(kelmset::serviceName("/" + std::string(200, 'n')).size(), 127u);
  // Only the part before the backslash reaches the caption.
  EXPECT_EQ(kelmset::firstCaption("Print\\Head"), "ZService : Print");
}

TEST(Kelmset, StaysVisibleWhileProcessingAndHidesWhenReady) {
  testenv::qtApp();
  testenv::freshWorld();
  // Written before the poll starts, so its first reading already finds a command in progress.
  robotlib::writeServiceStatus(sim::worldFolder(), "Model X", "CLIP-UP", "ZR_CMD_PROCESSING");

  kelmset::ServicePoll poll("Calibrate\\Arm");
  QString caption, command, status;
  bool hidden = false;
  // Connected before start(), because the first caption is emitted inside that call and checked
  // right after it, with no events handled between.
  QObject::connect(&poll, &kelmset::ServicePoll::captionChanged,
                   [&](const QString& c) { caption = c; });
  QObject::connect(&poll, &kelmset::ServicePoll::commandChanged,
                   [&](const QString& c) { command = c; });
  QObject::connect(&poll, &kelmset::ServicePoll::statusChanged,
                   [&](const QString& s) { status = s; });
  QObject::connect(&poll, &kelmset::ServicePoll::hideRequested, [&] { hidden = true; });
  poll.start();
  EXPECT_EQ(caption, "ZService : Calibrate");
  const auto spinUntil = [&](auto condition) {
    return testenv::waitFor([&] { return testenv::pumpEvents(), condition(); },
                            std::chrono::seconds(20));
  };
  // The caption and command are checked without another wait, so they must have arrived by the
  // time this status is seen.
  ASSERT_TRUE(spinUntil([&] { return status == "ZR_CMD_PROCESSING"; }));
  EXPECT_EQ(caption, "ZService : Model X");
  EXPECT_EQ(command, "CLIP-UP");
  EXPECT_FALSE(hidden);
  // Only the status word differs from the first write, so the hide request can come from nothing
  // else.
  robotlib::writeServiceStatus(sim::worldFolder(), "Model X", "CLIP-UP", "ZR_CMD_READY");
  EXPECT_TRUE(spinUntil([&] { return hidden; }));
}
