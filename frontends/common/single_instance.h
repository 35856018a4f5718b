// The single-instance start of the data-disc, audio-CD, image-to-disc,
// disc-copy and data-to-image programs: the start claims the program's fixed
// mailbox caption, or hands its arguments (as one text, a kind-1002 message)
// to the running program that owns it and ends.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/mailbox/mailbox.h"

namespace frontends {

struct SingleStart {
  // Held: this start is the program. Empty: this start ends with exitCode.
  std::optional<plat::mailbox::Claim> claim;
  int exitCode = 0;
  std::string error;  // why the running program did not take the arguments
};

SingleStart claimOrHandOverStart(const std::string& caption, const std::vector<std::string>& args);

}  // namespace frontends
