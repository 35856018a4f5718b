// The single-instance rule of the robots manager: claim "ZR Robot Manager:",
// or hand the command text to the instance that holds it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/mailbox/mailbox.h"

namespace robots {

// The argument text: the arguments joined as command-line text, cut to 2047
// bytes.
std::string argumentTextOf(const std::vector<std::string>& args);

// The claim, or the exit code the start ends with: 0 after the text was handed
// to the running instance (or the hand-over failed, which is logged to
// standard error), 1 when the mailbox cannot be claimed at all.
class ClaimOrExit {
 public:
  explicit ClaimOrExit(int exitCode) : exit_(exitCode) {}
  explicit ClaimOrExit(plat::mailbox::Claim claim) : claim_(std::move(claim)) {}
  explicit operator bool() const { return claim_.has_value(); }
  int error() const { return exit_; }
  std::optional<plat::mailbox::Claim>* operator->() { return &claim_; }
  plat::mailbox::Claim take() { return std::move(*claim_); }

 private:
  std::optional<plat::mailbox::Claim> claim_;
  int exit_ = 0;
};

ClaimOrExit claimOrHandOver(const std::string& argumentText);

}  // namespace robots
