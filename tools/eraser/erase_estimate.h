// How long an erase takes, in seconds, from the disc found and the drive's
// current write speed: what the eraser tells its caller with "Start" and
// spreads its progress steps over.
#pragma once

#include <cstdint>

#include "tools/common/disc_probe.h"

namespace eraser {

// The estimate for the disc's type (CD-RW; DVD-RAM, DVD-RW, DVD+RW; BD), the
// full or quick erase and the write speed in KB/s. A drive that reports a
// write speed of 0 is taken to write at 1x of the disc's class. Other disc
// types estimate 0.
int eraseEstimateSeconds(const tools::DiscRecord& disc, bool fullErase,
                         std::uint32_t writeSpeedKBs);

}  // namespace eraser
