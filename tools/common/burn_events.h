// The burning library's events as the image burner and the DVD-Video burner
// report them to their caller:
//  - write progress (12) becomes the current write percentage, which the
//    reporter's progress sender sends when it rose;
//  - read progress (11, a verify) is echoed on the console when its
//    percentage changed, and becomes the write percentage on its 1st, 4th,
//    7th and every third change after that;
//  - writing begins (40): "Start" with an empty info is sent;
//  - every other event is ignored.
// A new stage (a test write, the write, the verify) starts the percentage
// and the count of read changes again.
#pragma once

#include <cstdint>
#include <mutex>

#include "devices/burnlib/burn.h"
#include "tools/common/reporter.h"

namespace tools {

class BurnEventRelay {
 public:
  explicit BurnEventRelay(Reporter& reporter) : reporter_(reporter) {}

  void onEvent(int event, std::uint64_t total, std::uint64_t done);
  // The callback to give the device object; the relay must outlive it.
  burn::EventCallback callback();
  void newStage();

 private:
  Reporter& reporter_;
  std::mutex mutex_;
  int lastReadPercent_ = -1;
  int readChanges_ = 0;
};

}  // namespace tools
