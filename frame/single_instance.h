// The single-instance start of the programs that own a fixed mailbox caption
// (the data-disc, audio-CD, image-to-disc, disc-copy and data-to-image
// programs, and the queue manager): the start claims the caption, or hands
// its arguments, as one text in a kind-1002 message, to the running program
// that owns it and ends.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/mailbox/mailbox.h"

namespace frame {

// Room of the hand-over text in UTF-16 units, terminator included.
inline constexpr std::size_t kHandOverUnits = 4096;

struct SingleStart {
  // Held: this start is the program. Empty: this start ends with exitCode
  // (0 when the running program took the arguments).
  std::optional<plat::mailbox::Claim> claim;
  int exitCode = 0;
  std::string error;  // why the running program did not take the arguments
};

// `args` are the program's arguments (argv[1..]), joined as one command line.
// A text too long for the hand-over is refused rather than cut (a cut job
// path would name another file) when a program runs; with none running, the
// caption is claimed as usual.
SingleStart claimOrHandOverStart(const std::string& caption, const std::vector<std::string>& args);

}  // namespace frame
