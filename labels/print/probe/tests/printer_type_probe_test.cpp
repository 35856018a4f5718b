// The printer-type probe: which devices it asks, what it stores, and that a
// query that blocks never holds up the main thread.
#include "labels/print/probe/printer_type_probe.h"

#include <gtest/gtest.h>

#include <QThread>
#include <QTimer>
#include <condition_variable>
#include <map>
#include <mutex>

#include "tests/support/listener.h"
#include "tests/support/test_env.h"

using labelprint::PrinterTypeProbe;
using namespace std::chrono_literals;

namespace {

// The library's answers by device, and the devices asked, in order.
struct FakeLibrary {
  // A device missing from this map is answered 0, as one whose type the library does not know.
  std::map<std::string, int> types;
  // Held while a query on the probe's thread appends to the lists; the test bodies touch them only
  // before a request or after its answer.
  std::mutex mutex;
  std::vector<std::string> asked;
  std::vector<bool> onMainThread;

  PrinterTypeProbe::TypeQuery query() {
    return [this](const std::string& device) {
      std::lock_guard lock(mutex);
      asked.push_back(device);
      // Noted here and checked by the test body later, because the query itself runs inside the
      // probe.
      onMainThread.push_back(QThread::currentThread() == qApp->thread());
      const auto it = types.find(device);
      return it == types.end() ? 0 : it->second;
    };
  }
};

// Runs the event loop until the probe has answered; the answers it gave.
std::vector<int> answers(PrinterTypeProbe& probe, std::vector<int>& given) {
  // Both conditions are needed: the request is cleared before the signal reaches the host, so
  // armed() may already be false while `given` is still empty. Pumping the events is what lets the
  // signal arrive. A timeout fails the test but still returns what came.
  EXPECT_TRUE(testenv::waitFor(
      [&] {
        testenv::pumpEvents();
        return !probe.armed() && !given.empty();
      },
      10s));
  return given;
}

class ProbeTest : public ::testing::Test {
 protected:
  void SetUp() override { testenv::qtApp(); }
  void start() {
    // The assignment destroys the probe of an earlier case, which stops its thread, so each case
    // has a fresh probe whose type starts at 0.
    probe = std::make_unique<PrinterTypeProbe>(library.query());
    QObject::connect(probe.get(), &PrinterTypeProbe::answered,
                     [this](int type) { given.push_back(type); });
  }
  // Declared before the probe so that it is destroyed after it: the query holds a pointer to this
  // library.
  FakeLibrary library;
  std::unique_ptr<PrinterTypeProbe> probe;
  std::vector<int> given;
};

}  // namespace

TEST_F(ProbeTest, DevicesAskedAndTheTypeStored) {
  struct Case {
    const char* name;
    std::vector<std::string> printers, writers;
    bool writerOnly;
    std::map<std::string, int> types;
    std::vector<std::string> asked;
    int type;
  };
  // The first case has a writer too, but it must not be asked for a robot with printers. In the
  // third, "F:" answers 4, so "G:" is never reached.
  const std::vector<Case> cases = {
      {"first printer, 4",
       {"Disc Printer", "Second"},
       {"E:"},
       false,
       {{"Disc Printer", 4}},
       {"Disc Printer"},
       4},
      {"first printer unknown: 0 is stored", {"Nobody"}, {}, false, {}, {"Nobody"}, 0},
      {"writer only, the second writer prints",
       {},
       {"E:", "F:", "G:"},
       true,
       {{"F:", 4}},
       {"E:", "F:"},
       4},
      {"writer only, no writer prints", {}, {"E:", "F:", "G:"}, true, {}, {"E:", "F:", "G:"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    library.types = c.types;
    library.asked.clear();
    library.onMainThread.clear();
    given.clear();
    start();
    probe->arm(c.printers, c.writers, c.writerOnly);
    EXPECT_EQ(answers(*probe, given), std::vector<int>{c.type});
    EXPECT_EQ(probe->printerType(), c.type);
    EXPECT_EQ(library.asked, c.asked);
    for (const bool main : library.onMainThread) EXPECT_FALSE(main);
  }
}

TEST_F(ProbeTest, ARobotWithNeitherPrintersNorWritersOnlyKeepsThePreviousType) {
  library.types = {{"P", 1}};
  start();
  probe->arm({"P"}, {}, false);
  answers(*probe, given);
  library.asked.clear();
  given.clear();
  // "E:" is not asked because the robot is not writer-only; the request is still answered, with
  // the 1 stored before.
  probe->arm({}, {"E:"}, false);
  EXPECT_EQ(answers(*probe, given), std::vector<int>{1});
  EXPECT_TRUE(library.asked.empty());
}

TEST_F(ProbeTest, AQueryThatBlocksLeavesTheMainThreadFreeAndARequestMadeMeanwhileIsAnswered) {
  std::mutex gate;
  std::condition_variable opened;
  bool open = false;
  int queries = 0;
  probe = std::make_unique<PrinterTypeProbe>([&](const std::string& device) {
    std::unique_lock lock(gate);
    ++queries;
    opened.wait(lock, [&] { return open; });
    // The two devices get different types, so the answer shows which request it belongs to.
    return device == "Second" ? 4 : 1;
  });
  QObject::connect(probe.get(), &PrinterTypeProbe::answered,
                   [this](int type) { given.push_back(type); });
  probe->arm({"First"}, {}, false);
  // The main thread goes on: its timers fire while the library blocks.
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(1);
  ASSERT_TRUE(testenv::waitFor(
      [&] {
        testenv::pumpEvents(2ms);
        // The blocked query gives up the gate inside its wait, so the main thread can take it
        // here.
        std::lock_guard lock(gate);
        return queries == 1 && ticks >= 3;
      },
      10s));
  // A new request while the first one blocks: it merges, and the answer is
  // for the latest devices.
  probe->arm({"Second"}, {}, false);
  EXPECT_TRUE(probe->armed());
  {
    std::lock_guard lock(gate);
    open = true;
  }
  opened.notify_all();
  // Exactly one answer: the 1 for "First" must not be delivered before the 4.
  EXPECT_EQ(answers(*probe, given), std::vector<int>{4});
  EXPECT_EQ(probe->printerType(), 4);
}
