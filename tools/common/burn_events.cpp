// The burning library's events to the tool's record; see burn_events.h.
#include "tools/common/burn_events.h"

#include <cstdio>

namespace tools {

void BurnEventRelay::onEvent(int event, std::uint64_t total, std::uint64_t done) {
  // Rounds down, and a total of 0 gives 0 instead of a division by zero.
  const int percent = total ? static_cast<int>(done * 100 / total) : 0;
  switch (event) {
    case burn::kEventReadProgress: {
      // The lock covers the comparison, the echo and the count, so events from two threads cannot
      // report the same change twice.
      std::lock_guard lock(mutex_);
      if (percent == lastReadPercent_) return;
      lastReadPercent_ = percent;
      std::printf("CN_CDVD_READ_PROGRESS: %d\n", percent);
      if (readChanges_++ % 3 == 0) reporter_.setPercent(percent);
      return;
    }
    case burn::kEventWriteProgress:
      reporter_.setPercent(percent);
      return;
    case burn::kEventWriteBegin:
      reporter_.send("Start", "");
      return;
    default:
      return;
  }
}

burn::EventCallback BurnEventRelay::callback() {
  return
      [this](int event, std::uint64_t total, std::uint64_t done) { onEvent(event, total, done); };
}

void BurnEventRelay::newStage() {
  {
    std::lock_guard lock(mutex_);
    // -1 is no real percentage, so even a first 0 in the new stage counts as a change.
    lastReadPercent_ = -1;
    readChanges_ = 0;
  }
  reporter_.resetProgress();
}

}  // namespace tools
