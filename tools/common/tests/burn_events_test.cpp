// The library's events as the image and DVD-Video burners report them, with
// the progress of each stage starting again from 0.
#include "tools/common/burn_events.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "platform/mailbox/notify_message.h"
#include "tests/support/test_env.h"

namespace {

// Drives a BurnEventRelay with hand-made library events and compares the exact list of records
// that its Reporter sends. Wire stands in for the mailbox; its mutex is needed because records
// come from the progress thread as well as the test's own. arrives() holds the test back until a
// record is out, before the next event can overwrite the percentage.
struct Wire {
  std::mutex mutex;
  std::vector<std::string> sent;
  tools::Reporter::Sender sender() {
    return [this](const std::string&, std::uint32_t, const std::string& bytes) {
      const auto m = plat::unpackNotify(bytes);
      std::lock_guard lock(mutex);
      sent.push_back(plat::actionText(*m) + " " + plat::resultText(*m) + ":" + plat::infoText(*m));
      return true;
    };
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return sent.size();
  }
};

bool arrives(Wire& wire, std::size_t n) {
  return testenv::waitFor([&] { return wire.count() >= n; }, std::chrono::seconds(20));
}

}  // namespace

TEST(BurnEventRelay, WriteBeginAndProgressOfEachStageReachTheCaller) {
  Wire wire;
  tools::Reporter reporter("Box1", "Corvath", "E:", "burn", wire.sender(),
                           [](const std::string&) { return true; });
  tools::BurnEventRelay relay(reporter);
  const auto events = relay.callback();
  reporter.startProgress(std::chrono::milliseconds(1));

  reporter.setAction("Burning");
  events(burn::kEventWriteBegin, 100, 0);
  events(burn::kEventWriteProgress, 200, 100);
  // 100 of 200 is 50 percent; without this wait the sender thread might see only the 100 that
  // follows.
  ASSERT_TRUE(arrives(wire, 2));
  events(burn::kEventWriteProgress, 200, 200);
  ASSERT_TRUE(arrives(wire, 3));
  events(41, 200, 200);  // ignored

  // The verify: its read changes 1, 4, 7 ... count, from 0 again.
  reporter.setAction("Verifying");
  relay.newStage();
  events(burn::kEventReadProgress, 100, 10);
  ASSERT_TRUE(arrives(wire, 4));
  // The repeated 10 is no change; 20 and 30 are the second and third, and 40 the fourth, so one
  // more record goes out.
  for (int percent : {10, 20, 30, 40}) events(burn::kEventReadProgress, 100, percent);
  ASSERT_TRUE(arrives(wire, 5));
  reporter.finish("OK", "Disc\nDVD-R");
  // finish() has joined the progress thread, so the list is complete here.
  std::lock_guard lock(wire.mutex);
  EXPECT_EQ(wire.sent,
            (std::vector<std::string>{"Burning Start:", "Burning Progress:50",
                                      "Burning Progress:100", "Verifying Progress:10",
                                      "Verifying Progress:40", "Verifying OK:Disc\nDVD-R"}));
}
