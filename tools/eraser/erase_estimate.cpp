// The erase estimate; see erase_estimate.h.
#include "tools/eraser/erase_estimate.h"

namespace eraser {
namespace {

// 1x of the disc's class in KB/s, for a drive that reports no write speed.
std::uint64_t slowestSpeed(const tools::DiscRecord& disc) {
  if (disc.bdClass) return 4495;
  if (disc.dvdClass) return 1385;
  return 176;
}

}  // namespace

int eraseEstimateSeconds(const tools::DiscRecord& disc, bool fullErase,
                         std::uint32_t writeSpeedKBs) {
  const std::uint64_t w = writeSpeedKBs ? writeSpeedKBs : slowestSpeed(disc);
  const std::uint64_t capacityKB = (disc.usedSpace + disc.freeSpace) / 1024;
  switch (disc.discType) {
    case 3:
      return static_cast<int>(fullErase ? (capacityKB + 40960) / w + 70 : 40960 / w + 16);
    case 6:
    case 7:
    case 8:
    case 9:
    case 12:
      return static_cast<int>(fullErase ? (capacityKB + 716800) / w : 716800 / w);
    case 18:
    case 19:
      return static_cast<int>(disc.bdExtraLayer  ? 614400 / w
                              : disc.bdDualLayer ? 307200 / w
                                                 : 153600 / w);
    default:
      return 0;
  }
}

}  // namespace eraser
