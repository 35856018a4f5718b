// What the simulated and the real-drive backends share: their device's
// event callback, library thread and buffer underrun setting, the verify's
// comparison of a disc with its source, the lead-out position of disc
// information, and the result for a drive without a disc.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>
#include <utility>

#include "devices/burnlib/burn.h"
#include "platform/core/start_port.h"

namespace burn {

class BackendDevice : public Device {
 public:
  // Buffer underrun protection: every drive here offers it; the setting is
  // kept for the next write.
  Result bufferUnderrunProtection(bool& enabled, bool& supported) override {
    enabled = underrunProtection_;
    supported = true;
    return {};
  }
  Result setBufferUnderrunProtection(bool enabled) override {
    underrunProtection_ = enabled;
    return {};
  }

 protected:
  explicit BackendDevice(EventCallback callback) : callback_(std::move(callback)) {}

  bool underrunProtection() const { return underrunProtection_; }
  void emit(int event, std::uint64_t total, std::uint64_t done) {
    if (callback_) callback_(event, total, done);
  }
  // Long operations run on a library thread; the caller waits for it. A
  // thread the system refuses (after the retries) is not needed for that:
  // the work then runs on the caller's thread.
  template <typename Work>
  void runOnLibraryThread(Work&& work) {
    plat::ThreadStart worker = plat::startThread(std::ref(work), "the library thread");
    if (worker.started())
      worker.thread.join();
    else
      work();
  }

 private:
  EventCallback callback_;
  bool underrunProtection_ = false;
};

// Reads `count` bytes of the disc from byte `offset` of the track verified;
// false when they cannot be read.
using DiscReadFn = std::function<bool(std::uint64_t offset, char* out, std::size_t count)>;

// Compares the first `bytes` of `source` (rewound) with the disc, chunk by
// chunk, reporting the bytes compared after every whole percent through
// `progress`. VerifyFailed names where they differ or the disc cannot be
// read; a source that fails gives its own result.
Result compareWithDisc(ImageSource& source, std::uint64_t bytes, const DiscReadFn& readDisc,
                       const std::function<void(std::uint64_t done)>& progress);

// The last possible lead-out start of a disc of `capacitySectors`, as
// minute, second and frame (150 sectors of lead-in added).
void setLeadOut(DiscInformation& info, std::uint64_t capacitySectors);

// NoDisc for drive `letter` ("no disc in drive E:").
Result noDiscIn(char letter);

}  // namespace burn
