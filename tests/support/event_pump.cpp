// Running the event loop until it is idle (see event_pump.h).
#include "tests/support/event_pump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <set>
#include <thread>

namespace testenv {

namespace {

// Counts the events the loop hands out, but not the second and later ticks
// of one QTimer: a timer that keeps ticking, or re-arms itself (a watchdog,
// a poll), is no work the loop still owes. (A QTimer lives as long as its
// owner; the short-lived objects behind QTimer::singleShot always count.)
class FreshEvents : public QObject {
 public:
  int count = 0;
  bool eventFilter(QObject* receiver, QEvent* event) override {
    const bool again = event->type() == QEvent::Timer && qobject_cast<QTimer*>(receiver) &&
                       !ticked_.insert(receiver).second;
    if (!again) ++count;
    return false;
  }

 private:
  std::set<QObject*> ticked_;
};

}  // namespace

bool pumpUntilIdle(std::chrono::milliseconds shortTimer, std::chrono::milliseconds limit) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  FreshEvents fresh;
  app->installEventFilter(&fresh);
  const auto start = std::chrono::steady_clock::now();
  auto lastBusy = start;
  bool idle = false;
  for (;;) {
    const int before = fresh.count;
    // A pass is idle by the time it began: a pass that began once every
    // short timer was due has handed them out, however late this thread
    // gets the processor back after it.
    const auto passBegan = std::chrono::steady_clock::now();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    const auto now = std::chrono::steady_clock::now();
    if (fresh.count != before) {
      lastBusy = now;
    } else if (passBegan - lastBusy >= shortTimer) {
      idle = true;
      break;
    }
    if (now - start >= limit) break;
    std::this_thread::yield();
  }
  app->removeEventFilter(&fresh);
  return idle;
}

}  // namespace testenv
