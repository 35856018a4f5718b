// A waiting state that no answer ends by itself (a robot held by another
// program, a full output bin) is tried again after a growing interval: the
// first try after `first`, each further one after twice the interval before,
// never more than `longest`. Its begin and end are what the logs tell; the
// tries in between stay quiet.
#pragma once

#include <algorithm>
#include <chrono>

namespace kestrin {

class RetryBackoff {
 public:
  using Clock = std::chrono::steady_clock;

  bool waiting() const { return waiting_; }
  // Whether a try may go now (always, outside a waiting state).
  bool due(Clock::time_point now) const { return !waiting_ || now >= next_; }
  // The waiting began, or a try went: the next try waits longer.
  void tried(Clock::time_point now, std::chrono::milliseconds first,
             std::chrono::milliseconds longest) {
    interval_ = waiting_ ? std::min(interval_ * 2, longest) : std::min(first, longest);
    waiting_ = true;
    next_ = now + interval_;
  }
  void end() {
    waiting_ = false;
    interval_ = {};
  }
  std::chrono::milliseconds interval() const { return interval_; }

 private:
  bool waiting_ = false;
  std::chrono::milliseconds interval_{};
  Clock::time_point next_{};
};

}  // namespace kestrin
