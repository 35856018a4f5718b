// Shared pieces of the device backends; see device_common.h.
#include "devices/burnlib/device_common.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace burn {

namespace {
// Two buffers of this size hold all the data in memory during a verify, however large the image
// is.
constexpr std::size_t kChunk = 64 * 1024;
}  // namespace

Result compareWithDisc(ImageSource& source, std::uint64_t bytes, const DiscReadFn& readDisc,
                       const std::function<void(std::uint64_t done)>& progress) {
  // With `bytes` at 0 the loop below never runs and the result is success, so the percent division
  // never sees a zero divisor.
  std::vector<char> want(kChunk), have(kChunk);
  int lastPercent = -1;
  for (std::uint64_t done = 0; done < bytes;) {
    std::size_t got = 0;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, bytes - done));
    // A short read is accepted, and `got`, not `n`, then sets the step. Only an empty read before
    // `bytes` is reached counts as a failure of its own.
    if (Result r = source.read(want.data(), n, got); !r || got == 0)
      return r ? Result(Status::ReadFailed, "the source ended before its size") : r;
    if (!readDisc(done, have.data(), got))
      return {Status::VerifyFailed, "the disc cannot be read near byte " + std::to_string(done)};
    if (!std::equal(want.begin(), want.begin() + static_cast<std::ptrdiff_t>(got), have.begin()))
      return {Status::VerifyFailed,
              "the disc differs from the source near byte " + std::to_string(done)};
    done += got;
    // Starting from -1 makes the first chunk report even at 0 percent. A 200 MiB image has 3200
    // chunks but gives only 101 reports, 0 to 100.
    const int percent = static_cast<int>(done * 100 / bytes);
    if (percent != lastPercent) {
      lastPercent = percent;
      if (progress) progress(done);
    }
  }
  return {};
}

void setLeadOut(DiscInformation& info, std::uint64_t capacitySectors) {
  const std::uint64_t lba = capacitySectors + 150;
  // Capacity 359849 gives lba 359999, so 79:59:74. Minutes stop at 255 to fit the byte, while
  // second and frame still come from the full lba, so a clamped position cannot be converted back.
  info.leadOutMinute = static_cast<std::uint8_t>(std::min<std::uint64_t>(lba / (60 * 75), 255));
  info.leadOutSecond = static_cast<std::uint8_t>((lba / 75) % 60);
  info.leadOutFrame = static_cast<std::uint8_t>(lba % 75);
}

Result noDiscIn(char letter) {
  return {Status::NoDisc,
          "no disc in drive " +
              std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))) +
              ":"};
}

}  // namespace burn
