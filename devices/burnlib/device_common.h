// What the simulated and the real-drive backends share: the verify's
// comparison of a disc with its source, the lead-out position of disc
// information, and the result for a drive without a disc.
#pragma once

#include <cstdint>
#include <functional>

#include "devices/burnlib/burn.h"

namespace burn {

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
