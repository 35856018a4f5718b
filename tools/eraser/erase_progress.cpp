// The eraser's progress steps; see erase_progress.h.
#include "tools/eraser/erase_progress.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/core/start_port.h"
#include "platform/core/timescale.h"

namespace eraser {

void EraseProgress::start() {
  // Refused by the system (after the retries), the erase goes on without
  // its progress steps.
  if (!thread_.joinable()) thread_ = plat::startThread([this] { run(); }, "progress").thread;
}

void EraseProgress::publishEstimate(int seconds) {
  {
    std::lock_guard lock(mutex_);
    estimate_ = seconds;
  }
  wake_.notify_all();
}

void EraseProgress::stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void EraseProgress::run() {
  reporter_.setAction("Ereasing");
  std::unique_lock lock(mutex_);
  while (!stop_ && !estimate_) wake_.wait_for(lock, plat::scaled(1000));
  // An estimate published goes out even when the stop came before this
  // thread woke (a quick erase on a busy machine): the caller always hears
  // "Start" before the final record.
  if (!estimate_) return;
  const int estimate = *estimate_;
  lock.unlock();
  reporter_.send("Start", std::to_string(estimate));
  // 100 steps last the estimated time.
  const auto step = std::max<std::chrono::milliseconds>(
      plat::scaled(static_cast<long long>(estimate) * 10), std::chrono::milliseconds(1));
  lock.lock();
  for (int count = 1;; ++count) {
    if (wake_.wait_for(lock, step, [this] { return stop_; })) return;
    const std::string info = std::to_string(std::min(count, 99));
    lock.unlock();
    if (count % 7 == 0)
      reporter_.send("Progress", info);
    else
      reporter_.setResultInfo("Progress", info);
    lock.lock();
  }
}

}  // namespace eraser
