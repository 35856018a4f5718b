// The watch over a program's end (see end_deadline.h).
#include "platform/signals/end_deadline.h"

#include <cstdlib>

#include "platform/core/start_port.h"

namespace plat {

EndDeadline::~EndDeadline() {
  {
    const std::lock_guard lock(mutex_);
    inTime_ = true;
  }
  ended_.notify_all();
  if (watcher_.joinable()) watcher_.join();
}

bool EndDeadline::arm(std::chrono::milliseconds grace, int status, std::function<void()> lastWord) {
  if (watcher_.joinable()) return true;
  ThreadStart started = startThread(
      [this, grace, status, lastWord = std::move(lastWord)] {
        std::unique_lock lock(mutex_);
        if (ended_.wait_for(lock, grace, [this] { return inTime_; })) return;
        lock.unlock();
        if (lastWord) lastWord();
        // No destructor runs: one of them is what keeps the program.
        std::_Exit(status);
      },
      "the watch over the program's end");
  watcher_ = std::move(started.thread);
  return watcher_.joinable();
}

}  // namespace plat
