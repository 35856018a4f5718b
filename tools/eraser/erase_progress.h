// The eraser's progress while the library blanks the disc, which reports
// none: once the estimate is known, "Start" with the estimate in seconds,
// then 100 steps spread over the estimated time, the record's info taking
// each step (1 to 99, the last ones repeating 99) and every seventh step
// sent as "Progress". It runs on a thread of its own until stop(), which the
// run calls before its final record.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "tools/common/reporter.h"

namespace eraser {

class EraseProgress {
 public:
  explicit EraseProgress(tools::Reporter& reporter) : reporter_(reporter) {}
  ~EraseProgress() { stop(); }
  EraseProgress(const EraseProgress&) = delete;
  EraseProgress& operator=(const EraseProgress&) = delete;

  void start();
  // The estimate is known: the thread starts sending.
  void publishEstimate(int seconds);
  void stop();

 private:
  void run();

  tools::Reporter& reporter_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<int> estimate_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace eraser
