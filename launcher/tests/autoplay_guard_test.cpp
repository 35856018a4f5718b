// The autoplay guard's closing timer, in-process: 10 seconds from the start
// and from every hand-over, 3 seconds from every medium that arrives, and
// the end once it runs out.
#include "launcher/stobbel/autoplay_guard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <string>
#include <vector>

#include "devices/drives/media_events.h"
#include "platform/core/timescale.h"

namespace {

// QCoreApplication keeps referring to argc and argv after its constructor returns, so all of them
// are static: set up on the first call and alive until the process ends.
QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "autoplay_guard_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

TEST(AutoplayGuard, EveryArrivalGivesThreeSecondsAndEveryHandOverTen) {
  application();
  std::vector<std::string> lines;
  stobbel::AutoplayGuard guard([&](const std::string& line) { lines.push_back(line); });
  bool finished = false;
  QObject::connect(&guard, &stobbel::AutoplayGuard::finished, [&] { finished = true; });
  const QTimer& timer = guard.closingTimer();

  struct Step {
    std::function<void()> act;
    int ms;
    const char* line;
  };
  // The steps share one guard, so their order counts: the intervals go 10000, 3000, 10000, 3000,
  // and a step that left the timer alone would fail on its predecessor's interval.
  const std::vector<Step> steps = {
      {[&] { guard.start(); }, 10000, "Guarding the drives, closing in 10000 ms"},
      {[&] { guard.mediumArrived(drives::MediaEvents::unitMask('E')); }, 3000,
       "Medium arrived in E:, closing in 3000 ms"},
      {[&] { guard.handedOver(); }, 10000, "Started again, closing in 10000 ms"},
      {[&] {
         guard.mediumArrived(drives::MediaEvents::unitMask('E') |
                             drives::MediaEvents::unitMask('F'));
       },
       3000, "Medium arrived in E: F:, closing in 3000 ms"},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_TRUE(timer.isActive()) << step.line;
    EXPECT_TRUE(timer.isSingleShot());
    // The interval is compared after scaling, while the logged line keeps the unscaled figure.
    EXPECT_EQ(timer.interval(), plat::scaledMs(step.ms)) << step.line;
    EXPECT_EQ(lines.back(), step.line);
  }
  // No event loop has run so far, so no timeout can have been delivered; qWaitFor processes events
  // until the last step's scaled 3000 ms run out.
  EXPECT_FALSE(finished);
  EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 60000));
  EXPECT_FALSE(timer.isActive());
}

}  // namespace
